// talus-render refuses what it cannot do with one line and a non-zero exit,
// and a failed or interrupted capture leaves no file behind, partial or not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/render/tool_run.h"

extern char** environ;

namespace {

// Replaces every '@' with the scratch folder.
std::string InDir(std::string text, const std::string& dir)
{
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size()))
        text.replace(at, 1, dir);
    return text;
}

void ExpectOneLine(const ToolResult& r, const std::string& message)
{
    const std::vector<std::string> lines = Lines(r.stderrText);
    ASSERT_EQ(lines.size(), 1u) << r.stderrText;
    EXPECT_EQ(lines[0].rfind("talus-render: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(message), std::string::npos) << lines[0];
}

struct RefusalCase {
    const char* arguments;  // '@' stands for the scratch folder
    const char* environment;
    int exitCode;
    const char* message;
};

// clang-format off
const RefusalCase REFUSALS[] = {
    // The command line.
    { "",                                     "", 2, "no output given; usage: talus-render OUT.mp4" },
    { "@/o.mp4 --speed 2",                    "", 2, "unknown option --speed" },
    { "@/o.mp4 --from 1,5",                   "", 2, "--from '1,5' is not a time" },
    { "@/o.mp4 --to -3",                      "", 2, "--to '-3' is not a time" },
    { "@/o.mp4 --to",                         "", 2, "--to needs a value" },
    { "@/o.mp4 --from 5 --to 3",              "", 2, "holds no frame" },
    { "@/o.mp4 --from 1.001 --to 1.002",      "", 2, "holds no frame" },  // both round up to frame 63
    { "@/o.mp4 --png-dir @/frames",           "", 2, "either OUT.mp4 or --png-dir" },
    { "@/o.mp4 @/p.mp4",                      "", 2, "more than one output" },
    // Outputs that cannot be written, found before any work.
    { "@/missing/o.mp4 --to 1",               "", 1, "cannot write @/missing/o.mp4: No such file or directory" },
    { "@ --to 1",                             "", 1, "cannot write @: it is a folder" },
    { "@/o.mp4 --to 1 --pcm @/missing/o.pcm", "", 1, "cannot write @/missing/o.pcm" },
    { "@/o.mp4 --to 1 --log @/missing/o.log", "", 1, "cannot write @/missing/o.log" },
    { "@/o.mp4 --to 1",                       "PATH=@/empty", 1, "ffmpeg is not on PATH" },
    // The song.
    { "@/o.mp4 --module @/none.mxm",          "", 1, "cannot read @/none.mxm" },
    { "@/o.mp4 --module @/bad.mxm --to 1",    "", 1, "@/bad.mxm: " },  // the validator's line
    { "@/o.mp4 --module @/short.mxm --from 8", "", 1, "--from 0:08.000 is not before the end of the song at 0:07.680" },
    { "@/o.mp4 --from 3600",                  "", 1, "--from 60:00.000 is not before the end of the demo" },
};
// clang-format on

}  // namespace

TEST(RenderErrors, RefusalsAreOneLineAndLeaveNothingBehind)
{
    for (const RefusalCase& c : REFUSALS) {
        const std::string dir = ScratchDir("refusal");
        std::filesystem::create_directories(dir + "/empty");
        WriteBytes(dir + "/short.mxm", ShortSongModule());
        WriteBytes(dir + "/bad.mxm", {'M', 'X', 'M', 0, 1, 2, 3});
        const std::vector<std::string> before = ListDir(dir);
        SCOPED_TRACE(c.arguments);
        const ToolResult r = RunRender(InDir(c.arguments, dir), InDir(c.environment, dir));
        EXPECT_EQ(r.exitCode, c.exitCode);
        ExpectOneLine(r, InDir(c.message, dir));
        EXPECT_EQ(ListDir(dir), before);
    }
}

TEST(RenderErrors, AFailingEncoderIsNamedWithItsLastLine)
{
    const std::string dir = ScratchDir("encoder");
    std::filesystem::create_directories(dir + "/bin");
    const std::string fake = dir + "/bin/ffmpeg";
    const std::string script = "#!/bin/sh\necho 'an earlier line' >&2\necho 'the encoder refuses' >&2\nexit 3\n";
    WriteBytes(fake, std::vector<uint8_t>(script.begin(), script.end()));
    chmod(fake.c_str(), 0755);
    const ToolResult r = RunRender(dir + "/o.mp4 --to 0.5 --pcm " + dir + "/o.pcm", "PATH=" + dir + "/bin:$PATH");
    EXPECT_EQ(r.exitCode, 1);
    ExpectOneLine(r, "ffmpeg failed (exit status 3): the encoder refuses");
    EXPECT_EQ(ListDir(dir), std::vector<std::string>{"bin"});
}

TEST(RenderErrors, ASignalStopsTheCaptureAndRemovesItsFiles)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const std::string dir = ScratchDir("signal");
        const std::string out = dir + "/o.mp4", err = dir + "/../signal_stderr.txt";
        PinRenderer();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = {TALUS_RENDER_PATH, out, "--pcm", dir + "/o.pcm", "--log", dir + "/o.log"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        // Once the encoder has written part of the video, the capture is well under way.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool encoding = false;
        while (!encoding && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (const std::string& name : ListDir(dir)) {
                std::error_code ec;
                if (name.ends_with(".mp4") && std::filesystem::file_size(dir + "/" + name, ec) > 0) encoding = true;
            }
        }
        EXPECT_TRUE(encoding);
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        const std::vector<std::string> lines = Lines(ReadText(err));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "talus-render: interrupted; the partial output was removed");
        // The encoder was stopped too: nothing reappears after a while.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(ListDir(dir), std::vector<std::string>{});
    }
}
