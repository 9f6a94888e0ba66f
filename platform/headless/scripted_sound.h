// The scripted sound device for tests: "DSOUND.DLL" with a device and a ring
// whose play cursor the test sets, whose calls can each be made to fail, and
// whose Sleep hands each sound-thread cycle to the test.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "dsoundapi.h"

enum ScriptedSoundStep {
    SCRIPTED_LOAD_LIBRARY,
    SCRIPTED_GET_PROC_ADDRESS,
    SCRIPTED_CREATE_DEVICE,
    SCRIPTED_COOPERATIVE_LEVEL,
    SCRIPTED_CREATE_PRIMARY,
    SCRIPTED_CREATE_RING,
    SCRIPTED_SET_FORMAT,
    SCRIPTED_LOCK_ENTIRE,
    SCRIPTED_UNLOCK_ENTIRE,
    SCRIPTED_PLAY,
    SCRIPTED_LOCK,  // a Lock from the thread (flags 0)
    SCRIPTED_STEP_COUNT
};

struct ScriptedLock {
    DWORD offset, bytes, flags;
};

struct ScriptedSoundLog {
    std::vector<std::string> calls;  // every DirectSound and thread call, in order
    std::vector<ScriptedLock> locks;
    int restores;
    int releasedRing, releasedPrimary, releasedDevice;
    bool playing;
    DWORD playFlags;
    DWORD cooperativeLevel;
    DSBUFFERDESC1 primaryDesc, ringDesc;
    WAVEFORMATEX ringFormat, setFormat;
    int sleeps;
};

void ScriptedSoundReset();
void ScriptedSoundFail(ScriptedSoundStep step);
// The next `count` GetCurrentPosition (or, with onLock, Lock) calls report a lost buffer.
void ScriptedSoundLoseBuffer(int count, bool onLock = false);
void ScriptedSoundSetCursor(DWORD playCursor);
// The ring's 65536 bytes (filled with 0xAA when made, so untouched bytes show).
uint8_t* ScriptedSoundRing();
const ScriptedSoundLog& ScriptedSoundGetLog();
// Called from Sleep on the sleeping thread, with the number of sleeps so far;
// the sound thread sleeps once per cycle.
void ScriptedSoundSetSleepHook(std::function<void(int sleep)> hook);
