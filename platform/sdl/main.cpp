// The Linux entry point: checks that a display exists, then runs WinMain.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sdl_backend.h"

namespace {

// Drivers SDL falls back to when it finds no display; they show nothing.
bool IsInvisibleDriver(const char* driver)
{
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                                 std::strcmp(driver, "evdev") == 0);
}

const char* const NO_DISPLAY = "talus-mire: no display available (set DISPLAY or WAYLAND_DISPLAY to run the demo)";

}  // namespace

int main(int argc, char** argv)
{
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    // Checked before SDL looks, so that its drivers' own complaints stay unsaid.
    if (requested == nullptr && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::fprintf(stderr, "%s\n", NO_DISPLAY);
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "talus-mire: no display available (%s)\n", SDL_GetError());
        return 1;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsInvisibleDriver(driver) && (requested == nullptr || std::strcmp(requested, driver) != 0)) {
        std::fprintf(stderr, "%s\n", NO_DISPLAY);
        SDL_Quit();
        return 1;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    static int instance;  // any non-null value serves as the instance handle
    int result = WinMain(reinterpret_cast<HINSTANCE>(&instance), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    SDL_Quit();
    return result;
}
