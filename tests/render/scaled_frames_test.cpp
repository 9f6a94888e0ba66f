// Every scene drawn at 1440x1080 is the 640x480 picture, only sharper: the big
// frame averaged down over 2.25x2.25 pixel boxes comes out close to the small
// one. Prints each scene's mean difference per channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/render/tool_run.h"
#include "tools/common/offscreen.h"

namespace {

struct ScaledCase {
    int scene;
    int frames;
    double limit;  // of the mean difference in each channel, in steps of 255
};

// The limits are the worst channel measured under llvmpipe times 1.5, plus
// 0.5. With the viewports left at 640x480 on the big drawable the worst
// channel gave 12 to 205, and 1.4 on the logo on black: every case fails.
// clang-format off
const ScaledCase CASES[] = {
    //  scene frames limit
    {  1, 30,  5.0 },  // band, backdrop, spots and cluster: 2.96 measured
    {  2, 60,  1.7 },  // past the title's arrival: 0.79
    {  3, 60,  3.6 },  // past the cluster's entry: 2.06
    {  4, 20,  6.0 },  // the grid scenes cost the most a frame: 3.64
    {  5, 40, 14.4 },  // grid, wires and panels: 9.22, the thin wires
    {  6, 20,  2.0 },  //  0.96
    {  7, 40,  6.6 },  // the lit mesh: 4.01
    {  8, 40,  7.5 },  //  4.61
    {  9, 20, 13.4 },  // white lines and glyphs added onto yellow: 8.55
    { 10, 20,  4.9 },  //  2.88
    { 11, 10,  0.8 },  // logo on black: 0.20
};
// clang-format on

FrameImage SceneFrame(const std::string& dir, const ScaledCase& c, const std::string& size)
{
    const std::string out = dir + "/scene" + std::to_string(c.scene) + "_" + size + ".png";
    const ToolResult r = RunCommand("\"" TALUS_FRAME_PATH "\" --scene " + std::to_string(c.scene) + " --frames " +
                                    std::to_string(c.frames) + " --size " + size + " --out " + Quote(out));
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    FrameImage image;
    std::string error;
    EXPECT_TRUE(FrameReadPng(out, image, error)) << error;
    return image;
}

// Each target pixel is the mean of the source area it covers, partly covered
// source pixels weighed by their share, one axis after the other.
struct Tap {
    int source;
    double weight;
};

std::vector<std::vector<Tap>> Taps(int from, int to)
{
    const double step = double(from) / double(to);
    std::vector<std::vector<Tap>> taps(to);
    for (int t = 0; t < to; ++t) {
        const double begin = t * step, end = (t + 1) * step;
        for (int s = int(begin); s < from && s < end; ++s) {
            const double covered = std::min(end, s + 1.0) - std::max(begin, double(s));
            if (covered > 0) taps[t].push_back({s, covered / step});
        }
    }
    return taps;
}

// RGB as doubles, `width` x `height`.
std::vector<double> AreaAverage(const FrameImage& image, int width, int height)
{
    const std::vector<std::vector<Tap>> across = Taps(image.width, width), down = Taps(image.height, height);
    std::vector<double> rows(size_t(width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < width; ++x)
            for (const Tap& tap : across[x])
                for (int c = 0; c < 3; ++c)
                    rows[(size_t(y) * width + x) * 3 + c] +=
                        tap.weight * image.rgb[(size_t(y) * image.width + tap.source) * 3 + c];
    std::vector<double> out(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (const Tap& tap : down[y])
            for (size_t i = 0; i < size_t(width) * 3; ++i)
                out[size_t(y) * width * 3 + i] += tap.weight * rows[size_t(tap.source) * width * 3 + i];
    return out;
}

class RenderSizeScene : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(RenderSizeScene, AveragedDownIsTheDemosPicture)
{
    const ScaledCase& c = GetParam();
    const int scene = c.scene;
    const std::string dir = ScratchDir("scaled_scene" + std::to_string(scene));
    const FrameImage small = SceneFrame(dir, c, "640x480");
    const FrameImage big = SceneFrame(dir, c, "1440x1080");
    ASSERT_EQ(small.width, 640);
    ASSERT_EQ(small.height, 480);
    ASSERT_EQ(big.width, 1440);
    ASSERT_EQ(big.height, 1080);

    const std::vector<double> averaged = AreaAverage(big, small.width, small.height);
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i < averaged.size(); ++i) sum[i % 3] += std::abs(averaged[i] - small.rgb[i]);
    const double pixels = double(small.width) * small.height;
    const double mean[3] = {sum[0] / pixels, sum[1] / pixels, sum[2] / pixels};
    std::printf("scene %d: mean difference per channel R %.2f G %.2f B %.2f\n", scene, mean[0], mean[1], mean[2]);
    for (int k = 0; k < 3; ++k) EXPECT_LT(mean[k], c.limit) << "channel " << "RGB"[k];
}

INSTANTIATE_TEST_SUITE_P(Scenes, RenderSizeScene, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ScaledCase>& info) {
                             return "scene" + std::to_string(info.param.scene);
                         });

}  // namespace
