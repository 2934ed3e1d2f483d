/*
 * Encodes small PNG and JPEG pictures in memory with libpng and libjpeg and passes the bytes to
 * stage::Image, then compares the decoded format, size and pixels with what went in. PNG results
 * must match exactly, while JPEG results get a tolerance because the encoding is lossy. The
 * failing inputs are mainly cut or altered copies of the same pictures. The last test carries
 * pictures on into textures, directly and through the shared TextureCache, and clears that cache
 * again at the end.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "Stage/Files.h"
#include "Stage/Image/Image.h"
#include "Stage/Testing/TestDriver.h"
#include "Stage/Texture.h"

using stage::Image;

namespace {

using Bytes = std::vector<unsigned char>;

// Encodes in two passes: with a null buffer libpng only reports the size needed, and the second
// call writes into a buffer of that size. The row stride of 0 means tightly packed rows, so pixels
// must hold width x height x channels bytes.
Bytes WritePng(int w, int h, png_uint_32 format, const Bytes& pixels) {
    png_image image;
    // libpng's simplified API requires the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = format;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    // The second call stores the number of bytes really written in size, so the vector ends
    // exactly where the PNG ends.
    out.resize(size);
    return out;
}

// Takes packed rows of 3-component RGB; with another component count the input is declared as
// greyscale.
Bytes WriteJpeg(int w, int h, int components, const Bytes& pixels) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // errors through it.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    // A null buffer with size 0 makes libjpeg allocate and grow the output itself, which leaves
    // this function to free it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults are derived from in_color_space, so that is set before; the quality comes
    // after, or the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg advances next_scanline with each row written. For a picture 16 wide in RGB, row
        // 1 starts at byte 1 * 16 * 3 = 48.
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + info.next_scanline * w * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Buffer and size are final only after jpeg_finish_compress has flushed the last data.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// A 3 x 2 picture with distinct pixels.
const Bytes kRgba = {255, 0,  0,  255, 0,   255, 0,   128, 0, 0, 255, 0,
                     10,  20, 30, 40,  250, 240, 230, 220, 1, 2, 3,   4};

Bytes SmallPng() {
    return WritePng(3, 2, PNG_FORMAT_RGBA, kRgba);
}

Bytes SolidRgb(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    Bytes out;
    for (int i = 0; i < w * h; ++i) out.insert(out.end(), {r, g, b});
    return out;
}

bool Decode(Image& image, const Bytes& data) {
    return image.initWithImageData(data.data(), data.size());
}

// The PNG with its header claiming another size (checksum fixed up, so only the size is wrong).
Bytes WithHeaderSize(Bytes png, uint32_t w, uint32_t h) {
    // signature (8), length (4), "IHDR" (4), width, height, ...; CRC over type and data (17 bytes).
    auto put = [&](size_t at, uint32_t v) {
        // PNG stores integers with the highest byte first: 100000 becomes 00 01 86 A0.
        png[at] = v >> 24, png[at + 1] = (v >> 16) & 0xFF, png[at + 2] = (v >> 8) & 0xFF,
        png[at + 3] = v & 0xFF;
    };
    put(16, w);
    put(20, h);
    // Comes after both size changes because the checksum covers them. It starts at the type field
    // at 12 and is stored right behind the 17 bytes, at 29.
    put(29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

}  // namespace

TEST(Image, PngDecodesToItsSizeAndPixels) {
    Image image;
    ASSERT_TRUE(Decode(image, SmallPng())) << image.getError();
    EXPECT_EQ(image.getFormat(), Image::Format::PNG);
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getHeight(), 2);
    EXPECT_EQ(image.getSize(), stage::Size(3, 2));
    // The fully transparent blue pixel must keep its colour, which premultiplying by alpha would
    // turn to black.
    EXPECT_EQ(image.getPixels(), kRgba);
    EXPECT_TRUE(image.getError().empty());

    // Grey and colour-mapped pictures come out as RGBA too.
    Image grey;
    ASSERT_TRUE(Decode(grey, WritePng(2, 1, PNG_FORMAT_GRAY, {0, 200})));
    EXPECT_EQ(grey.getPixels(), (Bytes{0, 0, 0, 255, 200, 200, 200, 255}));
}

TEST(Image, JpegDecodesToItsSize) {
    Image image;
    ASSERT_TRUE(Decode(image, WriteJpeg(16, 8, 3, SolidRgb(16, 8, 200, 40, 90)))) << image.getError();
    EXPECT_EQ(image.getFormat(), Image::Format::JPEG);
    EXPECT_EQ(image.getWidth(), 16);
    EXPECT_EQ(image.getHeight(), 8);
    // Asserted rather than expected, since the lines below read through a raw pointer.
    ASSERT_EQ(image.getPixels().size(), 16u * 8u * 4u);
    const unsigned char* p = image.getPixels().data();
    EXPECT_NEAR(p[0], 200, 4);
    EXPECT_NEAR(p[1], 40, 4);
    EXPECT_NEAR(p[2], 90, 4);
    EXPECT_EQ(p[3], 255);

    Image grey;
    // Neither 5 nor 3 is a multiple of the 8-pixel JPEG block, so the padding must be cut off
    // again.
    ASSERT_TRUE(Decode(grey, WriteJpeg(5, 3, 1, Bytes(15, 77)))) << grey.getError();
    EXPECT_EQ(grey.getSize(), stage::Size(5, 3));
    EXPECT_NEAR(grey.getPixels()[0], 77, 3);
}

TEST(Image, DamagedOrForeignDataFailsClearly) {
    const Bytes png = SmallPng();
    const Bytes jpeg = WriteJpeg(16, 16, 3, SolidRgb(16, 16, 1, 2, 3));
    Bytes badCrc = png;
    // The closing IEND chunk takes 12 bytes and the image chunk's CRC the 4 before it, so 20 from
    // the end hits the last 4 data bytes.
    badCrc[png.size() - 20] ^= 0x55;  // inside the image data chunk
    const std::string html = "<html><body>404 Not Found</body></html>";

    struct Case {
        const char* what;
        Bytes data;
    };
    // The shortened JPEG is the subtle case: libjpeg alone merely warns about missing data and
    // fills in the rest, yet a failure is required here.
    const Case cases[] = {
        {"empty", {}},
        {"text", Bytes(html.begin(), html.end())},
        {"png signature only", Bytes(png.begin(), png.begin() + 8)},
        {"png cut in half", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"png with a damaged chunk", badCrc},
        {"png claiming a huge size", WithHeaderSize(png, 100000, 100000)},
        {"png claiming zero width", WithHeaderSize(png, 0, 2)},
        {"jpeg markers only", Bytes(jpeg.begin(), jpeg.begin() + 4)},
        {"jpeg cut short", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 2 / 3))},
        {"jpeg header then noise",
         [&] {
             // The first 20 bytes are the start marker and the complete JFIF segment, so the noise
             // stands where the next marker is expected.
             Bytes b(jpeg.begin(), jpeg.begin() + 20);
             for (int i = 0; i < 200; ++i) b.push_back(static_cast<unsigned char>(i * 37));
             return b;
         }()},
    };
    for (const Case& c : cases) {
        Image image;
        ASSERT_TRUE(Decode(image, SmallPng()));  // a failure also drops what was there
        EXPECT_FALSE(Decode(image, c.data)) << c.what;
        EXPECT_FALSE(image.isValid()) << c.what;
        EXPECT_EQ(image.getWidth(), 0) << c.what;
        EXPECT_TRUE(image.getPixels().empty()) << c.what;
        EXPECT_FALSE(image.getError().empty()) << c.what;
    }
    EXPECT_EQ(Image::detectFormat(nullptr, 0), Image::Format::UNKNOWN);
}

TEST(Image, PicturesBecomeTexturesOfTheirSize) {
    Image image;
    ASSERT_TRUE(Decode(image, WriteJpeg(20, 10, 3, SolidRgb(20, 10, 9, 9, 9))));
    stage::RefPtr<stage::Texture2D> texture(image.createTexture("avatar:12345"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getContentSize(), stage::Size(20, 10));
    EXPECT_EQ(texture->getName(), "avatar:12345");
    EXPECT_EQ(Image().createTexture("none"), nullptr);

    // Picture files outside the packaged assets, through the texture cache.
    stage::test::TempWritableFolder folder;
    stage::FileUtils* files = stage::FileUtils::getInstance();
    const Bytes png = SmallPng();
    // The bad file is half a PNG under a .jpg name.
    const std::string good = folder.path() + "picked.png", bad = folder.path() + "picked.jpg";
    ASSERT_TRUE(files->writeDataToFile(png.data(), png.size(), good));
    ASSERT_TRUE(files->writeDataToFile(png.data(), png.size() / 2, bad));
    Image::installTextureSizeReader();
    stage::TextureCache* cache = stage::TextureCache::getInstance();
    stage::Texture2D* picked = cache->addImage(good);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->getContentSize(), stage::Size(3, 2));
    EXPECT_EQ(cache->addImage(bad), nullptr);
    cache->removeAllTextures();
    // The cache is shared by the whole process, so its reader is taken out again before later
    // tests use it.
    cache->setSizeReader(nullptr);
    texture.reset();
    stage::AutoreleasePool::getInstance().drain();
}
