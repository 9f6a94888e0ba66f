// Processors without a block loop of ours: the plain loop does all the clamping.
#include "sound/convert_simd.h"

SndClampBlocks SndSimdClampBlocks()
{
    return nullptr;
}
