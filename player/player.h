// Module player: the control interface the main loop uses. Called on the main
// thread; the song itself advances on the sound thread inside MxmRender.
#pragma once
#include <cstdint>

void MxmStart(uint32_t order);
void MxmStop();
// The song position: order index in the high byte, row in the low byte.
uint16_t MxmGetPosition();
