// The seven image operators that generate and transform a texture canvas.
#pragma once
#include <cstdint>

#include "texgen/canvas.h"

// Single precision on purpose: the phase accumulators and every 2 * TEX_PI
// are built from this value, and the images depend on its rounding.
constexpr float TEX_PI = 3.1415925f;

// Sum of a sine along x and a cosine along y, scaled per channel; writes
// every pixel once, the image shifted by (offsetX, offsetY) with wrapping.
void TexPlasma(TextureCanvas* canvas, int periodX, int periodY, int ampX, int ampY,
               int offsetX, int offsetY, float red, float green, float blue);

// Shifts each row sideways by a sine of the row number.
void TexWaveRows(TextureCanvas* canvas, int period, int amplitude, int phase);

// Replaces each column by the column at a sine-displaced x.
void TexWaveColumns(TextureCanvas* canvas, int period, int amplitude, int phase);

// Turns the image about a centre by an angle falling to zero at the radius.
void TexTwirl(TextureCanvas* canvas, int centreX, int centreY, int radius, float turns);

// Four-neighbour average in place, in scan order, wrapping vertically.
void TexBlur(TextureCanvas* canvas, int passes);

// Adds the scaled absolute difference to the neighbour at (dx, dy).
void TexEmboss(TextureCanvas* canvas, int8_t dx, int8_t dy, float gain);

// A per-channel ramp from the centre out to the radius; pixels beyond it are
// not touched.
void TexRadialLight(TextureCanvas* canvas, int centreX, int centreY, int radius,
                    float red, float green, float blue);
