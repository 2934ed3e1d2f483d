#pragma once
// Textures: a name and a size in pixels (nothing is drawn).
//
// The texture cache makes a texture for a picture the asset manifest knows. An absolute path that
// the manifest does not list is accepted when the file exists and the installed size reader can
// tell its size (the image decoder installs one). Anything else is a missing picture: null.
#include <functional>
#include <map>
#include <string>

#include "Stage/Ref.h"
#include "Stage/Types.h"

namespace stage {

class Texture2D : public Ref {
public:
    static Texture2D* create(const std::string& name, const Size& pixelSize);
    bool init(const std::string& name, const Size& pixelSize);
    Texture2D() = default;
    const std::string& getName() const { return mName; }
    const Size& getContentSize() const { return mSize; }
    int getPixelsWide() const { return static_cast<int>(mSize.width); }
    int getPixelsHigh() const { return static_cast<int>(mSize.height); }

private:
    std::string mName;
    Size mSize;
};

class TextureCache {
public:
    // Reads the size of a picture file at a real path; false when it is not a picture.
    using SizeReader = std::function<bool(const std::string& path, Size& size)>;

    static TextureCache* getInstance();
    // The cached texture of the picture; null when the picture is unknown.
    Texture2D* addImage(const std::string& path);
    // Registers a texture under a key (a decoded image); replaces an earlier one of that key.
    void addTexture(const std::string& key, Texture2D* texture);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void setSizeReader(SizeReader reader) { mSizeReader = std::move(reader); }
    void removeAllTextures();

private:
    TextureCache() = default;
    std::map<std::string, RefPtr<Texture2D>> mTextures;
    SizeReader mSizeReader;
};

}  // namespace stage
