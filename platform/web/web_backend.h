// What the web backend's files share. Everything here runs on the browser's
// one thread: the demo's main loop, the sound "thread" (a fiber) and the
// audio node's callback take turns on it.
#pragma once
#include "backend.h"

// Runs every thread whose sleep is over until it sleeps again (threads.cpp).
void WebRunDueThreads();

// A WebGL context on the page's canvas made current without a window, for the
// page's test frames. False when the browser gives none.
bool WebMakeCanvasContext();
