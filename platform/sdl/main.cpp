// The Linux entry point: checks that a display exists, then runs WinMain.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sched_priority.h"
#include "sdl_backend.h"

namespace {

// Drivers SDL falls back to when it finds no display; they show nothing.
bool IsInvisibleDriver(const char* driver)
{
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                                 std::strcmp(driver, "evdev") == 0);
}

const char* const NO_DISPLAY = "talus-mire: no display available (set DISPLAY or WAYLAND_DISPLAY to run the demo)";

// A display that was named but did not open is named back, so that a wrong
// or stale DISPLAY is not mistaken for a missing one.
void ReportNoDisplay(const char* x11, const char* wayland)
{
    if (x11 != nullptr && wayland != nullptr)
        std::fprintf(stderr, "talus-mire: cannot open display %s or %s\n", x11, wayland);
    else if (x11 != nullptr || wayland != nullptr)
        std::fprintf(stderr, "talus-mire: cannot open display %s\n", x11 != nullptr ? x11 : wayland);
    else
        std::fprintf(stderr, "%s\n", NO_DISPLAY);
}

// A display variable's value, or null when it is unset or empty: "DISPLAY="
// names no display, and SDL finds none there either.
const char* DisplayNamed(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Where the compositor's socket should be: a relative name lives in the
// session's runtime folder.
bool WaylandSocketExists(const char* name)
{
    std::string path = name;
    if (name[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || runtime[0] == '\0') return false;
        path = std::string(runtime) + '/' + name;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = DisplayNamed("DISPLAY");
    const char* wayland = DisplayNamed("WAYLAND_DISPLAY");
    // Checked before SDL looks, so that its drivers' own complaints stay unsaid.
    if (requested == nullptr) {
        if (x11 == nullptr && wayland == nullptr) {
            ReportNoDisplay(nullptr, nullptr);
            return 1;
        }
        // The Wayland client library prints its own error line when it finds
        // no socket, even for a compositor nobody named; without one, SDL
        // looks at X alone.
        if (wayland == nullptr || !WaylandSocketExists(wayland)) {
            if (x11 == nullptr) {
                ReportNoDisplay(nullptr, wayland);
                return 1;
            }
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        if (requested != nullptr)
            std::fprintf(stderr, "talus-mire: no display available (%s)\n", SDL_GetError());
        else
            ReportNoDisplay(x11, wayland);
        return 1;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsInvisibleDriver(driver) && (requested == nullptr || std::strcmp(requested, driver) != 0)) {
        ReportNoDisplay(requested == nullptr ? x11 : nullptr, requested == nullptr ? wayland : nullptr);
        SDL_Quit();
        return 1;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    PlatApplyThreadPriorities(true);  // the sound thread's HIGHEST keeps it ahead of the ring under load
    static int instance;  // any non-null value serves as the instance handle
    int result = WinMain(reinterpret_cast<HINSTANCE>(&instance), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    SDL_Quit();
    return result;
}
