// The fixed schedule from song order to scene and lighting, and the reset keys.
// Main thread only; also used by tools that replay the demo offline.
#pragma once
#include <cstdint>

constexpr uint32_t ORDER_END = 37;  // reaching this order ends the demo

struct SceneScheduleRow {
    uint8_t firstOrder;
    uint8_t lastOrder;
    int32_t scene;
    bool lighting;
};

extern const SceneScheduleRow SCENE_SCHEDULE[13];

enum AppScheduleResult { APP_SCHEDULE_CONTINUE, APP_SCHEDULE_END };

// Applies the schedule row of an order: GL_LIGHTING and g_scene for orders
// 0..36, APP_SCHEDULE_END for ORDER_END, nothing for orders above it.
AppScheduleResult AppApplySchedule(uint32_t order);

// GL_LIGHTING as the schedule sets it for the first order that shows `scene`.
bool AppScheduledLighting(int scene);

// The frame function of each scene number; entry 0 is unused.
extern void (*const SCENE_DRAW[12])();

// Applies the reset keys held in g_keys to the shared scene state.
void AppApplyResetKeys();
