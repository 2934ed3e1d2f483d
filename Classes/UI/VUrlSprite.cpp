/*
 * Shows a picture from the network or the disk cache, stretched to a placeholder's area.
 * SetUrlTexture either reads the cached file or starts Fetch, whose answer arrives later in
 * OnResponse; a redirect goes round through Fetch again with a higher count. A downloaded body is
 * decoded first, then stored, then shown. Both routes end in ApplyImage and FitToTemplate. A cache
 * entry is a file plus its size in the settings, and the two are written and dropped in an order
 * that keeps a recorded size from outliving its file.
 */
#include "UI/VUrlSprite.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

#include "Core/VDeploySettings.h"
#include "Stage/Files.h"
#include "Stage/Image/Image.h"
#include "Stage/Log.h"
#include "Stage/Network/HttpClient.h"
#include "Stage/Ref.h"
#include "Stage/Settings.h"
#include "Stage/Texture.h"

using namespace stage;
using stage::network::HttpClient;
using stage::network::HttpRequest;
using stage::network::HttpResponse;

namespace {

// The id as text names the settings entry and the cache file, and ends the texture name.
std::string Key(int id) {
    return std::to_string(id);
}

// The largest body accepted, within what the integer setting can record.
size_t SizeLimit() {
    const size_t limit = VDeploySettings::Inst().AvatarSizeLimit();
    const size_t most = static_cast<size_t>(std::numeric_limits<int>::max());
    // A limit of 0 means no configured limit, so the largest int applies, as it does for anything
    // above it.
    return limit == 0 || limit > most ? most : limit;
}

}  // namespace

