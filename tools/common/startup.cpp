// The demo's start-up GL state for headless frames, and the schedule's lighting per scene.
#include "app/app.h"
#include "app/schedule.h"
#include "glapi.h"
#include "scenes/scenes.h"
#include "tools/common/offscreen.h"

// The shell globals the schedule code touches; no window or main loop runs here.
int32_t g_scene = 2;
int32_t g_keys[256] = {};

void FrameStartUp()
{
    AppInitGL(FRAME_WIDTH, FRAME_HEIGHT);
    AppResize(FRAME_WIDTH, FRAME_HEIGHT);
    MeshComputeNormals();
}

bool FrameScheduledLighting(int scene)
{
    for (const SceneScheduleRow& row : SCENE_SCHEDULE)
        if (row.scene == scene) return row.lighting;
    return false;
}
