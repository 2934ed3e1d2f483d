/*
 * Turns PNG or JPEG bytes into RGBA pixels. initWithImageData picks the decoder from the leading
 * bytes, libpng's simplified API or libjpeg with its errors routed through longjmp, and each
 * decoder fills a local buffer that moves into the object after full success. Failures end in
 * fail(), which empties the object and keeps the reason. The static size reader runs the same
 * decoding on a file and hands the texture cache its dimensions.
 */
#include "Stage/Image/Image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "Stage/Files.h"
#include "Stage/Texture.h"

namespace stage {

namespace {

// mgr must stay the first member: the library passes back a pointer to it, which the handlers cast
// to the whole JpegError.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool truncated;
    char message[JMSG_LENGTH_MAX];
};

// The library expects error_exit not to return, so this saves the message and jumps back to the
// setjmp in decodeJpeg.
void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, err->message);
    std::longjmp(err->jump, 1);
}

void jpegMessage(j_common_ptr info, int level) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    // A picture cut short is filled with grey by the library; it counts as damaged here.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) err->truncated = true;
}

// Plain C state only between setjmp and longjmp: the pixels live in the caller's vector, which is
// sized before any row is read.
bool decodeJpeg(const unsigned char* data, size_t size, std::vector<unsigned char>& pixels, int& width,
                int& height, char* why, size_t whySize) {
    jpeg_decompress_struct info;
    JpegError err;
    std::memset(&err, 0, sizeof err);
    // Fills in the default handlers, so the two replacements have to come after it.
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegMessage;
    if (setjmp(err.jump)) {
        std::snprintf(why, whySize, "damaged JPEG: %s", err.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Checked from the header, before jpeg_start_decompress and the pixel buffer take memory for
    // the picture.
    if (static_cast<uint64_t>(info.image_width) * info.image_height > Image::kMaxPixels ||
        info.image_width == 0 || info.image_height == 0) {
        std::snprintf(why, whySize, "JPEG of %ux%u pixels refused", info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t stride = static_cast<size_t>(info.output_width) * 4;
    pixels.assign(stride * info.output_height, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    jpeg_destroy_decompress(&info);
    // A short file gives just a warning, so decoding runs to the end and is rejected here.
    if (err.truncated) {
        std::snprintf(why, whySize, "damaged JPEG: data ends too early");
        return false;
    }
    return true;
}

}  // namespace

Image::Format Image::detectFormat(const unsigned char* data, size_t size) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data && size >= 8 && std::memcmp(data, kPng, 8) == 0) return Format::PNG;
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::JPEG;
    return Format::UNKNOWN;
}

// Drops any earlier picture too and returns false, so callers can return its result directly.
bool Image::fail(const std::string& why) {
    mWidth = mHeight = 0;
    mFormat = Format::UNKNOWN;
    mPixels.clear();
    mPixels.shrink_to_fit();
    mError = why;
    return false;
}

bool Image::initWithImageData(const unsigned char* data, size_t size) {
    mError.clear();
    const Format format = detectFormat(data, size);
    if (format == Format::PNG) {
        png_image png;
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&png, data, size))
            return fail(std::string("damaged PNG: ") + png.message);
        // Widened first: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
        if (static_cast<uint64_t>(png.width) * png.height > kMaxPixels) {
            png_image_free(&png);
            return fail("PNG of " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                        " pixels refused");
        }
        // Has to be set before PNG_IMAGE_SIZE, which depends on it: 100 x 50 pixels at 4 bytes
        // give 20000.
        png.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(png));
        if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
            const std::string why = std::string("damaged PNG: ") + png.message;
            png_image_free(&png);
            return fail(why);
        }
        mWidth = static_cast<int>(png.width);
        mHeight = static_cast<int>(png.height);
        mPixels = std::move(pixels);
        mFormat = Format::PNG;
        return true;
    }
    if (format == Format::JPEG) {
        std::vector<unsigned char> pixels;
        int w = 0, h = 0;
        char why[256] = {};
        if (!decodeJpeg(data, size, pixels, w, h, why, sizeof why)) return fail(why);
        mWidth = w;
        mHeight = h;
        mPixels = std::move(pixels);
        mFormat = Format::JPEG;
        return true;
    }
    return fail(size == 0 ? "no image data" : "not a PNG or JPEG picture");
}

// The texture gets the name and size; the pixels are not handed over.
Texture2D* Image::createTexture(const std::string& name) const {
    if (!isValid()) return nullptr;
    return Texture2D::create(name, getSize());
}

// Decodes the whole picture, so a damaged file yields false and leaves size untouched; an empty
// read fails as an unknown format.
bool Image::readPictureSize(const std::string& path, Size& size) {
    const std::vector<uint8_t> data = FileUtils::getInstance()->getDataFromFile(path);
    Image image;
    if (!image.initWithImageData(data.data(), data.size())) return false;
    size = image.getSize();
    return true;
}

void Image::installTextureSizeReader() {
    TextureCache::getInstance()->setSizeReader(&Image::readPictureSize);
}

}  // namespace stage
