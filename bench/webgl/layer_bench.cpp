// CPU time per frame of each scene drawn through the WebGL layer with WebGL's calls doing nothing: the scenes' own code (scenes_cpu_bench) plus ours, the part the browser's frame budget must fit.
#include <benchmark/benchmark.h>

#include "app/schedule.h"
#include "app/shell.h"
#include "bench/webgl/es2_stand_in.h"
#include "glapi.h"
#include "platform/web/gl/webgl.h"

namespace {

void SceneFrame(benchmark::State& state, int scene)
{
    if (!WebGlStart()) {
        state.SkipWithError(WebGlStartLog());
        return;
    }
    AppStartUpWithoutWindow();
    if (AppScheduledLighting(scene))
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    const uint64_t callsBefore = g_standInCalls;
    for (auto _ : state) {
        SCENE_DRAW[scene]();
        WebGlFlush();
    }
    state.counters["webgl_calls"] =
        benchmark::Counter(double(g_standInCalls - callsBefore), benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(SceneFrame, scene1, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene2, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene3, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene4, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene5, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene6, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene7, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene8, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene9, 9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene10, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene11, 11)->Unit(benchmark::kMicrosecond);

}  // namespace
