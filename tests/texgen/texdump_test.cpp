// texdump run as a program: PNG and raw output against the in-memory canvases, and bad arguments.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "texgen/canvas.h"
#include "texgen/texgen.h"

namespace {

namespace fs = std::filesystem;

class Texdump : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/texdump_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        TexBuildCanvases();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs texdump with the arguments, stderr to a file; returns the exit status.
    int Run(const std::string& arguments)
    {
        const std::string command =
            std::string("'") + TEXDUMP_PATH + "' " + arguments + " 2>'" + (dir_ / "stderr.txt").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Stderr() const { return ReadFile(dir_ / "stderr.txt"); }

    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

TEST_F(Texdump, WritesTenUprightPngs)
{
    const fs::path out = dir_ / "png";
    ASSERT_EQ(Run("'" + out.string() + "'"), 0) << Stderr();
    EXPECT_EQ(Stderr(), "");
    for (int k = 0; k < TEXTURE_COUNT; ++k) {
        const fs::path path = out / ("tex" + std::to_string(k) + ".png");
        const std::string bytes = ReadFile(path);
        ASSERT_GE(bytes.size(), 8u) << path;
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << path;

        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
        EXPECT_EQ(image.width, 256u);
        EXPECT_EQ(image.height, 256u);
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
        ASSERT_EQ(pixels.size(), static_cast<size_t>(CANVAS_BYTES));
        // The image's top row is canvas row 255.
        for (int row = 0; row < CANVAS_SIZE; ++row) {
            ASSERT_EQ(0, std::memcmp(pixels.data() + row * CANVAS_ROW_BYTES,
                                     g_textureCanvases[k]->bytes + (255 - row) * CANVAS_ROW_BYTES,
                                     CANVAS_ROW_BYTES))
                << "texture " << k << " image row " << row;
        }
    }
}

TEST_F(Texdump, RawOutputIsTheCanvasBytesAsTheyLie)
{
    ASSERT_EQ(Run("--raw '" + dir_.string() + "'"), 0) << Stderr();
    for (int k = 0; k < TEXTURE_COUNT; ++k) {
        const std::string bytes = ReadFile(dir_ / ("tex" + std::to_string(k) + ".rgb"));
        ASSERT_EQ(bytes.size(), static_cast<size_t>(CANVAS_BYTES)) << "texture " << k;
        EXPECT_EQ(0, std::memcmp(bytes.data(), g_textureCanvases[k]->bytes, CANVAS_BYTES)) << "texture " << k;
    }
    EXPECT_FALSE(fs::exists(dir_ / "tex0.png"));
}

TEST_F(Texdump, BadArgumentsAndUnwritableFoldersFailWithOneLine)
{
    std::ofstream(dir_ / "file") << "x";
    const std::string d = "'" + dir_.string() + "'";
    const std::string cases[] = {
        "",                                   // no folder
        "--raw",                              // an option but no folder
        "--bogus " + d,                       // unknown option
        d + " " + d + "/second",              // two folders
        "--raw --raw " + d,                   // the option twice
        "'" + (dir_ / "file" / "sub").string() + "'",  // a folder under a plain file
        "'" + (dir_ / "file").string() + "'",          // a plain file as the folder
    };
    for (const std::string& arguments : cases) {
        EXPECT_NE(Run(arguments), 0) << "texdump " << arguments;
        const std::string message = Stderr();
        EXPECT_EQ(message.rfind("texdump: ", 0), 0u) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_EQ(message.back(), '\n');
    }
    EXPECT_FALSE(fs::exists(dir_ / "tex0.png"));
}

}  // namespace
