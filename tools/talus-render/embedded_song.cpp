// The song built into the program.
#include "data/embedded.h"

uint8_t* CaptureEmbeddedSong()
{
    return g_embeddedModule;
}
