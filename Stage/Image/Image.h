#pragma once
// Decoded pictures: PNG and JPEG bytes (from a file or a download) into 8-bit RGBA pixels with their
// size. Data that is neither, or is damaged or cut short, fails with a reason; nothing is kept then.
// Pictures above kMaxPixels are refused before any pixel memory is taken, so a small file cannot
// claim gigabytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Stage/Ref.h"
#include "Stage/Types.h"

namespace stage {

class Texture2D;

class Image : public Ref {
public:
    enum class Format { UNKNOWN, PNG, JPEG };
    static constexpr uint64_t kMaxPixels = 4096ull * 4096ull;

    Image() = default;
    // False for data that is not a whole PNG or JPEG picture; getError() says why.
    bool initWithImageData(const unsigned char* data, size_t size);
    bool initWithImageData(const std::vector<char>& data) {
        return initWithImageData(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    }

    static Format detectFormat(const unsigned char* data, size_t size);

    bool isValid() const { return mWidth > 0; }
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    Size getSize() const { return Size(static_cast<float>(mWidth), static_cast<float>(mHeight)); }
    Format getFormat() const { return mFormat; }
    // Row-major, top row first, 4 bytes a pixel.
    const std::vector<unsigned char>& getPixels() const { return mPixels; }
    const std::string& getError() const { return mError; }

    // A texture of the picture's size under `name` (auto-released); null without a picture.
    Texture2D* createTexture(const std::string& name) const;
    // The size of the picture file at a real path; false when it is not a whole PNG or JPEG.
    static bool readPictureSize(const std::string& path, Size& size);
    // Lets the texture cache make textures of picture files outside the packaged assets (a picked
    // photo, a cached avatar). Hosts call it once at start.
    static void installTextureSizeReader();

private:
    bool fail(const std::string& why);
    int mWidth = 0, mHeight = 0;
    Format mFormat = Format::UNKNOWN;
    std::vector<unsigned char> mPixels;
    std::string mError;
};

}  // namespace stage
