// The headless GL helpers now live in tools/common; this name stays for the
// scene render tests and the frame-time benchmark that include it.
#pragma once
#include "tools/common/offscreen.h"
