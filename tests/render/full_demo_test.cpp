// The whole demo captured once: a frame for every 16 ms step until order 37
// begins, each drawn with the schedule's scene and lighting, the audio exactly
// mxmplay's render of that span, and captures that start later show the very
// frames of the whole run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "app/schedule.h"
#include "tests/render/tool_run.h"

namespace {

const SceneScheduleRow& ScheduleRow(uint32_t order)
{
    for (const SceneScheduleRow& row : SCENE_SCHEDULE)
        if (order >= row.firstOrder && order <= row.lastOrder) return row;
    ADD_FAILURE() << "order " << order << " has no schedule row";
    return SCENE_SCHEDULE[0];
}

bool SameLine(const LogLine& a, const LogLine& b)
{
    return a.frame == b.frame && a.order == b.order && a.row == b.row && a.scene == b.scene &&
           a.lighting == b.lighting && a.hash == b.hash;
}

}  // namespace

TEST(RenderFullDemo, CapturesEveryStepUntilTheEndOrder)
{
    // The count comes from the player: the song rendered in 16 ms steps.
    const std::vector<uint16_t>& positions = EmbeddedPositions();
    const uint32_t frames = static_cast<uint32_t>(positions.size());
    ASSERT_GT(frames, 0u);
    const std::string dir = ScratchDir("full");
    const std::string video = dir + "/demo.mp4";

    const auto start = std::chrono::steady_clock::now();
    const ToolResult r =
        RunRender(Quote(video) + " --pcm " + Quote(dir + "/demo.pcm") + " --log " + Quote(dir + "/demo.log"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::printf("captured %u frames in %.1f s: %.1f frames/s\n", frames, seconds, frames / seconds);
    RecordProperty("frames_per_second", std::to_string(frames / seconds));

    EXPECT_EQ(Probe(video, "v:0", "r_frame_rate,nb_frames"), "125/2\n" + std::to_string(frames));
    const double videoSeconds = std::stod(Probe(video, "v:0", "duration"));
    EXPECT_DOUBLE_EQ(videoSeconds, frames * 0.016);
    // The audio runs to the last frame's end: nothing is cut at the end.
    EXPECT_NEAR(std::stod(Probe(video, "a:0", "duration")), videoSeconds, 0.001);

    // Each frame read the position the player gives it, and drew the scene
    // and lighting the schedule has for its order.
    const std::vector<LogLine> log = ReadLog(dir + "/demo.log");
    ASSERT_EQ(log.size(), frames);
    for (uint32_t k = 0; k < frames; ++k) {
        const LogLine& l = log[k];
        const SceneScheduleRow& row = ScheduleRow(l.order);
        if (l.frame != k || l.order != positions[k] >> 8u || l.row != (positions[k] & 0xFFu) || l.scene != row.scene ||
            l.lighting != (row.lighting ? 1 : 0)) {
            ADD_FAILURE() << "frame " << k << ": logged frame " << l.frame << " order " << l.order << " row "
                          << l.row << " scene " << l.scene << " lighting " << l.lighting;
            break;
        }
    }
    EXPECT_EQ(log.back().order, ORDER_END - 1);

    // The audio handed to the encoder is mxmplay's render of the same span.
    const uint64_t audioFrames = uint64_t(frames) * 3528 / 5;
    const ToolResult m = RunCommand("\"" MXMPLAY_PATH "\" --wav " + Quote(dir + "/m.wav") + " --frames " +
                                    std::to_string(audioFrames));
    ASSERT_EQ(m.exitCode, 0) << m.stderrText;
    const std::vector<uint8_t> wav = ReadBytes(dir + "/m.wav");
    const std::vector<uint8_t> pcm = ReadBytes(dir + "/demo.pcm");
    EXPECT_EQ(pcm.size(), audioFrames * 4);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_TRUE(pcm == std::vector<uint8_t>(wav.begin() + 44, wav.end())) << "the PCM differs from mxmplay's";

    // Captures that start later reach the same scene state as the whole run:
    // the opening of a lit scene, scene 3's reset, scene 6 lit with the mesh's
    // last normal, and the closing logo.
    for (const uint32_t order : {3u, 18u, 22u, 34u}) {
        const uint32_t first = FirstFrameOfOrder(positions, order);
        const std::string part = ScratchDir("part");
        const ToolResult p = RunRender("--png-dir " + Quote(part + "/png") + " --from " + FrameSeconds(first) +
                                       " --to " + FrameSeconds(first + 3) + " --log " + Quote(part + "/c.log"));
        ASSERT_EQ(p.exitCode, 0) << p.stderrText;
        const std::vector<LogLine> partLog = ReadLog(part + "/c.log");
        ASSERT_EQ(partLog.size(), 3u);
        for (const LogLine& l : partLog)
            EXPECT_TRUE(SameLine(l, log[l.frame])) << "order " << order << ", frame " << l.frame;
    }
}
