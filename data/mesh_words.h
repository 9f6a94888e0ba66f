// The embedded mesh tables as little-endian 32-bit words (faces, then
// vertices, then texture coordinates, back to back), visible to the compiler
// so that the scenes decode them at compile time.
#pragma once
#include <cstdint>

inline constexpr uint32_t EMBEDDED_MESH_WORDS[] = {
#include "mesh_words.inc"
};
