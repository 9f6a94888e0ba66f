// talus-frame's long runs and talus-render's captures end at once on SIGINT
// and SIGTERM, with exit code 128 plus the signal's number and one line, and
// leave nothing behind, hidden temporaries included: also while the capture
// waits on an encoder that has stopped reading.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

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
    WriteText(tools + "/bin/ffmpeg", "#!/bin/sh\n: > " + tools + "/started\nexec sleep 1000\n");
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
}

INSTANTIATE_TEST_SUITE_P(Each, FrameStop, testing::Values(SIGINT, SIGTERM), SignalName);
INSTANTIATE_TEST_SUITE_P(Each, RenderStop, testing::Values(SIGINT, SIGTERM), SignalName);

}  // namespace
