// Processors without block loops of ours: the plain loops do all the work.
#include "player/mixer_simd.h"

const MxmBlockMixers* MxmSimdBlockMixers()
{
    return nullptr;
}
