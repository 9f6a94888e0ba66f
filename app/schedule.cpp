// The song-to-scene schedule and the reset keys.
#include "app/schedule.h"

#include "app/shell.h"
#include "glapi.h"
#include "scenes/scenes.h"

// clang-format off
const SceneScheduleRow SCENE_SCHEDULE[13] = {
    //first last  scene  lighting
    {  0,    2,    2,    false },  // title: the lattice approaches
    {  3,    4,    7,    true  },  // the lit mesh
    {  5,    6,    8,    true  },
    {  7,   10,    4,    false },  // inside the cube grid
    { 11,   13,    9,    false },  // mesh inside the grid
    { 14,   17,    9,    true  },
    { 18,   18,    3,    false },  // the lattice again, with the cube cluster
    { 19,   19,    1,    false },  // letterbox band
    { 20,   21,    8,    false },
    { 22,   25,    6,    true  },
    { 26,   29,   10,    false },
    { 30,   33,    5,    false },  // the grid from outside
    { 34,   36,   11,    false },  // closing logo
};
// clang-format on

void (*const SCENE_DRAW[12])() = {
    nullptr,     SceneDraw1, SceneDraw2, SceneDraw3, SceneDraw4,  SceneDraw5,
    SceneDraw6,  SceneDraw7, SceneDraw8, SceneDraw9, SceneDraw10, SceneDraw11,
};

AppScheduleResult AppApplySchedule(uint32_t order)
{
    if (order == ORDER_END) return APP_SCHEDULE_END;
    for (const SceneScheduleRow& row : SCENE_SCHEDULE) {
        if (order >= row.firstOrder && order <= row.lastOrder) {
            if (row.lighting)
                glEnable(GL_LIGHTING);
            else
                glDisable(GL_LIGHTING);
            g_scene = row.scene;
            break;
        }
    }
    return APP_SCHEDULE_CONTINUE;
}

bool AppScheduledLighting(int scene)
{
    for (const SceneScheduleRow& row : SCENE_SCHEDULE)
        if (row.scene == scene) return row.lighting;
    return false;
}

namespace {

struct ResetKey {
    uint8_t key;
    int32_t countdown;  // -1: the countdown is left alone
};

// clang-format off
constexpr ResetKey RESET_KEYS[] = {
    { '2', 50 },
    { '3', 70 },
    { '4',  3 },
    { '5', -1 },
    { '6',  3 },
};
// clang-format on

}  // namespace

void AppApplyResetKeys()
{
    for (const ResetKey& r : RESET_KEYS) {
        if (g_keys[r.key] == 0) continue;
        if (r.countdown >= 0) g_countdown = r.countdown;
        g_angleX = 0.0f;
        g_angleY = 0.0f;
        g_angleZ = 0.0f;
    }
}
