// PNG files of frames through libpng's simplified interface.
#include <png.h>

#include <cstring>

#include "tools/common/offscreen.h"

namespace {

// libpng's description of an RGB frame, fresh for each write: libpng frees
// its state at the end of every pass.
png_image PngOf(const FrameImage& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    return png;
}

}  // namespace

bool FrameWritePng(const std::string& path, const FrameImage& image, std::string& error)
{
    png_image png = PngOf(image);
    if (png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) == 0) {
        error = path + ": " + png.message;
        return false;
    }
    return true;
}

bool FrameEncodePng(const FrameImage& image, std::vector<uint8_t>& bytes, std::string& error)
{
    png_alloc_size_t size = 0;
    const auto pass = [&](void* into) {
        png_image png = PngOf(image);
        if (png_image_write_to_memory(&png, into, &size, 0, image.rgb.data(), 0, nullptr) != 0) return true;
        error = std::string("cannot make the PNG: ") + png.message;
        return false;
    };
    // The first pass measures, the second writes.
    if (!pass(nullptr)) return false;
    bytes.resize(size);
    if (!pass(bytes.data())) return false;
    bytes.resize(size);
    return true;
}

bool FrameReadPng(const std::string& path, FrameImage& image, std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        error = path + ": " + png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
