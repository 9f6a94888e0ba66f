// Short captures: a module file's audio is mxmplay's render of the same span
// and its frames follow that song's positions, up to the song's end where
// mxmplay ends it too; progress is reported in place on a terminal and by
// tenths otherwise.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/render/tool_run.h"

TEST(RenderCapture, AModuleFileGivesMxmplaysAudio)
{
    const std::string dir = ScratchDir("module");
    WriteBytes(dir + "/song.mxm", ShortSongModule());
    const uint32_t end = 125;  // 2 s
    const ToolResult r = RunRender(Quote(dir + "/c.mp4") + " --module " + Quote(dir + "/song.mxm") + " --to 2 --pcm " +
                                   Quote(dir + "/c.pcm") + " --log " + Quote(dir + "/c.log"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const ToolResult m = RunCommand("\"" MXMPLAY_PATH "\" " + Quote(dir + "/song.mxm") + " --wav " +
                                    Quote(dir + "/m.wav") + " --frames " + std::to_string(uint64_t(end) * 3528 / 5));
    ASSERT_EQ(m.exitCode, 0) << m.stderrText;
    const std::vector<uint8_t> wav = ReadBytes(dir + "/m.wav");
    ASSERT_GT(wav.size(), 44u);
    const std::vector<uint8_t> pcm = ReadBytes(dir + "/c.pcm");
    EXPECT_EQ(pcm.size(), AudioBytes(0, end));
    EXPECT_TRUE(pcm == std::vector<uint8_t>(wav.begin() + 44, wav.end())) << "the PCM differs from mxmplay's";

    // The frames follow this song's own positions.
    std::vector<uint8_t> module = ShortSongModule();
    const std::vector<uint16_t> positions = SongPositions(module.data(), end);
    const std::vector<LogLine> log = ReadLog(dir + "/c.log");
    ASSERT_EQ(log.size(), end);
    for (uint32_t k = 0; k < end; ++k) {
        EXPECT_EQ(log[k].order, positions[k] >> 8u) << "frame " << k;
        EXPECT_EQ(log[k].row, positions[k] & 0xFFu) << "frame " << k;
    }
}

// The song of 2 orders ends after 7.68 s, long before order 37: the capture
// ends there with a line that says so, its audio the whole of mxmplay's. The
// frames are stepped without pixels.
TEST(RenderCapture, AModuleFileEndsWhereMxmplayEndsIt)
{
    const std::string dir = ScratchDir("song_end");
    WriteBytes(dir + "/song.mxm", ShortSongModule());
    const ToolResult r = RunRender("--module " + Quote(dir + "/song.mxm") + " --pcm " + Quote(dir + "/c.pcm") +
                                   " --log " + Quote(dir + "/c.log"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::vector<std::string> lines = Lines(r.stderrText);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "talus-render: the song ends at 0:07.680, before order 37 where the demo ends; "
                         "the capture ends there"),
              1)
        << r.stderrText;
    EXPECT_EQ(ReadLog(dir + "/c.log").size(), 480u);

    const ToolResult m =
        RunCommand("\"" MXMPLAY_PATH "\" " + Quote(dir + "/song.mxm") + " --wav " + Quote(dir + "/m.wav"));
    ASSERT_EQ(m.exitCode, 0) << m.stderrText;
    const std::vector<uint8_t> wav = ReadBytes(dir + "/m.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_TRUE(ReadBytes(dir + "/c.pcm") == std::vector<uint8_t>(wav.begin() + 44, wav.end()))
        << "the PCM differs from mxmplay's whole song";
}

TEST(RenderCapture, ProgressIsALinePerTenthOrOneLineInPlace)
{
    const std::string dir = ScratchDir("progress");
    // 30 frames, each run into a folder of its own: a folder that holds
    // frames is refused.
    const auto arguments = [&](const char* folder) { return "--png-dir " + Quote(dir + "/" + folder) + " --to 0.48"; };

    const std::vector<std::string> lines = Lines(RunRender(arguments("png")).stderrText);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].rfind("talus-render: frame 3 of 30 ( 10%), song 0:00.032, ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[9].rfind("talus-render: frame 30 of 30 (100%), song 0:00.464, ", 0), 0u) << lines[9];
    EXPECT_NE(lines[9].find(" frames/s, 0:00 left"), std::string::npos) << lines[9];

    // On a terminal the line is rewritten in place and ended once.
    const ToolResult tty =
        RunCommand("script -qec '\"" TALUS_RENDER_PATH "\" " + arguments("tty") + "' /dev/null");
    ASSERT_EQ(tty.exitCode, 0) << tty.stdoutText;
    const std::string& text = tty.stdoutText;
    EXPECT_NE(text.find("\rtalus-render: frame 30 of 30 (100%)"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}
