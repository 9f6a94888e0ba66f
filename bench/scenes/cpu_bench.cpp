// Per-frame CPU time of each scene's own code, under the recording GL with
// recording off, so what is timed is the scenes and not a GL.
#include <benchmark/benchmark.h>

#include "recgl.h"
#include "scenes/scenes.h"
#include "texgen/texgen.h"

namespace {

void SceneFrame(benchmark::State& state, void (*draw)())
{
    MeshComputeNormals();
    RecGlReset();
    RecGlSetRecording(false);
    for (int k = 0; k < TEXTURE_COUNT; ++k) g_textureIds[k] = k + 1;
    for (auto _ : state) draw();
    RecGlSetRecording(true);
}

BENCHMARK_CAPTURE(SceneFrame, scene1, SceneDraw1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene2, SceneDraw2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene3, SceneDraw3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene4, SceneDraw4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene5, SceneDraw5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene6, SceneDraw6)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene7, SceneDraw7)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene8, SceneDraw8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene9, SceneDraw9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene10, SceneDraw10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneFrame, scene11, SceneDraw11)->Unit(benchmark::kMicrosecond);

}  // namespace
