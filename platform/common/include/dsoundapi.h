// Our own declarations of the DirectSound interface the sound output uses: a
// device, a primary buffer that takes the output format, and a looping ring
// whose play cursor can be read and whose byte ranges can be locked.
#pragma once
#include "winapi.h"

struct GUID {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
};
typedef const GUID* LPCGUID;
struct IUnknown;
typedef IUnknown* LPUNKNOWN;

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

// The five-field buffer description; the only form this layer accepts.
struct DSBUFFERDESC1 {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
};
typedef DSBUFFERDESC1 DSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

struct IDirectSoundBuffer {
    virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
    virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, DWORD* len1, LPVOID* ptr2, DWORD* len2,
                         DWORD flags) = 0;
    virtual HRESULT Unlock(LPVOID ptr1, DWORD len1, LPVOID ptr2, DWORD len2) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Restore() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IDirectSoundBuffer() = default;  // objects end through Release
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

struct IDirectSound {
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) = 0;
    virtual ULONG Release() = 0;

protected:
    ~IDirectSound() = default;
};
typedef IDirectSound* LPDIRECTSOUND;

#define DS_OK 0
#define DSERR_BUFFERLOST ((HRESULT)0x88780096u)
#define DSERR_NODRIVER ((HRESULT)0x88780078u)
#define DSERR_INVALIDPARAM ((HRESULT)0x80070057u)
#define DSERR_GENERIC ((HRESULT)0x80004005u)
#define DSSCL_EXCLUSIVE 3
#define DSBCAPS_PRIMARYBUFFER 0x00000001u
#define DSBCAPS_GLOBALFOCUS 0x00008000u
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000u
#define DSBLOCK_ENTIREBUFFER 0x00000002u
#define DSBPLAY_LOOPING 0x00000001u
#define WAVE_FORMAT_PCM 1

extern "C" HRESULT WINAPI DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* ds, LPUNKNOWN outer);
