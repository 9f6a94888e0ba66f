// A build without the data library has no song of its own: --module gives one.
#include <cstdint>

uint8_t* CaptureEmbeddedSong()
{
    return nullptr;
}
