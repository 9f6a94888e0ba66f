// The block loops an x86 processor can run: the AVX2 ones where it has AVX2.
#include "player/mixer_simd.h"
#include "player/x86/avx2.h"

const MxmBlockMixers* MxmSimdBlockMixers()
{
    static const MxmBlockMixers AVX2 = {MxmMixBlocks8Avx2, MxmMixBlocks16Avx2};
    // The mixer asks during static initialisation, before the runtime has
    // necessarily read the processor's features.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &AVX2 : nullptr;
}
