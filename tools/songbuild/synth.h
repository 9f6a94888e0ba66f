// Deterministic building blocks for the instrument recipes: math that gives the
// same bits on every compiler and C library, a seeded noise source, and the
// additive and filter helpers the recipes share. Build time only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr double SYNTH_PI = 3.14159265358979323846;

// Only +, -, *, / and sqrt are used inside, which IEEE arithmetic rounds the
// same way everywhere (the build forbids fused multiply-adds); the C library's
// sin and exp may differ in the last bit between versions, and one bit can
// flip a quantised sample value.
double SynthSin(double x);
double SynthCos(double x);
double SynthExp(double x);
double SynthPow2(double x);

// xorshift32 noise: the same sequence for the same seed on every machine.
struct SynthNoise {
    uint32_t state;
};
uint32_t SynthNext(SynthNoise& noise);
double SynthUniform(SynthNoise& noise);  // -1 .. 1
double SynthTriangular(SynthNoise& noise);  // -1 .. 1, triangular density (sum of two uniforms / 2)

// One partial of an additive tone: harmonic number, amplitude and sign. A ping-pong
// loop plays its values forwards and backwards, so its partials are cosines that all
// peak at the loop start; the sign is the only phase freedom left.
struct SynthPartial {
    double frequency;  // cycles per sample value
    double amplitude;
    double phase;      // radians at the reference index
};

// Adds amplitude * cos(2 pi f (n - reference) + phase) for each partial to out[n].
void SynthAddPartials(std::vector<double>& out, const std::vector<SynthPartial>& partials, double reference);

// One-pole low-pass and high-pass filters run over a buffer in place.
void SynthLowPass(std::vector<double>& out, double coefficient);
void SynthHighPass(std::vector<double>& out, double coefficient);

// Largest absolute value; the recipes scale their waveforms by it.
double SynthPeak(const std::vector<double>& values, size_t begin, size_t end);
void SynthScale(std::vector<double>& values, double factor);
