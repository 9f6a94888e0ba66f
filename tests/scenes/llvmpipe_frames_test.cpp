// Real frames under Mesa's llvmpipe through talus-frame: every scene draws
// something of its own, golden frames match within one step per channel,
// the lighting switch reaches the mesh, and the tool's errors are one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "tools/common/offscreen.h"

namespace {

namespace fs = std::filesystem;

// The same software rasteriser on every machine. In sanitizer builds the GL
// driver's own allocations outlive the tool and would fail it at exit; our
// code's leaks are checked by the recording-GL suites.
void PinRenderer()
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = asan != nullptr ? asan : "";
    if (options.find("detect_leaks=0") == std::string::npos)
        setenv("ASAN_OPTIONS", (options.empty() ? "" : options + ":").append("detect_leaks=0").c_str(), 1);
}

// Runs talus-frame and returns its exit status; stderr goes to `log`.
int RunTool(const std::string& arguments, const std::string& log, const std::string& environment = "")
{
    PinRenderer();
    const std::string command = environment + " \"" TALUS_FRAME_PATH "\" " + arguments + " 2>\"" + log + "\"";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// A frame of `scene` after `frames` frames, rendered once per build of the
// tool and kept beside the test, so suites run in parallel share the work.
FrameImage Render(int scene, int frames, const std::string& lighting = "")
{
    const fs::path dir = fs::path(FRAME_CACHE_DIR);
    fs::create_directories(dir);
    const std::string name = "scene" + std::to_string(scene) + "_" + std::to_string(frames) +
                             (lighting.empty() ? "" : "_" + lighting) + ".png";
    const fs::path cached = dir / name;
    std::error_code ec;
    const bool fresh = fs::exists(cached, ec) && fs::last_write_time(cached, ec) >= fs::last_write_time(TALUS_FRAME_PATH, ec);
    if (!fresh) {
        const fs::path partial = dir / (name + "." + std::to_string(getpid()) + ".part");
        std::string arguments = "--scene " + std::to_string(scene) + " --frames " + std::to_string(frames) +
                                " --out \"" + partial.string() + "\"";
        if (!lighting.empty()) arguments += " --lighting " + lighting;
        const std::string log = (dir / (name + ".log")).string();
        EXPECT_EQ(RunTool(arguments, log), 0) << ReadText(log);
        fs::rename(partial, cached, ec);
    }
    FrameImage image;
    std::string error;
    EXPECT_TRUE(FrameReadPng(cached.string(), image, error)) << error;
    return image;
}

// The share of pixels whose colour differs between two frames of one size.
double ChangedShare(const FrameImage& a, const FrameImage& b)
{
    size_t changed = 0;
    for (size_t p = 0; p < a.rgb.size(); p += 3)
        if (a.rgb[p] != b.rgb[p] || a.rgb[p + 1] != b.rgb[p + 1] || a.rgb[p + 2] != b.rgb[p + 2]) ++changed;
    return double(changed) / double(a.rgb.size() / 3);
}

// The share of the frame taken by its commonest colour, and how many colours it has.
void ColourSpread(const FrameImage& image, double& commonestShare, size_t& colours)
{
    std::map<uint32_t, size_t> counts;
    for (size_t p = 0; p < image.rgb.size(); p += 3)
        ++counts[uint32_t(image.rgb[p]) << 16 | uint32_t(image.rgb[p + 1]) << 8 | image.rgb[p + 2]];
    size_t most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    commonestShare = double(most) / double(image.rgb.size() / 3);
    colours = counts.size();
}

constexpr int SHOW_FRAMES = 60;  // past scene 2's arrival and scene 3's cluster entry

class EveryScene : public ::testing::TestWithParam<int> {};

TEST_P(EveryScene, DrawsAFrameOfItsOwn)
{
    const int scene = GetParam();
    const int next = scene % 11 + 1;
    const FrameImage image = Render(scene, SHOW_FRAMES);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    double commonest = 1.0;
    size_t colours = 0;
    ColourSpread(image, commonest, colours);
    EXPECT_LT(commonest, 0.995) << "scene " << scene << " is one colour";
    EXPECT_GT(colours, 32u) << "scene " << scene << " shows almost nothing";
    EXPECT_GT(ChangedShare(image, Render(next, SHOW_FRAMES)), 0.2)
        << "scenes " << scene << " and " << next << " look alike";
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryScene, ::testing::Range(1, 12),
                         [](const ::testing::TestParamInfo<int>& info) { return "scene" + std::to_string(info.param); });

struct Golden {
    int scene;
    int frames;
    const char* file;
};

void PrintTo(const Golden& g, std::ostream* os) { *os << g.file; }

class GoldenFrame : public ::testing::TestWithParam<Golden> {};

// TALUS_UPDATE_GOLDEN=1 rewrites the references (after a deliberate change
// to the scenes, the textures or the mesh).
TEST_P(GoldenFrame, MatchesWithinOneStepPerChannel)
{
    const Golden g = GetParam();
    const FrameImage image = Render(g.scene, g.frames);
    const std::string path = std::string(GOLDEN_DIR) + "/" + g.file;
    std::string error;
    if (std::getenv("TALUS_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(FrameWritePng(path, image, error)) << error;
        GTEST_SKIP() << "rewrote " << path;
    }
    FrameImage golden;
    ASSERT_TRUE(FrameReadPng(path, golden, error)) << error;
    ASSERT_EQ(golden.rgb.size(), image.rgb.size());
    size_t off = 0;
    int worst = 0;
    for (size_t i = 0; i < image.rgb.size(); ++i) {
        const int d = std::abs(int(image.rgb[i]) - int(golden.rgb[i]));
        worst = std::max(worst, d);
        if (d > 1) ++off;
    }
    EXPECT_EQ(off, 0u) << g.file << ": " << off << " channel values off by more than 1, the worst by " << worst;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Frames, GoldenFrame, ::testing::Values(
    Golden{  1, 30, "scene1_30.png"  },   // band, backdrop, spots and cluster
    Golden{  5, 40, "scene5_40.png"  },   // grid, wires and panels on the light background
    Golden{  7, 40, "scene7_40.png"  },   // lit mesh before the backdrops
    Golden{ 11, 10, "scene11_10.png" }),  // logo on black
    [](const ::testing::TestParamInfo<Golden>& info) { return "scene" + std::to_string(info.param.scene); });
// clang-format on

TEST(TalusFrame, LightingSwitchReachesTheMesh)
{
    const FrameImage lit = Render(7, 40, "on");
    const FrameImage unlit = Render(7, 40, "off");
    EXPECT_GT(ChangedShare(lit, unlit), 0.05);
    // Without the option, scene 7 is lit as the schedule has it.
    EXPECT_EQ(ChangedShare(lit, Render(7, 40)), 0.0);
}

TEST(TalusFrame, ErrorsAreOneLineAndAFailure)
{
    struct Case {
        std::string arguments;
        std::string environment;
        const char* message;
    };
    const std::string out = " --out \"" + ::testing::TempDir() + "error.png\"";
    const Case cases[] = {
        {"--scene 12 --frames 1" + out, "", "scene '12' is not 1 to 11"},
        {"--scene 0 --frames 1" + out, "", "scene '0' is not 1 to 11"},
        {"--scene 3 --frames x" + out, "", "frames 'x' is not a count"},
        {"--scene 3 --frames 1 --lighting dim" + out, "", "lighting 'dim' is not on or off"},
        {"--scene 3" + out, "", "--frames is missing"},
        {"--scene 3 --frames 1", "", "--out is missing"},
        {"--scene 3 --frames 1" + out, "LIBGL_DRIVERS_PATH=/nonexistent", "talus-frame: no GL"},  // no GL driver
    };
    const std::string log = ::testing::TempDir() + "talus_frame_error.log";
    for (const Case& c : cases) {
        EXPECT_NE(RunTool(c.arguments, log, c.environment), 0) << c.arguments;
        const std::string text = ReadText(log);
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        // Our own message is a single line (the GL library may warn above it).
        const size_t ours = text.find("talus-frame:");
        ASSERT_NE(ours, std::string::npos) << text;
        EXPECT_EQ(text.find('\n', ours), text.size() - 1) << text;
    }
}

}  // namespace
