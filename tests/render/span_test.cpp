// Captures of a few seconds around the first change of scene: the same span
// twice gives the same file, frames and audio, and the schedule switches to
// the lit mesh on the first frame of order 3.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/render/tool_run.h"
#include "tools/common/offscreen.h"

namespace {

FrameImage ReadFrame(const std::string& path)
{
    FrameImage image;
    std::string error;
    EXPECT_TRUE(FrameReadPng(path, image, error)) << error;
    return image;
}

// A talus-frame render of one scene after `frames` frames from the start.
FrameImage SceneFrame(const std::string& dir, int scene, uint32_t frames)
{
    const std::string out = dir + "/scene" + std::to_string(scene) + ".png";
    const ToolResult r = RunCommand("\"" TALUS_FRAME_PATH "\" --scene " + std::to_string(scene) + " --frames " +
                                    std::to_string(frames) + " --out " + Quote(out));
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    return ReadFrame(out);
}

double ChangedShare(const FrameImage& a, const FrameImage& b)
{
    size_t changed = 0;
    for (size_t p = 0; p + 2 < a.rgb.size() && p + 2 < b.rgb.size(); p += 3)
        if (a.rgb[p] != b.rgb[p] || a.rgb[p + 1] != b.rgb[p + 1] || a.rgb[p + 2] != b.rgb[p + 2]) ++changed;
    return double(changed) / double(a.rgb.size() / 3);
}

std::string PngName(uint32_t frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame%05u.png", frame);
    return name;
}

}  // namespace

TEST(RenderSpan, TheSameSpanTwiceGivesTheSameFramesAndAudio)
{
    // Three seconds around the first change of scene.
    const uint32_t boundary = FirstFrameOfOrder(EmbeddedPositions(), 3);
    const uint32_t first = boundary - 94, end = boundary + 94;
    const std::string span = " --from " + FrameSeconds(first) + " --to " + FrameSeconds(end);
    std::string files[2];
    for (const char* name : {"a", "b"}) {
        const std::string dir = ScratchDir(std::string("twice_") + name);
        const ToolResult r = RunRender(Quote(dir + "/c.mp4") + span + " --pcm " + Quote(dir + "/c.pcm") + " --log " +
                                       Quote(dir + "/c.log"));
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"c.log", "c.mp4", "c.pcm"}));
        files[name[0] - 'a'] = dir;
    }
    const std::string a = files[0], b = files[1];

    EXPECT_EQ(ReadBytes(a + "/c.mp4"), ReadBytes(b + "/c.mp4"));
    const std::string video = FrameMd5(a + "/c.mp4", "v:0");
    const std::vector<std::string> videoLines = Lines(video);
    EXPECT_EQ(std::count_if(videoLines.begin(), videoLines.end(), [](const std::string& l) { return l[0] != '#'; }),
              end - first);
    EXPECT_EQ(video, FrameMd5(b + "/c.mp4", "v:0"));
    EXPECT_EQ(FrameMd5(a + "/c.mp4", "a:0"), FrameMd5(b + "/c.mp4", "a:0"));
    EXPECT_EQ(ReadBytes(a + "/c.pcm"), ReadBytes(b + "/c.pcm"));
    EXPECT_EQ(ReadText(a + "/c.log"), ReadText(b + "/c.log"));

    // Exactly the span: its frames at 62.5 a second, and its audio to the sample.
    EXPECT_EQ(Probe(a + "/c.mp4", "v:0", "codec_name,width,height,pix_fmt,r_frame_rate,nb_frames"),
              "h264\n640\n480\nyuv420p\n125/2\n" + std::to_string(end - first));
    EXPECT_EQ(Probe(a + "/c.mp4", "a:0", "codec_name,sample_rate,channels"), "aac\n44100\n2");
    EXPECT_EQ(ReadBytes(a + "/c.pcm").size(), AudioBytes(first, end));
    const double videoSeconds = std::stod(Probe(a + "/c.mp4", "v:0", "duration"));
    const double audioSeconds = std::stod(Probe(a + "/c.mp4", "a:0", "duration"));
    EXPECT_DOUBLE_EQ(videoSeconds, (end - first) * 0.016);
    EXPECT_NEAR(audioSeconds, videoSeconds, 0.001);
    const std::vector<LogLine> log = ReadLog(a + "/c.log");
    ASSERT_EQ(log.size(), end - first);
    EXPECT_EQ(log.front().frame, first);
    EXPECT_EQ(log.back().frame, end - 1);
}

TEST(RenderSpan, TheFirstFrameOfOrderThreeShowsTheLitMesh)
{
    const uint32_t boundary = FirstFrameOfOrder(EmbeddedPositions(), 3);
    const std::string dir = ScratchDir("boundary");
    const ToolResult r = RunRender("--png-dir " + Quote(dir + "/png") + " --from " + FrameSeconds(boundary - 1) +
                                   " --to " + FrameSeconds(boundary + 2) + " --log " + Quote(dir + "/c.log"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::vector<LogLine> log = ReadLog(dir + "/c.log");
    ASSERT_EQ(log.size(), 3u);
    // frame, order, scene, lighting
    EXPECT_EQ(log[0].frame, boundary - 1);
    EXPECT_EQ(log[0].order, 2u);
    EXPECT_EQ(log[0].scene, 2);
    EXPECT_EQ(log[0].lighting, 0);
    EXPECT_EQ(log[1].frame, boundary);
    EXPECT_EQ(log[1].order, 3u);
    EXPECT_EQ(log[1].row, 0u);
    EXPECT_EQ(log[1].scene, 7);
    EXPECT_EQ(log[1].lighting, 1);
    EXPECT_EQ(log[2].scene, 7);

    const FrameImage before = ReadFrame(dir + "/png" + PngName(boundary - 1));
    const FrameImage at = ReadFrame(dir + "/png" + PngName(boundary));
    const FrameImage after = ReadFrame(dir + "/png" + PngName(boundary + 1));
    EXPECT_GT(ChangedShare(before, at), 0.5);
    // Every frame so far was scene 2, so talus-frame's scene 2 after as many
    // frames is the same picture.
    EXPECT_EQ(ChangedShare(before, SceneFrame(dir, 2, boundary)), 0.0);
    // The first scene-7 frame lights the backdrops with GL's initial normal,
    // the later ones with the mesh's last: from the second on, scene 7 drawn
    // from the start shows the same picture.
    EXPECT_EQ(ChangedShare(after, SceneFrame(dir, 7, boundary + 2)), 0.0);
}
