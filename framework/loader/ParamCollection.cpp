/*
 * Splits a parameter line into a map and looks values up. Both parse() and outside callers store
 * through set(), so macros are expanded on the way in.
 */
#include "framework/loader/ParamCollection.h"

#include <algorithm>

#include "framework/loader/XmlMacros.h"

namespace cocos2d {

ParamCollection::ParamCollection(const std::string& text) { parse(text); }

// Adds to what is already held; a repeated name keeps its last value.
void ParamCollection::parse(const std::string& text) {
    size_t pos = 0;
    do {
        size_t comma = text.find(',', pos);
        size_t end = comma == std::string::npos ? text.size() : comma;
        std::string piece = text.substr(pos, end - pos);
        pos = end + 1;

        // Only the first colon splits: "size:10x5:min" gives "10x5:min". Without a colon the value
        // is empty, yet has() finds the name.
        size_t colon = piece.find(':');
        std::string name = piece.substr(0, colon);
        std::string value = colon == std::string::npos ? std::string() : piece.substr(colon + 1);
        // After the split, so a restored comma stays inside its value.
        std::replace(value.begin(), value.end(), '\x01', ',');
        // Expanded here and once more by set(), as the value of a parameter text always was.
        value = xmlLoader::substituteMacroses(value);
        if (!name.empty()) set(name, value);
    } while (pos < text.size());
}

std::string ParamCollection::get(const std::string& name, const std::string& defaultValue) const {
    auto it = _params.find(name);
    return it == _params.end() ? defaultValue : it->second;
}

void ParamCollection::set(const std::string& name, const std::string& value) {
    _params[name] = xmlLoader::substituteMacroses(value);
}

} // namespace cocos2d
