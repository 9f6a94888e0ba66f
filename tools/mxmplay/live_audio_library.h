// The audio library's calls that live playback makes, found when playback
// starts: a WAV render never loads the library, nor the forty behind it.
#pragma once
#include <SDL.h>

#include <string>

struct MxmplayAudioLibrary {
    decltype(&SDL_SetHint) setHint;
    decltype(&SDL_Init) init;
    decltype(&SDL_Quit) quit;
    decltype(&SDL_GetError) getError;
    decltype(&SDL_OpenAudioDevice) openAudioDevice;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice;
    decltype(&SDL_Delay) delay;
};

// Loads the library and fills every call, or false with the reason in `error`.
// The library stays loaded until the process ends.
bool MxmplayLoadAudioLibrary(MxmplayAudioLibrary& sdl, std::string& error);
