/*
 * Turns picture paths into texture objects that carry a name and a size. A lookup tries the cache
 * map first, then the asset manifest, then the size reader for absolute paths, and a texture made
 * from the last two is stored under its path. Textures registered by addTexture share the same
 * map, so addImage with such a key returns them without consulting the manifest.
 */
#include "Stage/Texture.h"

#include "Stage/AssetManifest.h"
#include "Stage/Files.h"

namespace stage {

Texture2D* Texture2D::create(const std::string& name, const Size& pixelSize) {
    return createAndInit<Texture2D>(name, pixelSize);
}

bool Texture2D::init(const std::string& name, const Size& pixelSize) {
    mName = name;
    mSize = pixelSize;
    return true;
}

TextureCache* TextureCache::getInstance() {
    static TextureCache instance;
    return &instance;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    if (auto it = mTextures.find(path); it != mTextures.end()) return it->second.get();
    Size size;
    if (const Size* known = AssetManifest::getInstance()->findImage(path)) {
        size = *known;
    } else if (path[0] == '/' && mSizeReader && FileUtils::getInstance()->isFileExist(path) &&
               mSizeReader(path, size)) {
        // a real picture outside the packaged assets
    } else {
        // A failure is not remembered, so a later call looks again and can succeed once the file
        // exists or a reader is installed.
        return nullptr;
    }
    Texture2D* texture = Texture2D::create(path, size);
    if (texture) mTextures[path] = texture;
    return texture;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (texture) mTextures[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = mTextures.find(key);
    return it == mTextures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    mTextures.erase(key);
}

void TextureCache::removeAllTextures() {
    mTextures.clear();
}

}  // namespace stage
