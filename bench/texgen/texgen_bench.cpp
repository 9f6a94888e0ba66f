// Times the texture build: all ten recipes, each recipe alone, and the heavier operators.
#include <benchmark/benchmark.h>

#include <cstring>

#include "texgen/canvas.h"
#include "texgen/operators.h"
#include "texgen/texgen.h"

namespace {

// The whole CPU build as the demo runs it at start-up; the goal is under 20 ms.
void BM_BuildCanvases(benchmark::State& state)
{
    for (auto _ : state) {
        TexBuildCanvases();
        benchmark::DoNotOptimize(g_textureCanvases[9]->bytes[0]);
    }
}
BENCHMARK(BM_BuildCanvases)->Unit(benchmark::kMillisecond);

void (*const RECIPES[TEXTURE_COUNT])() = {
    TexRecipe0, TexRecipe1, TexRecipe2, TexRecipe3, TexRecipe4,
    TexRecipe5, TexRecipe6, TexRecipe7, TexRecipe8, TexRecipe9,
};

void BM_Recipe(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Recipe 3 draws in the mode recipe 2 leaves behind.
        g_writeMode = '=';
        RECIPES[k]();
        benchmark::DoNotOptimize(g_textureCanvases[k]->bytes[0]);
    }
}
BENCHMARK(BM_Recipe)->DenseRange(0, TEXTURE_COUNT - 1)->Unit(benchmark::kMicrosecond);

void BM_Operator(benchmark::State& state)
{
    TextureCanvas* canvas = TexNewCanvas();
    g_writeMode = '=';
    TexPlasma(canvas, 64, 64, 32, 32, 0, 0, 1.5f, 0.5f, 7.1f);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: TexPlasma(canvas, 64, 64, 32, 32, 0, 0, 1.5f, 0.5f, 7.1f); break;
        case 1: TexTwirl(canvas, 128, 128, 128, 2.0f); break;
        case 2: TexWaveRows(canvas, 10, 20, 10); break;
        case 3: TexWaveColumns(canvas, 10, 20, 10); break;
        case 4: TexBlur(canvas, 1); break;
        case 5: TexEmboss(canvas, 1, 1, 10.0f); break;
        case 6: TexRadialLight(canvas, 128, 128, 80, 4.445f, 0.145f, 1.445f); break;
        }
        benchmark::DoNotOptimize(canvas->bytes[0]);
    }
    TexFreeCanvas(canvas);
}
// 0 plasma, 1 twirl, 2 rows, 3 columns, 4 one blur pass, 5 emboss, 6 radial light
BENCHMARK(BM_Operator)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

}  // namespace
