// Procedural textures: the interface the shell and the scenes use.
#pragma once
#include <cstdint>

struct TextureCanvas;

constexpr int TEXTURE_COUNT = 10;

// The ten GL texture names, texture k in entry k; filled by TexBuildTextures.
// Written once on the main thread at start-up, read by the scenes.
extern uint32_t g_textureIds[10];

// The canvas of texture k in entry k, built by TexRecipe<k> on the main thread
// and kept allocated for the life of the process.
extern TextureCanvas* g_textureCanvases[TEXTURE_COUNT];

// Builds the ten canvases and uploads them as textures 0..9; needs a current GL context.
void TexBuildTextures();

// Runs TexRecipe0 to TexRecipe9 in order: CPU only, no GL. Leaves g_writeMode at '*'.
void TexBuildCanvases();

// Each builds the canvas of the texture with its number, allocating it on
// first use. Recipe 3 draws in the write mode recipe 2 left ('=').
void TexRecipe0();
void TexRecipe1();
void TexRecipe2();
void TexRecipe3();
void TexRecipe4();
void TexRecipe5();
void TexRecipe6();
void TexRecipe7();
void TexRecipe8();
void TexRecipe9();
