// DirectSound as the Windows system declares it (the library itself is loaded at run time).
#pragma once
#include "winapi.h"
#include <mmsystem.h>
#include <dsound.h>
