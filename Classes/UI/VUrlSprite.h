#pragma once
// An avatar sprite: it takes over the look of a placeholder sprite laid out in a scene file, then
// replaces its picture with the image at an address, kept in a disk cache per account id.
//
// Cache: the image bytes as downloaded in <writable>/Photos/<id>, and their size under the integer
// setting "<id>" (0 or absent: not cached). An entry is recorded only after the whole file is on
// disk, and an entry that cannot be read back is forgotten, so the next view downloads again.
//
// Addresses come from other players: only http:// and https:// addresses (redirect targets too)
// are fetched, bodies above the avatar size limit (deployment setting) are dropped unread, and
// only bodies that decode as a picture are shown and cached. A 302 with an empty body is followed
// by its Location, at most five in a row per load; 301, 303, 307, 308 and relative locations are
// not followed. Main thread only.
#include <string>

#include "Stage/Sprite.h"
#include "Stage/Types.h"

namespace stage {
class Image;
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network
}  // namespace stage

class VUrlSprite : public stage::Sprite {
public:
    static constexpr int kMaxRedirects = 5;
    static constexpr const char* kCacheFolder = "Photos/";

    // An empty sprite; null when creation fails.
    static VUrlSprite* create();
    // A sprite with the placeholder's look (texture and rectangle, position, anchor, scales,
    // rotation skews, flips, opacity, visibility, z-orders, tag and name); the placeholder's content
    // size and scales become the area new pictures are fitted to. The caller adds it to the scene.
    static VUrlSprite* create(stage::Sprite* placeholder);

    // Loads the avatar of account `id`: from the cache unless `force` or not cached, else from
    // `url`. Returns at once; the picture changes later. The sprite stays alive until the load
    // ends. An empty or refused address does nothing.
    void SetUrlTexture(const std::string& url, int id, bool force);

    // Shows a packaged picture (the default avatar) fitted to the placeholder's area, with no
    // address and no cache involved. False when the picture is missing.
    bool SetPicture(const std::string& file);

    const stage::Size& GetTemplateSize() const { return mTemplateSize; }
    float GetTemplateScaleX() const { return mTemplateScaleX; }
    float GetTemplateScaleY() const { return mTemplateScaleY; }

    // <writable>/Photos/ and the cache file of an account.
    static std::string CacheFolderPath();
    static std::string CacheFilePath(int id);
    // The cached size of an account's avatar (0: not cached).
    static int CachedSize(int id);

private:
    VUrlSprite() = default;
    void Fetch(const std::string& url, int id, int redirects);
    void OnResponse(stage::network::HttpResponse* response, int id, int redirects);
    // Stores a decoded body in the cache; false (with the entry left as it was) on failure.
    static bool Store(const std::vector<char>& body, int id);
    static void Forget(int id);
    void ApplyImage(const stage::Image& image, int id);
    void FitToTemplate();

    stage::Size mTemplateSize;
    float mTemplateScaleX = 1, mTemplateScaleY = 1;
};
