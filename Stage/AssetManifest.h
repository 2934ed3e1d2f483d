#pragma once
// The list of known pictures and atlases (there are no real pixels on Linux).
//
// Text format, one entry a line; '#' starts a comment; fields are separated by blanks:
//   image <path> <width> <height>              a picture file
//   atlas <plist> <texture>                    an atlas; the frame lines that follow belong to it
//   frame <name> <width> <height>              a sprite frame of the last atlas
// Paths and frame names may not contain blanks. A later entry for the same name replaces the
// earlier one. A malformed line is logged and skipped.
//
// The manifest is read from the resources ("asset-manifest.txt" through the file utilities) on
// first use; tests may add entries or load their own.
#include <map>
#include <string>
#include <vector>

#include "Stage/Types.h"

namespace stage {

class AssetManifest {
public:
    static constexpr const char* kDefaultFile = "asset-manifest.txt";

    struct Frame {
        std::string name;
        Size size;
    };
    struct Atlas {
        std::string plist;
        std::string texture;
        std::vector<Frame> frames;
    };

    static AssetManifest* getInstance();

    // Adds the entries of the text; returns the number of malformed lines.
    int loadFromString(const std::string& text, const std::string& origin = "manifest");
    // Adds the entries of a resource file; false when the file is missing.
    bool loadFile(const std::string& name);

    void addImage(const std::string& path, const Size& size);
    void addAtlas(const Atlas& atlas);

    // Null when the picture is unknown.
    const Size* findImage(const std::string& path);
    const Atlas* findAtlas(const std::string& plist);

    // Forgets every entry; the default file is read again on the next lookup.
    void reset();

private:
    AssetManifest() = default;
    void ensureLoaded();
    bool mLoaded = false;
    std::map<std::string, Size> mImages;
    std::map<std::string, Atlas> mAtlases;
};

}  // namespace stage
