// WebGL stood in for by calls that do nothing, so the benchmark times our layer and the scenes, not a driver; only the answers the layer checks are given.
#include <type_traits>

#include "bench/webgl/es2_stand_in.h"

#include "platform/web/gl/es2.h"

uint64_t g_standInCalls = 0;

namespace {

// A nonzero name or handle for calls with a result.
template <class Result>
Result Nothing()
{
    if constexpr (!std::is_void_v<Result>) return Result(1);
}

#define WEBGL_STAND_IN(result, name, params, args) \
    result(*g_##name) params = [](auto...) -> result { return Nothing<result>(); };
WEBGL_ES2_CALLS(WEBGL_STAND_IN)
#undef WEBGL_STAND_IN

// Shaders compile and link, and names are distinct, as with a driver: equal
// texture names would let the layer skip binds and keep batches whole.
void Names(GLsizei n, GLuint* names)
{
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i) names[i] = next++;
}
struct Answers {
    Answers()
    {
        g_GetShaderiv = [](GLuint, GLenum, GLint* value) { *value = 1; };
        g_GetProgramiv = [](GLuint, GLenum, GLint* value) { *value = 1; };
        g_GenTextures = Names;
        g_GenBuffers = Names;
    }
} g_answers;

}  // namespace

extern "C" {
#define WEBGL_FORWARD(result, name, params, args) \
    result emscripten_gl##name params               \
    {                                               \
        ++g_standInCalls;                           \
        return g_##name args;                       \
    }
WEBGL_ES2_CALLS(WEBGL_FORWARD)
#undef WEBGL_FORWARD
}