VUrlSprite* VUrlSprite::create() {
    auto* sprite = new (std::nothrow) VUrlSprite();
    if (sprite && sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

// Without a placeholder the result is the plain empty sprite, and its pictures keep their own
// size.
VUrlSprite* VUrlSprite::create(Sprite* placeholder) {
    VUrlSprite* sprite = create();
    if (!sprite || !placeholder) return sprite;
    // The texture is preferred, with its rectangle so that a part of a larger sheet stays that
    // part; the frame is used only when there is no texture.
    if (Texture2D* texture = placeholder->getTexture()) {
        sprite->Sprite::setTexture(texture);
        sprite->setTextureRect(placeholder->getTextureRect());
    } else if (SpriteFrame* frame = placeholder->getSpriteFrame()) {
        sprite->setSpriteFrame(frame);
    }
    sprite->setPosition(placeholder->getPosition());
    sprite->setAnchorPoint(placeholder->getAnchorPoint());
    sprite->setScaleX(placeholder->getScaleX());
    sprite->setScaleY(placeholder->getScaleY());
    sprite->setScaleZ(placeholder->getScaleZ());
    sprite->setRotationSkewX(placeholder->getRotationSkewX());
    sprite->setRotationSkewY(placeholder->getRotationSkewY());
    sprite->setFlippedX(placeholder->isFlippedX());
    sprite->setFlippedY(placeholder->isFlippedY());
    sprite->setOpacity(placeholder->getOpacity());
    sprite->setVisible(placeholder->isVisible());
    sprite->setLocalZOrder(placeholder->getLocalZOrder());
    sprite->setGlobalZOrder(placeholder->getGlobalZOrder());
    sprite->setTag(placeholder->getTag());
    sprite->setName(placeholder->getName());
    // Kept apart from the sprite's own size and scale, which change with each fitted picture.
    sprite->mTemplateSize = placeholder->getContentSize();
    sprite->mTemplateScaleX = placeholder->getScaleX();
    sprite->mTemplateScaleY = placeholder->getScaleY();
    return sprite;
}

std::string VUrlSprite::CacheFolderPath() {
    return FileUtils::getInstance()->getWritablePath() + kCacheFolder;
}

std::string VUrlSprite::CacheFilePath(int id) {
    return CacheFolderPath() + Key(id);
}

int VUrlSprite::CachedSize(int id) {
    return Settings::getInstance()->getIntegerForKey(Key(id), 0);
}

void VUrlSprite::SetUrlTexture(const std::string& url, int id, bool force) {
    if (url.empty()) return;
    // Checked before the cache is looked at, so a refused address does not show a cached picture
    // either.
    if (!network::isAllowedHttpUrl(url)) {
        log("SetUrlTexture ================ refused address of Player %d", id);
        return;
    }
    const int size = CachedSize(id);
    // A recorded size above the present limit counts as not cached, so lowering the limit makes
    // such entries download again.
    if (force || size <= 0 || static_cast<size_t>(size) > SizeLimit()) {
        Fetch(url, id, 0);
        return;
    }
    RefPtr<VUrlSprite> keep(this);  // alive until this load ends
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance()->readBytes(CacheFilePath(id), static_cast<size_t>(size), bytes)) {
        log("open Photo %d file error.", id);
        // This load ends without a picture; with the entry gone, the next call takes the network
        // route.
        Forget(id);
        return;
    }
    Image image;
    // The length must match the recorded size exactly, and the bytes are decoded anew because a
    // file can change on disk after it was stored.
    if (bytes.size() != static_cast<size_t>(size) || !image.initWithImageData(bytes.data(), bytes.size())) {
        log("SetUrlTexture ================ ResponseData fail Size = %d", size);
        Forget(id);
        return;
    }
    ApplyImage(image, id);
}

// The redirect count travels with the request, so loads running at the same time on one sprite do
// not share it.
void VUrlSprite::Fetch(const std::string& url, int id, int redirects) {
    HttpRequest* request = HttpRequest::create();
    if (!request) return;
    request->setUrl(url);
    request->setRequestType(HttpRequest::Type::GET);
    request->setMaxResponseSize(SizeLimit());
    request->setTag("avatar");
    // The callback owns a reference to the sprite, so a screen that closes meanwhile does not free
    // it; the reference goes with the request once its answer has been handled (or dropped).
    RefPtr<VUrlSprite> keep(this);
    request->setResponseCallback([keep, id, redirects](HttpClient*, HttpResponse* response) {
        keep->OnResponse(response, id, redirects);
    });
    HttpClient::getInstance()->send(request);
}

void VUrlSprite::OnResponse(HttpResponse* response, int id, int redirects) {
    if (!response || !response->isSucceed()) {
        log("SetUrlTexture ================ fail");
        return;
    }
    std::vector<char>& body = *response->getResponseData();
    if (body.empty() && response->getResponseCode() == 302) {
        // The first request carries 0, so counts 0 to 4 may follow a redirect and a redirect
        // answering count 5 stops: at most six requests per load.
        if (redirects + 1 > kMaxRedirects) {
            log("SetUrlTexture ================ too many redirects for Player %d", id);
            return;
        }
        const std::string location = response->getHeader("Location");
        // The target is a new address chosen by the answering server, so it passes the same check
        // as the first one.
        if (!network::isAllowedHttpUrl(location)) {
            log("SetUrlTexture ================ refused address of Player %d", id);
            return;
        }
        Fetch(location, id, redirects + 1);  // a redirect always goes to the network
        return;
    }
    // Checked before decoding; it also guarantees that the size fits the int that Store records.
    if (body.size() > SizeLimit()) {
        log("SetUrlTexture ================ fail");
        return;
    }
    Image image;
    if (!image.initWithImageData(body)) {
        log("SetUrlTexture ================ ResponseData fail Size = %d", static_cast<int>(body.size()));
        return;
    }
    // The result is not needed: a picture that could not be cached is still shown, and the next
    // load downloads it again.
    Store(body, id);
    ApplyImage(image, id);
}

bool VUrlSprite::Store(const std::vector<char>& body, int id) {
    FileUtils* files = FileUtils::getInstance();
    // With no writable path the folder would become the relative "Photos/".
    if (files->getWritablePath().empty()) return false;
    const std::string folder = CacheFolderPath();
    if (!files->isDirectoryExist(folder) && !files->createDirectory(folder)) {
        log("create Photo Directory error.");
        return false;
    }
    // The whole body goes to a side file first, which then replaces the entry's file, so a failed
    // write never leaves a cut picture under the recorded size.
    const std::string path = CacheFilePath(id);
    const std::string part = path + ".part";
    // The rename runs only after a complete write; if either step fails, the side file is removed
    // and the existing entry stays untouched.
    if (!files->writeDataToFile(body.data(), body.size(), part) ||
        std::rename(part.c_str(), path.c_str()) != 0) {
        files->removeFile(part);
        log("save Player %d HeadImage error.", id);
        return false;
    }
    Settings* settings = Settings::getInstance();
    // Recorded after the rename, so for a new entry an interruption in between leaves a file
    // without a size, which reads as not cached.
    settings->setIntegerForKey(Key(id), static_cast<int>(body.size()));
    settings->flush();
    return true;
}

void VUrlSprite::Forget(int id) {
    Settings* settings = Settings::getInstance();
    // Settings are flushed only when there was something to delete. The size goes before the file,
    // so an interruption leaves no size pointing at a missing file.
    if (settings->hasKey(Key(id))) {
        settings->deleteValueForKey(Key(id));
        settings->flush();
    }
    FileUtils::getInstance()->removeFile(CacheFilePath(id));
}

void VUrlSprite::ApplyImage(const Image& image, int id) {
    Texture2D* texture = image.createTexture("avatar/" + Key(id));
    if (!texture) return;
    Sprite::setTexture(texture);
    // Fitting comes after the texture is set, because it works from the content size the sprite
    // has at that moment.
    FitToTemplate();
}

bool VUrlSprite::SetPicture(const std::string& file) {
    // On failure the scales are left alone, so the current picture keeps its fit.
    if (!Sprite::setTexture(file)) return false;
    FitToTemplate();
    return true;
}

void VUrlSprite::FitToTemplate() {
    const Size now = getContentSize();
    // A zero template size means there is no area to fit to, and a zero picture size would divide
    // by zero.
    if (mTemplateSize.width == 0 || mTemplateSize.height == 0 || now.width == 0 || now.height == 0) return;
    // Each axis is fitted separately, so proportions may change. A 100x100 template at scale 0.5
    // with a 200x50 picture gives 0.25 across and 1 down, drawn as 50x50 like the placeholder.
    // Starting from the template's scale keeps repeated loads from compounding.
    setScaleX(mTemplateSize.width / now.width * mTemplateScaleX);
    setScaleY(mTemplateSize.height / now.height * mTemplateScaleY);
}
