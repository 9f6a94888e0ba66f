// The parts of a DirectSound ring that do not depend on what plays it: the
// stream format, the buffer descriptions accepted, and the two-region locks.
// Shared by the SDL2 and web backends.
#pragma once
#include <vector>

#include "dsoundapi.h"

// 16-bit stereo PCM at `rate`: the one format the backends play.
bool PlatRingFormatIs(LPCWAVEFORMATEX format, DWORD rate);
// A looping ring of whole 4-byte frames, described with its format.
bool PlatRingDescriptionOk(LPCDSBUFFERDESC desc);
// Lock of `bytes` at `offset` of `data` (all of it with DSBLOCK_ENTIREBUFFER):
// the span up to the ring's end in the first region, the rest from its start
// in the second.
HRESULT PlatRingLock(std::vector<uint8_t>& data, DWORD offset, DWORD bytes, LPVOID* p1, DWORD* n1, LPVOID* p2,
                     DWORD* n2, DWORD flags);
