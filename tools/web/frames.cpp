// The page's test frames: ?scene=N&frames=F[,F...], compared with talus-frame's.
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

// Frames that are only stepped draw nothing: an empty scissor box keeps every
// clear and every triangle off the canvas, while the layer and WebGL still
// take every call. The layer itself never sets the scissor, so this cannot
// clash with the state it tracks.
EM_JS(void, WebFramesDrawPixels, (int on), {
    if (on) {
        GLctx.disable(GLctx.SCISSOR_TEST);
    } else {
        GLctx.enable(GLctx.SCISSOR_TEST);
        GLctx.scissor(0, 0, 0, 0);
    }
});

// The canvas's pixels after `frame` frames, as WebGL reads them (RGBA, the
// bottom row first), kept for the test under the frame count.
EM_JS(void, WebFramesKeep, (int frame), {
    var width = GLctx.drawingBufferWidth, height = GLctx.drawingBufferHeight;
    var pixels = new Uint8Array(width * height * 4);
    GLctx.readPixels(0, 0, width, height, GLctx.RGBA, GLctx.UNSIGNED_BYTE, pixels);
    window.talusFrames = window.talusFrames || {};
    window.talusFrames[frame] = { width: width, height: height, pixels: pixels };
});

}  // namespace

int WebDrawTestFrames(int scene, const int* counts, int countCount)
{
    if (scene < 1 || scene > 11 || countCount < 1) {
        WebFramesDone(0, "test frames need ?scene=1..11&frames=F or F,F,... (each 1 or more, rising)", 0.0);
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
    const int last = counts[countCount - 1];
    const double start = emscripten_get_now();
    int next = 0;
    for (int f = 1; f <= last; ++f) {
        // Every frame clears first and no scene reads the canvas, so frames
        // before a kept one need no pixels: under a software rasteriser
        // drawing them all took minutes.
        const bool kept = f == counts[next];
        WebFramesDrawPixels(kept ? 1 : 0);
        SCENE_DRAW[scene]();
        WebGlFlush();
        if (kept) {
            WebFramesKeep(f);
            ++next;
        }
    }
    WebFramesDone(1, "", (emscripten_get_now() - start) / last);
    return 0;
}
