// WinMain: start-up, the main loop that follows the song, and shutdown.
#include "app/app.h"
#include "app/schedule.h"
#include "data/embedded.h"
#include "player/player.h"
#include "scenes/scenes.h"
#include "sound/sound.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    HWND window = AppOpenWindow(instance);
    if (window == nullptr) return 1;  // no window is a failure, as a quit is
    MeshComputeNormals();
    ShowCursor(FALSE);
    SndOpen(window, g_embeddedModule);  // the demo runs with or without sound
    MxmStart(0);

    MSG msg;
    for (;;) {
        // One message per pass; the loop never blocks while none is waiting.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!GetMessageA(&msg, nullptr, 0, 0)) return 1;  // quit: no shutdown steps
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        uint32_t order = MxmGetPosition() >> 8;
        if (AppApplySchedule(order) == APP_SCHEDULE_END) break;
        if (g_frameDue != 0) {
            SCENE_DRAW[g_scene]();
            SwapBuffers(g_hdc);
        }
        g_frameDue = 0;
        if (g_keys[VK_ESCAPE] != 0) break;
        AppApplyResetKeys();
    }

    MxmStop();
    SndClose();
    ShowCursor(TRUE);
    SendMessageA(window, WM_CLOSE, 0, 0);
    return 0;
}
