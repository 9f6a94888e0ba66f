// What the benchmark learns from the stand-in WebGL: how many calls the layer made, each of which costs a crossing into the browser's GL.
#pragma once
#include <cstdint>

// Every emscripten_gl* call so far.
extern uint64_t g_standInCalls;
