/*
 * Keeps lookup tables of picture sizes and atlases, filled from line-based text or by direct adds.
 * Loads, adds and lookups all call ensureLoaded first, so the default file's entries go in before
 * others and later ones can replace them. Found pointers lead into the maps: they hold until
 * reset, and a later entry of the same name changes what they point at.
 */
#include "Stage/AssetManifest.h"

#include <sstream>

#include "Stage/Files.h"
#include "Stage/Log.h"

namespace stage {

namespace {
bool parseSize(std::istringstream& in, Size& out) {
    double w = -1, h = -1;
    // Zero is accepted; on failure out is left as it was.
    if (!(in >> w >> h) || w < 0 || h < 0 || w > 1e6 || h > 1e6) return false;
    out = Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}
}  // namespace

AssetManifest* AssetManifest::getInstance() {
    static AssetManifest instance;
    return &instance;
}

void AssetManifest::ensureLoaded() {
    if (mLoaded) return;
    // Set before loading, because loadFile and loadFromString call ensureLoaded again and would
    // otherwise recurse without end. An absent default file is therefore not looked for again
    // until reset.
    mLoaded = true;
    if (FileUtils::getInstance()->isFileExist(kDefaultFile)) loadFile(kDefaultFile);
}

bool AssetManifest::loadFile(const std::string& name) {
    ensureLoaded();
    std::string text = FileUtils::getInstance()->getStringFromFile(name);
    if (text.empty()) {
        log("stage: asset manifest \"%s\" is missing or empty", name.c_str());
        return false;
    }
    loadFromString(text, name);
    return true;
}

int AssetManifest::loadFromString(const std::string& text, const std::string& origin) {
    ensureLoaded();  // the packaged list first; these entries add to it
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0, bad = 0;
    std::string currentAtlas;
    while (std::getline(lines, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string kind;
        // Blank and comment-only lines end here and don't count as malformed.
        if (!(in >> kind)) continue;
        std::string name, extra;
        Size size;
        bool ok = false;
        if (kind == "image") {
            // The read of extra has to fail: "image a.png 10 20 5" has a field too many, so it
            // stores nothing.
            ok = (in >> name) && parseSize(in, size) && !(in >> extra);
            if (ok) mImages[name] = size;
        } else if (kind == "atlas") {
            std::string texture;
            ok = (in >> name >> texture) && !(in >> extra);
            if (ok) {
                Atlas& atlas = mAtlases[name];
                // A repeated atlas starts over with no frames.
                atlas = Atlas{name, texture, {}};
                currentAtlas = name;
            }
        } else if (kind == "frame") {
            // currentAtlas is local to this call, so a frame line can't continue an atlas from a
            // text loaded earlier.
            ok = !currentAtlas.empty() && (in >> name) && parseSize(in, size) && !(in >> extra);
            if (ok) mAtlases[currentAtlas].frames.push_back({name, size});
        }
        if (!ok) {
            ++bad;
            log("stage: %s:%d: malformed manifest line", origin.c_str(), lineNo);
        }
    }
    return bad;
}

void AssetManifest::addImage(const std::string& path, const Size& size) {
    ensureLoaded();
    mImages[path] = size;
}

void AssetManifest::addAtlas(const Atlas& atlas) {
    ensureLoaded();
    mAtlases[atlas.plist] = atlas;
}

const Size* AssetManifest::findImage(const std::string& path) {
    ensureLoaded();
    auto it = mImages.find(path);
    return it == mImages.end() ? nullptr : &it->second;
}

const AssetManifest::Atlas* AssetManifest::findAtlas(const std::string& plist) {
    ensureLoaded();
    auto it = mAtlases.find(plist);
    return it == mAtlases.end() ? nullptr : &it->second;
}

void AssetManifest::reset() {
    mImages.clear();
    mAtlases.clear();
    mLoaded = false;
}

}  // namespace stage
