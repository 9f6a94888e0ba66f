// The sound thread: every 25 ms it renders the frames the ring has played since
// the last cycle and writes them behind the play cursor.
#include "sound/sound.h"

namespace {

// Reads the play cursor and locks the span up to it, restoring a lost ring
// as often as SND_RESTORE_TRIES allows. Returns the span's length in bytes.
uint32_t LockPlayedSpan()
{
    IDirectSoundBuffer* ring = g_sound.secondaryBuffer;
    for (int tries = 0; tries <= SND_RESTORE_TRIES; ++tries) {
        if (ring->GetCurrentPosition(&g_sound.playCursor, nullptr) == DSERR_BUFFERLOST) {
            ring->Restore();
            continue;
        }
        uint32_t newPos = g_sound.playCursor & ~(SND_BLOCK_BYTES - 1);
        int32_t span = static_cast<int32_t>(newPos) - static_cast<int32_t>(g_sound.writePos);
        if (span < 0) span += SND_RING_BYTES;
        uint32_t bytes = static_cast<uint32_t>(span);
        uint32_t writePos = g_sound.writePos;
        // The span is given up even when the lock fails: it is never rendered late.
        g_sound.writePos = newPos;
        if (bytes == 0) return 0;
        HRESULT r = ring->Lock(writePos, bytes, &g_sound.lockPtr1, &g_sound.lockLen1, &g_sound.lockPtr2,
                               &g_sound.lockLen2, 0);
        if (r == DSERR_BUFFERLOST) {
            g_sound.lockPtr1 = nullptr;
            g_sound.lockPtr2 = nullptr;
            ring->Restore();
            continue;
        }
        if (r != DS_OK) {
            g_sound.lockPtr1 = nullptr;
            g_sound.lockPtr2 = nullptr;
        }
        return bytes;
    }
    return 0;
}

}  // namespace

void SndFillCycle()
{
    g_sound.lockPtr1 = nullptr;
    g_sound.lockPtr2 = nullptr;
    uint32_t bytes = SND_IDLE_BYTES;
    if (g_soundReady == 1) bytes = LockPlayedSpan();

    MxmRender(bytes / 4, g_sound.mixBuffer);

    if (g_soundReady != 1) return;
    if (g_sound.lockPtr1 != nullptr) SndConvert(g_sound.mixBuffer, g_sound.lockPtr1, g_sound.lockLen1);
    if (g_sound.lockPtr2 != nullptr)
        SndConvert(g_sound.mixBuffer + g_sound.lockLen1 / 2, g_sound.lockPtr2, g_sound.lockLen2);
    if (g_sound.lockPtr1 != nullptr || g_sound.lockPtr2 != nullptr)
        g_sound.secondaryBuffer->Unlock(g_sound.lockPtr1, g_sound.lockLen1, g_sound.lockPtr2, g_sound.lockLen2);
}

DWORD WINAPI SndThread(LPVOID)
{
    while (g_sound.stopFlag.load(std::memory_order_acquire) == 0) {
        Sleep(SND_PERIOD_MS);
        SndFillCycle();
    }
    return 0;
}
