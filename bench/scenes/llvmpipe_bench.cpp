// Per-frame time of each scene drawn by Mesa's llvmpipe at 640x480, the GL
// finished before the clock stops; one offscreen context for the whole run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/schedule.h"
#include "app/shell.h"
#include "glapi.h"
#include "scenes/scenes.h"
#include "tools/common/offscreen.h"

namespace {

// Opened on first use and kept: the texture build takes seconds.
bool ContextReady(std::string& error)
{
    static bool tried = false, ready = false;
    static std::string failure;
    if (!tried) {
        tried = true;
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        ready = FrameOpenContext(FrameSize{}, failure);
        if (ready) AppStartUpWithoutWindow();
    }
    error = failure;
    return ready;
}

void SceneFrame(benchmark::State& state, int scene)
{
    std::string error;
    if (!ContextReady(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (AppScheduledLighting(scene))
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    for (auto _ : state) {
        SCENE_DRAW[scene]();
        glFinish();
        FrameSwap();
    }
}

BENCHMARK_CAPTURE(SceneFrame, scene1, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, scene2, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, scene3, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, scene4, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, scene5, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, scene6, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, scene7, 7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, scene8, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, scene9, 9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, scene10, 10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SceneFrame, scene11, 11)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
