/*
 * Turns the text of a texture atlas into pages and named regions. parse walks it line by line,
 * remembering the page and region it last opened, and small helpers split the comma-separated
 * values. The atlas owns both kinds of object; a region points back to its page, and the pointers
 * findRegion hands out last as long as the atlas keeps its regions.
 */
#include "spine/Atlas.h"

#include <cstdlib>
#include <sstream>

#include "base/FileUtils.h"
#include "base/Numbers.h"

namespace {

// Dropping the carriage return matters: with CRLF line ends a blank line would otherwise not look
// empty, and no new page would start.
std::string trim(const std::string& s) {
    size_t start = s.find_first_not_of(" \t\r");
    if (start == std::string::npos) return std::string();
    size_t end = s.find_last_not_of(" \t\r");
    return s.substr(start, end - start + 1);
}

std::vector<int> numbers(const std::string& value) {
    std::vector<int> out;
    std::stringstream in(value);
    std::string part;
    while (std::getline(in, part, ',')) out.push_back(platform::numbers::leadingInt(trim(part)));
    return out;
}

void pair(const std::string& value, int& a, int& b) {
    std::vector<int> n = numbers(value);
    // With fewer than two numbers both targets stay as they were.
    if (n.size() >= 2) {
        a = n[0];
        b = n[1];
    }
}

} // namespace

// Exact match; of several regions with the same name the first is found.
const spAtlasRegion* spAtlas::findRegion(const std::string& name) const {
    for (const auto& r : regions)
        if (r->name == name) return r.get();
    return nullptr;
}

// Pages start after a blank line (or at the top); a line without a colon inside a page names a
// region; "key: value" lines belong to the last region, or to the page before any region.
std::unique_ptr<spAtlas> spAtlas::parse(const std::string& text, const std::string& directory) {
    auto atlas = std::make_unique<spAtlas>();
    std::stringstream in(text);
    std::string raw;
    bool expectPage = true;
    spAtlasPage* page = nullptr;
    spAtlasRegion* region = nullptr;
    while (std::getline(in, raw)) {
        std::string line = trim(raw);
        if (line.empty()) {
            expectPage = true;
            continue;
        }
        size_t colon = line.find(':');
        if (expectPage) {
            auto p = std::make_unique<spAtlasPage>();
            p->name = line;
            // Joined without a separator, so directory must be empty or end in a slash. A texture
            // not found there keeps the name from the atlas.
            std::string candidate = directory + line;
            auto* files = cocos2d::FileUtils::getInstance();
            p->texturePath = files->isFileExist(candidate) ? files->fullPathForFilename(candidate) : line;
            page = p.get();
            atlas->pages.push_back(std::move(p));
            // Without this, the new page's own size line would go to the last region of the page
            // before.
            region = nullptr;
            expectPage = false;
            continue;
        }
        if (colon == std::string::npos) {
            auto r = std::make_unique<spAtlasRegion>();
            r->name = line;
            r->page = page;
            region = r.get();
            atlas->regions.push_back(std::move(r));
            continue;
        }
        std::string key = trim(line.substr(0, colon));
        std::string value = trim(line.substr(colon + 1));
        if (region) {
            if (key == "rotate") region->rotate = value == "true" || value == "90";
            else if (key == "xy") pair(value, region->x, region->y);
            else if (key == "size") pair(value, region->width, region->height);
            else if (key == "orig") pair(value, region->originalWidth, region->originalHeight);
            else if (key == "offset") pair(value, region->offsetX, region->offsetY);
            else if (key == "index") region->index = platform::numbers::leadingInt(value);
            else if (key == "bounds") {
                // One line holds what xy and size give separately: 2,4,60,40 means x 2, y 4, width
                // 60, height 40.
                std::vector<int> n = numbers(value);
                if (n.size() >= 4) {
                    region->x = n[0];
                    region->y = n[1];
                    region->width = n[2];
                    region->height = n[3];
                }
            }
        } else if (page) {
            if (key == "size") pair(value, page->width, page->height);
            else if (key == "format") page->format = value;
            else if (key == "filter") page->filter = value;
            else if (key == "repeat") page->repeat = value;
        }
    }
    // Zero counts as not given: such a region takes its packed size as the original one. This
    // waits for the end of the text, when every size line has been read.
    for (auto& r : atlas->regions) {
        if (r->originalWidth == 0) r->originalWidth = r->width;
        if (r->originalHeight == 0) r->originalHeight = r->height;
    }
    return atlas;
}
