// The shell's globals, shared by the demo's window and main loop and by the
// tools that replay the demo offline.
#include "app/shell.h"

int32_t g_keys[256] = {};
int32_t g_frameDue = 1;
// The title scene, shown until the schedule first runs.
int32_t g_scene = 2;
