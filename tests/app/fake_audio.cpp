// Test doubles: the player and the sound output as the shell sees them, with a
// song position the test sets.
#include "data/embedded.h"
#include "headless.h"
#include "player/player.h"
#include "sound/sound.h"
#include "tests/app/fakes.h"

uint8_t g_fakeModule[4];
uint8_t* const g_embeddedModule = g_fakeModule;

uint32_t SndOpen(HWND, uint8_t* module)
{
    HeadlessNote("SndOpen");
    ++g_fake.openCalls;
    return module == g_fakeModule ? 0xFFFFFFFFu : 0;
}

void SndClose()
{
    HeadlessNote("SndClose");
    ++g_fake.closeCalls;
}

void MxmStart(uint32_t order)
{
    HeadlessNote("MxmStart");
    ++g_fake.startCalls;
    g_fake.startOrder = order;
}

void MxmStop()
{
    HeadlessNote("MxmStop");
    ++g_fake.stopCalls;
}

uint16_t MxmGetPosition() { return g_fake.position; }
