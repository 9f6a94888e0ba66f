// The mixer's eight-frame inner loops for processors with AVX2. Each mixes
// count rounded down to a multiple of 8 frames, advances pos and out past them
// and returns how many it mixed. Sound thread.
#pragma once
#include <cstdint>

bool MxmHasAvx2();
// last: the highest value index the 8-bit blocks may read (the guard value).
uint32_t MxmMixBlocks8Avx2(const uint8_t* data, int32_t last, int64_t& pos, int64_t inc, int32_t*& out, uint32_t count,
                           int32_t gainL, int32_t gainR);
// The 8-bit blocks below two values per frame, pos on the 1/1024 grid: mixes
// blocks x 8 frames; the caller advances pos and out.
void MxmMixNearBlocks8Avx2(const uint8_t* data, int32_t last, int64_t pos, int64_t inc, int32_t* out, uint32_t blocks,
                           int32_t gainL, int32_t gainR);
uint32_t MxmMixBlocks16Avx2(const uint8_t* data, int64_t& pos, int64_t inc, int32_t*& out, uint32_t count,
                            int32_t gainL, int32_t gainR);
