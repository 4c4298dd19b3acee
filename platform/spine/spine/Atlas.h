#pragma once
// The text atlas that comes with a skeleton: pages and the regions on them. Headless runs parse
// it without loading any image.
#include <memory>
#include <string>
#include <vector>

struct spAtlasPage {
    std::string name;
    std::string texturePath;   // resolved next to the atlas file, or the bare name
    int width = 0, height = 0;
    std::string format, filter, repeat;
};

struct spAtlasRegion {
    std::string name;
    const spAtlasPage* page = nullptr;
    bool rotate = false;
    int x = 0, y = 0, width = 0, height = 0;
    int originalWidth = 0, originalHeight = 0;
    int offsetX = 0, offsetY = 0;
    int index = -1;
};

struct spAtlas {
    std::vector<std::unique_ptr<spAtlasPage>> pages;
    std::vector<std::unique_ptr<spAtlasRegion>> regions;

    const spAtlasRegion* findRegion(const std::string& name) const;
    // `directory` (with a trailing slash, or empty) is where page images are looked for.
    static std::unique_ptr<spAtlas> parse(const std::string& text, const std::string& directory);
};
