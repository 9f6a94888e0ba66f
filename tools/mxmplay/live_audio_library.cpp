// Loading the audio library at run time for live playback.
#include "tools/mxmplay/live_audio_library.h"

#include <dlfcn.h>

// The name the library has had for the whole of its version 2, searched for as
// the dynamic linker searches for a library a program names: only the places
// the system and the user's own environment give, never the current folder.
static const char AUDIO_LIBRARY[] = "libSDL2-2.0.so.0";

template <typename Fn>
static bool MxmplayFind(void* library, const char* name, Fn& fn, std::string& error)
{
    void* found = dlsym(library, name);
    if (found == nullptr) {
        error = std::string(AUDIO_LIBRARY) + " has no " + name;
        return false;
    }
    fn = reinterpret_cast<Fn>(found);
    return true;
}

bool MxmplayLoadAudioLibrary(MxmplayAudioLibrary& sdl, std::string& error)
{
    void* library = dlopen(AUDIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : std::string("cannot load ") + AUDIO_LIBRARY;
        return false;
    }
    return MxmplayFind(library, "SDL_SetHint", sdl.setHint, error) && MxmplayFind(library, "SDL_Init", sdl.init, error) &&
           MxmplayFind(library, "SDL_Quit", sdl.quit, error) &&
           MxmplayFind(library, "SDL_GetError", sdl.getError, error) &&
           MxmplayFind(library, "SDL_OpenAudioDevice", sdl.openAudioDevice, error) &&
           MxmplayFind(library, "SDL_PauseAudioDevice", sdl.pauseAudioDevice, error) &&
           MxmplayFind(library, "SDL_CloseAudioDevice", sdl.closeAudioDevice, error) &&
           MxmplayFind(library, "SDL_Delay", sdl.delay, error);
}
