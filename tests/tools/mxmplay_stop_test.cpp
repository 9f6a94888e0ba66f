// mxmplay's live playback and its WAV render end at once on SIGINT, SIGTERM,
// SIGHUP (a closed terminal) and SIGQUIT, with exit code 128 plus the
// signal's number and one line, and leave nothing behind; without any sound device its one line is all it says; and only live
// playback loads the audio library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/tools/hostile_case.h"

namespace {

class MxmplayStop : public testing::TestWithParam<int> {};

// Through SDL's dummy driver, which takes the audio in real time like a card.
TEST_P(MxmplayStop, EndsLivePlaybackAtOnce)
{
    const int signal = GetParam();
    const std::string dir = ScratchDir("live");
    ProcessOptions options;
    options.workDir = dir;
    options.environment = {"SDL_AUDIODRIVER=dummy"};
    Process mxmplay({MXMPLAY_PATH}, options);
    ASSERT_TRUE(mxmplay.Started());
    // Playing once the status line shows the song's time going on.
    ASSERT_TRUE(WaitUntil(60, [&] { return mxmplay.Stdout().find("0:00.3") != std::string::npos; }))
        << mxmplay.Stdout() << mxmplay.Stderr();

    const ProcessResult r = ExpectStopsCleanly(mxmplay, signal, 2.0, "mxmplay: interrupted", dir);
    // The status line was ended, not left half-drawn.
    ASSERT_FALSE(r.stdoutText.empty());
    EXPECT_EQ(r.stdoutText.back(), '\n');
}

// An hour of the song, stopped once part of it is on disk.
TEST_P(MxmplayStop, EndsAWavRenderAtOnceAndRemovesIt)
{
    const int signal = GetParam();
    const std::string dir = ScratchDir("wav");
    Process mxmplay({MXMPLAY_PATH, "--wav", dir + "/o.wav", "--frames", "158760000"});
    ASSERT_TRUE(mxmplay.Started());
    // Once its file shows, whatever its name, the render is under way.
    ASSERT_TRUE(WaitUntil(60, [&] { return !ListTree(dir).empty(); })) << mxmplay.Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const ProcessResult r =
        ExpectStopsCleanly(mxmplay, signal, 2.0, "mxmplay: interrupted; the partial output was removed", dir);
    EXPECT_EQ(r.stdoutText, "");
}

// A write that waits on a full pipe nobody reads ends on the signal too.
TEST(MxmplayStopWaiting, ForAFullPipeEndsWithTheSignal)
{
    const std::string dir = ScratchDir("full-pipe");
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
    const int reader = open((dir + "/pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Process mxmplay({MXMPLAY_PATH, "--wav", dir + "/pipe"});
    ASSERT_TRUE(WaitUntil(60, [&] { return ToolSleeps(mxmplay.Pid(), "mxmplay"); })) << mxmplay.Stderr();
    double took = 0;
    const ProcessResult r = StopWith(mxmplay, SIGTERM, took);
    close(reader);
    EXPECT_EQ(r.exitCode, 128 + SIGTERM);
    EXPECT_EQ(r.stderrText, "mxmplay: interrupted\n");
}

INSTANTIATE_TEST_SUITE_P(Each, MxmplayStop, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT), SignalName);

// Live playback with its standard files closed or its status line's reader
// gone plays on: closed files are /dev/null, and a closed pipe ends the status
// line, not the playback (exit 0 at the end of 0.3 s of song).
TEST(MxmplayLive, PlaysOnWithoutItsStandardFilesOrTheirReader)
{
    ProcessOptions options;
    options.environment = {"SDL_AUDIODRIVER=dummy"};
    const std::string play = std::string(MXMPLAY_PATH) + " --frames 13230";
    Process closed({"/bin/sh", "-c", "exec " + play + " >&- 2>&-"}, options);
    ASSERT_TRUE(closed.Started());
    // Before the exec, the fork's fd 1 is still this test's.
    const std::string fd1 = "/proc/" + std::to_string(closed.Pid()) + "/fd/1";
    std::string target;
    EXPECT_TRUE(WaitUntil(10, [&] {
        char link[64] = {};
        target = readlink(fd1.c_str(), link, sizeof link - 1) > 0 ? link : "";
        return target == "/dev/null";
    })) << "fd 1 is " << target;
    EXPECT_EQ(closed.Wait(30).exitCode, 0);

    const ProcessResult r = RunProcess({"/bin/bash", "-c", "set -o pipefail; " + play + " | head -c 10 >/dev/null"}, options);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
}

// No card, no sound server: every backend SDL tries fails, and each would
// write its own complaints (ALSA alone eight lines); mxmplay says one line.
TEST(MxmplayAudio, WithoutAnyDeviceItsOwnLineIsAllItSays)
{
    const std::string dir = ScratchDir("nosound");
    WriteText(dir + "/asound.conf", "");
    ProcessOptions options;
    options.workDir = dir;
    options.environment = {
        "SDL_AUDIODRIVER",                     // SDL tries every backend in turn
        "ALSA_CONFIG_PATH=" + dir + "/asound.conf",  // ALSA knows no card, not even "default"
        "PULSE_SERVER=unix:" + dir + "/no-pulse",
        "PIPEWIRE_REMOTE=" + dir + "/no-pipewire",
        "JACK_DEFAULT_SERVER=talus-no-jack",
        "JACK_NO_START_SERVER=1",
        "XDG_RUNTIME_DIR=" + dir,
    };
    const ProcessResult r = RunProcess({MXMPLAY_PATH, "--frames", "4410"}, options);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<std::string> lines = Lines(r.stderrText);
    ASSERT_EQ(lines.size(), 1u) << r.stderrText;
    EXPECT_TRUE(lines[0].rfind("mxmplay: cannot open the audio device: ", 0) == 0 ||
                lines[0].rfind("mxmplay: no audio: ", 0) == 0)
        << lines[0];
    EXPECT_EQ(r.stdoutText, "");
}

// The audio library and the libraries behind it are loaded by live playback
// alone: a WAV render starts without them. The dynamic linker names every
// file it loads; the live run shows that it names this one when it is loaded.
TEST(MxmplayAudio, OnlyLivePlaybackLoadsTheAudioLibrary)
{
    const std::string dir = ScratchDir("loads");
    ProcessOptions options;
    options.environment = {"LD_DEBUG=files", "SDL_AUDIODRIVER=dummy"};
    const ProcessResult wav = RunProcess({MXMPLAY_PATH, "--wav", dir + "/o.wav", "--frames", "1"}, options);
    EXPECT_EQ(wav.exitCode, 0) << wav.stderrText;
    EXPECT_EQ(wav.stderrText.find("libSDL2"), std::string::npos) << wav.stderrText;
    const ProcessResult live = RunProcess({MXMPLAY_PATH, "--frames", "441"}, options);
    EXPECT_EQ(live.exitCode, 0) << live.stderrText;
    EXPECT_NE(live.stderrText.find("libSDL2"), std::string::npos) << live.stderrText;
}

}  // namespace
