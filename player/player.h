// Module player: loading, validation, rendering and the control calls. MxmRender
// runs on the sound thread; the control calls on the main thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "player/state.h"

// Records state as the player's one instance, clears it and loads the module in
// place (the sample data is delta-decoded there). The module must stay writable
// and alive while the player runs. 1 when loaded, 0 when the magic is wrong.
uint32_t MxmLoad(uint8_t* module, PlayerState* state);

// Checks everything the player follows in a module from outside, before MxmLoad
// sees it. message is one line naming the field and its value, empty when valid.
struct MxmCheck {
    bool valid;
    char message[160];
};
MxmCheck MxmValidate(const uint8_t* module, size_t size);

// Sound thread: writes frames stereo frames (left, right) of signed 32-bit mix
// values to out, advancing the song while it plays; zeros while stopped.
void MxmRender(uint32_t frames, int32_t* out);

void MxmStart(uint32_t order);
void MxmStop();
// The song position: order index in the high byte, row in the low byte.
uint16_t MxmGetPosition();
// 64 stands for 1; values above 127 are held at 127.
void MxmSetMasterVolume(uint8_t volume);
// Parameter of the last sync effect (S, W, EF).
uint8_t MxmGetSync();
