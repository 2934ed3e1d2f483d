// Picture decoding from untrusted bytes (avatars come from other players' addresses): PNG and JPEG
// data of any shape, damaged or cut short. Checked besides the sanitizers: a decoded picture has
// pixels for exactly its size and no more than the pixel limit; a refused one keeps nothing and says
// why. libFuzzer's malloc limit catches a decoder that takes pixel memory for a picture it should
// refuse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Stage/Image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stage::Image image;
    if (image.initWithImageData(data, size)) {
        const uint64_t pixels = static_cast<uint64_t>(image.getWidth()) * image.getHeight();
        if (image.getWidth() <= 0 || image.getHeight() <= 0 || pixels > stage::Image::kMaxPixels ||
            image.getPixels().size() != pixels * 4 || image.getFormat() == stage::Image::Format::UNKNOWN ||
            !image.getError().empty()) {
            std::abort();
        }
    } else if (image.isValid() || !image.getPixels().empty() || image.getError().empty() ||
               image.getFormat() != stage::Image::Format::UNKNOWN) {
        std::abort();
    }
    return 0;
}
