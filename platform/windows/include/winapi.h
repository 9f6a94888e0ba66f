// The Win32, GDI, WGL and kernel calls the demo uses: on Windows, the system's own.
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
