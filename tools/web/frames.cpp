// The page's test frames: ?scene=N&frames=F, compared with talus-frame's.
#include <emscripten.h>

#include "app/schedule.h"
#include "app/shell.h"
#include "glapi.h"
#include "tools/web/web_page.h"
#include "gl/webgl.h"
#include "web_backend.h"

namespace {

EM_JS(void, WebFramesDone, (int ok, const char* message, double msPerFrame), {
    if (!ok) console.error(UTF8ToString(message));
    window.talusFrameMs = msPerFrame;
    window.talusDone = true;
});

}  // namespace

int WebDrawTestFrames(int scene, int frames)
{
    if (scene < 1 || scene > 11 || frames < 1) {
        WebFramesDone(0, "test frames need ?scene=1..11&frames=1 or more", 0.0);
        return 1;
    }
    if (!WebMakeCanvasContext()) {
        WebFramesDone(0, "no WebGL context", 0.0);
        return 1;
    }
    AppStartUpWithoutWindow();
    if (AppScheduledLighting(scene))
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    // The time the page's own thread spends per frame: the scene, our GL layer
    // and the WebGL calls; the rasteriser works in the browser's GPU process.
    const double start = emscripten_get_now();
    for (int f = 1; f <= frames; ++f) {
        SCENE_DRAW[scene]();
        WebGlFlush();
    }
    WebFramesDone(1, "", (emscripten_get_now() - start) / frames);
    return 0;
}
