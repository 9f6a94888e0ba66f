// "DSOUND.DLL" and its one entry point, as the SDL2 and web backends offer
// them; each backend's DirectSoundCreate says whether a device exists.
#include <cstring>
#include <strings.h>

#include "dsoundapi.h"

namespace {

int g_dsoundHandle;  // its address is the library handle of "DSOUND.DLL"

}  // namespace

extern "C" {

HMODULE WINAPI LoadLibraryA(LPCSTR name)
{
    if (name == nullptr || strcasecmp(name, "DSOUND.DLL") != 0) return nullptr;
    return reinterpret_cast<HMODULE>(&g_dsoundHandle);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name)
{
    if (module != reinterpret_cast<HMODULE>(&g_dsoundHandle) || name == nullptr) return nullptr;
    if (std::strcmp(name, "DirectSoundCreate") != 0) return nullptr;
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&DirectSoundCreate));
}

}  // extern "C"
