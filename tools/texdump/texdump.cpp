// texdump OUTDIR [--raw]: builds the ten texture canvases and writes them as files.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "texgen/canvas.h"
#include "texgen/texgen.h"

namespace {

const char* const USAGE = "usage: texdump OUTDIR [--raw]";

// The canvas bytes as they lie in memory, row 0 first.
bool WriteRaw(const std::string& path, const TextureCanvas* canvas, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(canvas->bytes, 1, CANVAS_BYTES, file) == CANVAS_BYTES;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = path + ": write failed";
        return false;
    }
    return true;
}

// Upright as the demo shows it: canvas row 255 is the image's top row.
bool WritePng(const std::string& path, const TextureCanvas* canvas, std::string& error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = CANVAS_SIZE;
    image.height = CANVAS_SIZE;
    image.format = PNG_FORMAT_RGB;
    // A negative row stride starts at the last row in memory and walks back.
    const png_int_32 stride = -CANVAS_ROW_BYTES;
    if (!png_image_write_to_file(&image, path.c_str(), 0, canvas->bytes, stride, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string outDir;
    bool raw = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--raw" && !raw) {
            raw = true;
        } else if (!arg.empty() && arg[0] != '-' && outDir.empty()) {
            outDir = arg;
        } else {
            std::fprintf(stderr, "texdump: unexpected argument \"%s\"; %s\n", argv[i], USAGE);
            return 2;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "texdump: no output folder given; %s\n", USAGE);
        return 2;
    }

    std::error_code code;
    std::filesystem::create_directories(outDir, code);
    if (code || !std::filesystem::is_directory(outDir)) {
        std::fprintf(stderr, "texdump: %s: cannot create the output folder%s%s\n", outDir.c_str(),
                     code ? ": " : "", code ? code.message().c_str() : "");
        return 1;
    }

    TexBuildCanvases();

    for (int k = 0; k < TEXTURE_COUNT; ++k) {
        const std::string path =
            (std::filesystem::path(outDir) / ("tex" + std::to_string(k) + (raw ? ".rgb" : ".png")))
                .string();
        std::string error;
        const bool ok = raw ? WriteRaw(path, g_textureCanvases[k], error)
                            : WritePng(path, g_textureCanvases[k], error);
        if (!ok) {
            std::fprintf(stderr, "texdump: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
