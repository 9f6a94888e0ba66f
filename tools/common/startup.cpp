// The demo's start-up GL state for headless frames, and the schedule's lighting per scene.
#include "app/schedule.h"
#include "app/shell.h"
#include "scenes/scenes.h"
#include "tools/common/offscreen.h"

void FrameStartUp()
{
    AppInitGL(WINDOW_WIDTH, WINDOW_HEIGHT);
    AppResize(WINDOW_WIDTH, WINDOW_HEIGHT);
    MeshComputeNormals();
}

bool FrameScheduledLighting(int scene)
{
    for (const SceneScheduleRow& row : SCENE_SCHEDULE)
        if (row.scene == scene) return row.lighting;
    return false;
}
