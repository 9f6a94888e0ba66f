// --size of talus-frame and talus-render: the same refusals from both tools,
// one line each; and a capture at 1440x1080 has frames of that size.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/render/tool_run.h"

namespace {

struct SizeRefusal {
    const char* size;
    int exitCode;
    const char* message;
};

// clang-format off
const SizeRefusal SIZE_REFUSALS[] = {
    // Not a size.
    { "abc",                  2, "size 'abc' is not WIDTHxHEIGHT" },
    { "1440x",                2, "size '1440x' is not WIDTHxHEIGHT" },
    { "x1080",                2, "size 'x1080' is not WIDTHxHEIGHT" },
    { "0x0",                  2, "size '0x0' is not WIDTHxHEIGHT" },
    { "-4x-3",                2, "size '-4x-3' is not WIDTHxHEIGHT" },
    { "1440x1080x2",          2, "size '1440x1080x2' is not WIDTHxHEIGHT" },
    { "1440X1080",            2, "size '1440X1080' is not WIDTHxHEIGHT" },
    { "01440x1080",           2, "size '01440x1080' is not WIDTHxHEIGHT" },   // no leading zeros
    { "1440.0x1080",          2, "size '1440.0x1080' is not WIDTHxHEIGHT" },
    { "'1440x1080 '",         2, "size '1440x1080 ' is not WIDTHxHEIGHT" },
    { "''",                   2, "size '' is not WIDTHxHEIGHT" },
    // Numbers past any drawable, up to ones that overflow 64 bits.
    { "65540x49155",          2, "size '65540x49155' is too large" },
    { "184467440737095516160x138350580552821637120", 2, "is too large" },
    // Not the screen's shape.
    { "2x1",                  2, "size '2x1' is not 4:3" },
    { "1920x1080",            2, "size '1920x1080' is not 4:3" },
    { "1441x1081",            2, "size '1441x1081' is not 4:3" },
    // Smaller than the demo.
    { "4x3",                  2, "size '4x3' is smaller than the demo's 640x480" },
    { "632x474",              2, "size '632x474' is smaller" },
    // An odd height: 4:3 with odd sides cannot be encoded as H.264 4:2:0.
    { "644x483",              2, "size '644x483' has an odd side" },
    // More than the offscreen GL can draw.
    { "32768x24576",          1, "32768x24576" },
};
// clang-format on

struct Tool {
    const char* path;
    const char* prefix;
    const char* arguments;  // a short run, '@' for the scratch folder
};

const Tool TOOLS[] = {
    {TALUS_FRAME_PATH, "talus-frame: ", "--scene 1 --frames 1 --out @/f.png"},
    {TALUS_RENDER_PATH, "talus-render: ", "--png-dir @/png --to 0.1"},
};

std::string InDir(std::string text, const std::string& dir)
{
    const size_t at = text.find('@');
    return at == std::string::npos ? text : text.replace(at, 1, dir);
}

}  // namespace

TEST(RenderSize, RefusalsAreOneLineFromEitherTool)
{
    const std::string dir = ScratchDir("size");
    for (const Tool& tool : TOOLS)
        for (const SizeRefusal& c : SIZE_REFUSALS) {
            SCOPED_TRACE(std::string(tool.prefix) + c.size);
            const ToolResult r = RunCommand(Quote(tool.path) + " " + InDir(tool.arguments, dir) + " --size " + c.size);
            EXPECT_EQ(r.exitCode, c.exitCode);
            const std::vector<std::string> lines = Lines(r.stderrText);
            ASSERT_EQ(lines.size(), 1u) << r.stderrText;
            EXPECT_EQ(lines[0].rfind(tool.prefix, 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
        }
    // Nothing was drawn (talus-render makes its folder before it opens the GL).
    EXPECT_FALSE(std::filesystem::exists(dir + "/f.png"));
    if (std::filesystem::exists(dir + "/png")) {
        EXPECT_EQ(ListDir(dir + "/png"), std::vector<std::string>{});
    }
}

TEST(RenderSize, ACaptureAt1440x1080HasFramesOfThatSize)
{
    const std::string dir = ScratchDir("size_capture");
    // 0.2 s is frames 0 to 12.
    const ToolResult video = RunRender(Quote(dir + "/c.mp4") + " --to 0.2 --size 1440x1080");
    ASSERT_EQ(video.exitCode, 0) << video.stderrText;
    // A frame of any other byte count would change the number of frames ffmpeg reads.
    EXPECT_EQ(Probe(dir + "/c.mp4", "v:0", "width,height,nb_frames"), "1440\n1080\n13");

    const ToolResult png = RunRender("--png-dir " + Quote(dir + "/png") + " --to 0.032 --size 1440x1080");
    ASSERT_EQ(png.exitCode, 0) << png.stderrText;
    ASSERT_EQ(ListDir(dir + "/png"), (std::vector<std::string>{"frame00000.png", "frame00001.png"}));
    for (const std::string& name : ListDir(dir + "/png"))
        EXPECT_EQ(Probe(dir + "/png/" + name, "v:0", "width,height"), "1440\n1080") << name;
}
