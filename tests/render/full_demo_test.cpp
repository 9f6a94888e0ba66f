// The whole demo: a frame for every 16 ms step until order 37 begins, each
// with the schedule's scene and lighting, the audio exactly mxmplay's render
// of that span, the video and its audio encoded to the demo's last frame, and
// captures that start later show the frames of a capture drawn before them.
//
// The whole run is stepped without pixels (talus-render --log alone): the
// schedule and the audio need the position and scene of each frame, not its
// picture, and drawing all 9,000 frames under the software rasteriser took
// minutes. Pixels are drawn where they are compared.
#include <gtest/gtest.h>

#include <algorithm>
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

// Everything but the picture's hash.
bool SameStep(const LogLine& a, const LogLine& b)
{
    return a.frame == b.frame && a.order == b.order && a.row == b.row && a.scene == b.scene &&
           a.lighting == b.lighting;
}

// One second of frames: enough to hold a lit scene's first frames, a scene's
// reset and the mesh's last normal, the states the later starts must reach.
constexpr uint32_t DRAWN_BEFORE = 62;

class RenderFullDemo : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::vector<uint16_t>& positions = EmbeddedPositions();
        dir_ = new std::string(ScratchDir("full"));
        const ToolResult r = RunRender("--log " + Quote(*dir_ + "/demo.log") + " --pcm " + Quote(*dir_ + "/demo.pcm"));
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        log_ = new std::vector<LogLine>(ReadLog(*dir_ + "/demo.log"));
        ASSERT_EQ(log_->size(), positions.size());
    }
    static void TearDownTestSuite()
    {
        delete log_;
        delete dir_;
    }

    static std::string* dir_;
    static std::vector<LogLine>* log_;
};

std::string* RenderFullDemo::dir_ = nullptr;
std::vector<LogLine>* RenderFullDemo::log_ = nullptr;

}  // namespace

// Each frame read the position the player gives it, and drew the scene and
// lighting the schedule has for its order; the audio is mxmplay's render.
TEST_F(RenderFullDemo, EveryStepFollowsTheScheduleAndTheAudioIsMxmplays)
{
    const std::vector<uint16_t>& positions = EmbeddedPositions();
    const uint32_t frames = static_cast<uint32_t>(positions.size());
    ASSERT_EQ(log_->size(), frames);
    for (uint32_t k = 0; k < frames; ++k) {
        const LogLine& l = (*log_)[k];
        const SceneScheduleRow& row = ScheduleRow(l.order);
        if (l.frame != k || l.order != positions[k] >> 8u || l.row != (positions[k] & 0xFFu) || l.scene != row.scene ||
            l.lighting != (row.lighting ? 1 : 0) || l.hash != "-") {
            ADD_FAILURE() << "frame " << k << ": logged frame " << l.frame << " order " << l.order << " row " << l.row
                          << " scene " << l.scene << " lighting " << l.lighting << " hash " << l.hash;
            break;
        }
    }
    EXPECT_EQ(log_->back().order, ORDER_END - 1);

    const uint64_t audioFrames = uint64_t(frames) * 3528 / 5;
    const ToolResult m = RunCommand("\"" MXMPLAY_PATH "\" --wav " + Quote(*dir_ + "/m.wav") + " --frames " +
                                    std::to_string(audioFrames));
    ASSERT_EQ(m.exitCode, 0) << m.stderrText;
    const std::vector<uint8_t> wav = ReadBytes(*dir_ + "/m.wav");
    const std::vector<uint8_t> pcm = ReadBytes(*dir_ + "/demo.pcm");
    EXPECT_EQ(pcm.size(), audioFrames * 4);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_TRUE(pcm == std::vector<uint8_t>(wav.begin() + 44, wav.end())) << "the PCM differs from mxmplay's";
}

// The encode to the demo's end: the frames at 62.5 a second, and the audio to
// the last frame's end, nothing cut; both are the whole run's. The encoder is
// fed the same way in any span (RenderSpan checks one mid-song), so the last
// second shows what the whole video would.
TEST_F(RenderFullDemo, TheVideoRunsToTheLastFrameWithAllItsAudio)
{
    const uint32_t end = static_cast<uint32_t>(log_->size());
    const uint32_t first = end - 62;
    const std::string dir = ScratchDir("close");
    const std::string video = dir + "/close.mp4";
    const ToolResult r = RunRender(Quote(video) + " --from " + FrameSeconds(first) + " --pcm " +
                                   Quote(dir + "/close.pcm") + " --log " + Quote(dir + "/close.log"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    EXPECT_EQ(Probe(video, "v:0", "r_frame_rate,nb_frames"), "125/2\n" + std::to_string(end - first));
    const double videoSeconds = std::stod(Probe(video, "v:0", "duration"));
    EXPECT_DOUBLE_EQ(videoSeconds, (end - first) * 0.016);
    EXPECT_NEAR(std::stod(Probe(video, "a:0", "duration")), videoSeconds, 0.001);

    const std::vector<uint8_t> whole = ReadBytes(*dir_ + "/demo.pcm");
    const std::vector<uint8_t> pcm = ReadBytes(dir + "/close.pcm");
    ASSERT_EQ(pcm.size(), AudioBytes(first, end));
    ASSERT_EQ(whole.size(), AudioBytes(0, end));
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), whole.end() - static_cast<std::ptrdiff_t>(pcm.size())))
        << "the last second's PCM differs from the whole run's";
    const std::vector<LogLine> log = ReadLog(dir + "/close.log");
    ASSERT_EQ(log.size(), end - first);
    for (const LogLine& l : log) EXPECT_TRUE(SameStep(l, (*log_)[l.frame])) << "frame " << l.frame;
}

// Captures that start later reach the scene state of frames drawn before
// them: the opening of a lit scene, scene 3's reset, scene 6 lit with the
// mesh's last normal, and the closing logo. The frames before a capture's
// start are stepped with the rasteriser off. Every frame clears first and no
// scene reads the picture back, so what those frames would have drawn can
// reach a later frame only through the GL state they leave, which the second
// of pixels drawn before the compared frames carries.
TEST_F(RenderFullDemo, LaterStartsShowTheFramesOfAnEarlierStart)
{
    const std::vector<uint16_t>& positions = EmbeddedPositions();
    for (const uint32_t order : {3u, 18u, 22u, 34u}) {
        const uint32_t first = FirstFrameOfOrder(positions, order);
        std::vector<LogLine> logs[2];
        for (const uint32_t from : {first, first - DRAWN_BEFORE}) {
            const std::string part = ScratchDir("part");
            const ToolResult p = RunRender("--png-dir " + Quote(part + "/png") + " --from " + FrameSeconds(from) +
                                           " --to " + FrameSeconds(first + 3) + " --log " + Quote(part + "/c.log"));
            ASSERT_EQ(p.exitCode, 0) << p.stderrText;
            const std::vector<LogLine> log = ReadLog(part + "/c.log");
            ASSERT_EQ(log.size(), first + 3 - from);
            logs[from == first ? 0 : 1].assign(log.end() - 3, log.end());
        }
        for (int i = 0; i < 3; ++i) {
            const LogLine &later = logs[0][i], &earlier = logs[1][i];
            EXPECT_TRUE(SameStep(later, (*log_)[later.frame])) << "order " << order << ", frame " << later.frame;
            EXPECT_TRUE(SameStep(later, earlier) && later.hash == earlier.hash)
                << "order " << order << ", frame " << later.frame << ": hash " << later.hash << ", drawn from "
                << first - DRAWN_BEFORE << ": " << earlier.hash;
        }
    }
}
