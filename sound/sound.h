// Sound output: opened once by the shell after the window exists, closed at shutdown.
#pragma once
#include <cstdint>

#include "winapi.h"

// Loads the module into the player and starts the sound thread. All bits set
// when the thread runs (with or without a device); 0 when device set-up failed.
uint32_t SndOpen(HWND window, uint8_t* module);
// Stops and joins the sound thread, then releases the sound objects.
void SndClose();
