// The headless backend's test controls: script messages and time, inject
// failures, and read back what the program asked of the system.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "winapi.h"

enum HeadlessFailure {
    HEADLESS_FAIL_REGISTER_CLASS,
    HEADLESS_FAIL_CREATE_WINDOW,
    HEADLESS_FAIL_CHOOSE_PIXEL_FORMAT,
    HEADLESS_FAIL_SET_PIXEL_FORMAT,
    HEADLESS_FAIL_CREATE_CONTEXT,
    HEADLESS_FAIL_MAKE_CURRENT,
    HEADLESS_FAILURE_COUNT
};

struct HeadlessMessageBox {
    std::string text;
    std::string caption;
    UINT type;
};

struct HeadlessDisplayChange {
    bool restore;  // a null mode: back to the desktop's mode
    DWORD width, height, fields, flags;
};

struct HeadlessLog {
    std::vector<HeadlessMessageBox> messageBoxes;
    std::vector<HeadlessDisplayChange> displayChanges;
    int cursorCount;  // ShowCursor's display counter; starts at 0 (shown)
    int swaps;
    int contextsCreated, contextsDeleted;
    int makeCurrentCalls;
    bool contextCurrent;
    int dcsTaken, dcsReleased;
    int timersSet;
    bool windowShown, windowFocused;
    std::vector<std::string> calls;  // every platform call by name, in order
};

// Puts the backend and the shared queue back to a fresh process's state.
void HeadlessReset();
void HeadlessFail(HeadlessFailure which);
const HeadlessLog& HeadlessGetLog();

// Called once for every PeekMessageA (one pass of a polling loop), with the
// pass number from 0, before the queue is examined: tests post messages,
// advance the clock or stop the program from here.
void HeadlessSetPassHook(std::function<void(int pass)> hook);
// Queues an input or posted message for the program's window.
void HeadlessPost(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Adds an entry to the call log, so test doubles can show where they ran.
void HeadlessNote(const char* what);
// Advances the virtual clock; timers fire from it and nothing else.
void HeadlessAdvanceMs(uint32_t ms);
