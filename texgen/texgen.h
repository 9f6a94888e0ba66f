// Procedural textures: the interface the shell and the scenes use.
#pragma once
#include <cstdint>

// The ten GL texture names, texture k in entry k; filled by TexBuildTextures.
// Written once on the main thread at start-up, read by the scenes.
extern uint32_t g_textureIds[10];

// Builds the ten canvases and uploads them as textures 0..9; needs a current GL context.
void TexBuildTextures();
