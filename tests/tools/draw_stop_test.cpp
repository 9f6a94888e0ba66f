// talus-frame's long runs and talus-render's captures end at once on SIGINT,
// SIGTERM, SIGHUP and SIGQUIT, with exit code 128 plus the signal's number and
// one line, and leave nothing behind, hidden temporaries included: also while
// the capture waits on an encoder that has stopped reading, whose process
// ends with it, and while it writes PNG frames, which it takes back. Under a
// file size limit a write fails in one line, with nothing left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/tools/hostile_case.h"

namespace {

// The GL comes up and draws its first frames well within this; a signal
// before that is seen at the first frame all the same.
constexpr auto DRAWING = std::chrono::milliseconds(1500);

class FrameStop : public testing::TestWithParam<int> {};
class RenderStop : public testing::TestWithParam<int> {};

// A million frames: hours under the software rasteriser.
TEST_P(FrameStop, EndsALongRunAtOnceAndLeavesNothing)
{
    const int signal = GetParam();
    const std::string dir = ScratchDir("frame");
    ProcessOptions options;
    PinSoftwareGl(options);
    Process frame({TALUS_FRAME_PATH, "--scene", "2", "--frames", "1000000", "--out", dir + "/x.png"}, options);
    ASSERT_TRUE(frame.Started());
    // Its temporary shows before the GL is opened.
    ASSERT_TRUE(WaitUntil(60, [&] { return !ListTree(dir).empty(); })) << frame.Stderr();
    std::this_thread::sleep_for(DRAWING);

    ExpectStopsCleanly(frame, signal, 3.0, "talus-frame: interrupted", dir);
}

// The encoder takes nothing: after the first frame fills its pipe the capture
// waits to write the second, and the signal must end that wait.
TEST_P(RenderStop, EndsACaptureBlockedOnTheEncoderAndLeavesNothing)
{
    const int signal = GetParam();
    // The fake encoder lives apart from the outputs and says when it starts.
    const std::string tools = ScratchDir("encoder");
    const std::string dir = ScratchDir("render");
    std::filesystem::create_directories(tools + "/bin");
    WriteText(tools + "/bin/ffmpeg", "#!/bin/sh\necho $$ > " + tools + "/started\nexec sleep 1000\n");
    chmod((tools + "/bin/ffmpeg").c_str(), 0755);
    ProcessOptions options;
    PinSoftwareGl(options);
    const char* path = std::getenv("PATH");
    options.environment.push_back("PATH=" + tools + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin"));
    Process render({TALUS_RENDER_PATH, dir + "/o.mp4", "--to", "60", "--pcm", dir + "/o.pcm", "--log", dir + "/o.log"},
                   options);
    ASSERT_TRUE(render.Started());
    ASSERT_TRUE(WaitUntil(60, [&] { return std::filesystem::exists(tools + "/started"); })) << render.Stderr();
    std::this_thread::sleep_for(DRAWING);
    ASSERT_FALSE(ListTree(dir).empty());

    ExpectStopsCleanly(render, signal, 3.0, "talus-render: interrupted; the partial output was removed", dir);
    // The encoder, in a process group of its own that no terminal signal
    // reaches, was ended too: not left running as an orphan.
    const pid_t encoder = static_cast<pid_t>(std::strtol(ReadText(tools + "/started").c_str(), nullptr, 10));
    ASSERT_GT(encoder, 0);
    EXPECT_TRUE(WaitUntil(2, [&] { return kill(encoder, 0) != 0 && errno == ESRCH; })) << "the encoder still runs";
    kill(encoder, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Each, FrameStop, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT), SignalName);
INSTANTIATE_TEST_SUITE_P(Each, RenderStop, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT), SignalName);

// PNG frames are taken back, every one written so far, with the folders made
// for them: a closed terminal, here, once frames are there.
TEST(RenderPngStop, TakesBackTheFramesWritten)
{
    const std::string dir = ScratchDir("render_png");
    ProcessOptions options;
    PinSoftwareGl(options);
    Process render({TALUS_RENDER_PATH, "--png-dir", dir + "/a/frames", "--to", "60"}, options);
    ASSERT_TRUE(render.Started());
    ASSERT_TRUE(WaitUntil(60, [&] { return ListTree(dir).size() >= 5; })) << render.Stderr();

    double took = 0;
    const ProcessResult r = StopWith(render, SIGHUP, took);
    EXPECT_LT(took, 3.0);
    EXPECT_EQ(r.exitCode, 128 + SIGHUP);
    const std::vector<std::string> lines = Lines(r.stderrText);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "talus-render: interrupted; the partial output was removed");
    EXPECT_EQ(ListTree(dir), std::vector<std::string>{});
}

// Under a file size limit (RLIMIT_FSIZE, SIGXFSZ at its default) each
// output's write fails: one line naming it, exit 1, nothing left. The video
// is ffmpeg's write; its PCM (20 KB) fits, its MP4 does not.
struct SizeLimitCase {
    const char* name;
    const char* tool;
    const char* arguments;  // '@' the scratch folder
    uint64_t bytes;         // the limit
    const char* line;       // '@' the scratch folder
};

// clang-format off
const SizeLimitCase SIZE_LIMITS[] = {
    { "RenderPcm",      TALUS_RENDER_PATH, "--log @/o.log --pcm @/o.pcm --to 1", 65536, "talus-render: cannot write @/o.pcm: File too large" },
    { "RenderLog",      TALUS_RENDER_PATH, "--log @/o.log --to 60",              16384, "talus-render: cannot write @/o.log: File too large" },
    { "RenderVideo",    TALUS_RENDER_PATH, "@/o.mp4 --to 0.1",                   65536, "talus-render: cannot write @/o.mp4: File too large" },
    { "RenderPngFrame", TALUS_RENDER_PATH, "--png-dir @/frames --to 0.1",        16384, "talus-render: cannot write @/frames/frame00000.png: File too large" },
    { "Frame",          TALUS_FRAME_PATH,  "--scene 2 --frames 1 --out @/x.png", 16384, "talus-frame: cannot write @/x.png: File too large" },
};
// clang-format on

class DrawToolSizeLimit : public testing::TestWithParam<SizeLimitCase> {};

TEST_P(DrawToolSizeLimit, FailsTheWriteInOneLineAndLeavesNothing)
{
    const SizeLimitCase& c = GetParam();
    const std::string dir = ScratchDir(c.name);
    ProcessOptions options;
    PinSoftwareGl(options);
    options.fileSizeLimit = c.bytes;
    std::vector<std::string> argv = {c.tool};
    for (const std::string& a : Arguments(c.arguments, dir)) argv.push_back(a);
    const ProcessResult r = RunProcess(argv, options);
    EXPECT_EQ(r.exitCode, 1) << r.stderrText;
    std::vector<std::string> said;
    for (const std::string& line : Lines(r.stderrText))
        if (line.rfind("talus-render: frame ", 0) != 0) said.push_back(line);
    EXPECT_EQ(said, std::vector<std::string>{InDir(c.line, dir)});
    EXPECT_EQ(ListTree(dir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Each, DrawToolSizeLimit, testing::ValuesIn(SIZE_LIMITS),
                         [](const testing::TestParamInfo<SizeLimitCase>& info) { return std::string(info.param.name); });

}  // namespace
