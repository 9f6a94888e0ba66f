// The page's test frames: ?scene=N&frames=F, compared with talus-frame's.
#include <emscripten.h>

#include "app/schedule.h"
#include "app/shell.h"
#include "glapi.h"
#include "tools/web/web_page.h"
#include "gl/webgl.h"
#include "web_backend.h"

namespace {

EM_JS(void, WebFramesDone, (int ok, const char* message), {
    if (!ok) console.error(UTF8ToString(message));
    window.talusDone = true;
});

}  // namespace

int WebDrawTestFrames(int scene, int frames)
{
    if (scene < 1 || scene > 11 || frames < 1) {
        WebFramesDone(0, "test frames need ?scene=1..11&frames=1 or more");
        return 1;
    }
    if (!WebMakeCanvasContext()) {
        WebFramesDone(0, "no WebGL context");
        return 1;
    }
    AppStartUpWithoutWindow();
    if (AppScheduledLighting(scene))
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    for (int f = 1; f <= frames; ++f) SCENE_DRAW[scene]();
    WebGlFlush();
    WebFramesDone(1, "");
    return 0;
}
