// Deterministic math, noise and additive synthesis for the instrument recipes.
#include "tools/songbuild/synth.h"

#include <algorithm>
#include <cmath>

// Reduces x to [-pi, pi]. The reduction uses only exactly rounded operations.
static double SynthReduce(double x)
{
    double turns = std::floor(x / (2 * SYNTH_PI) + 0.5);
    return x - turns * (2 * SYNTH_PI);
}

double SynthSin(double x)
{
    double r = SynthReduce(x);
    // Fold into [-pi/2, pi/2], where the Taylor series below is accurate to 1e-15.
    if (r > SYNTH_PI / 2) r = SYNTH_PI - r;
    if (r < -SYNTH_PI / 2) r = -SYNTH_PI - r;
    double r2 = r * r;
    double term = r;
    double sum = r;
    for (int k = 1; k <= 11; k++) {
        term = -term * r2 / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

double SynthCos(double x)
{
    return SynthSin(x + SYNTH_PI / 2);
}

double SynthPow2(double x)
{
    double whole = std::floor(x);
    double frac = (x - whole) * 0.69314718055994530942;  // 2^f = e^(f ln 2), f in [0, 1)
    double term = 1;
    double sum = 1;
    for (int k = 1; k <= 18; k++) {
        term = term * frac / k;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(whole));
}

double SynthExp(double x)
{
    return SynthPow2(x * 1.44269504088896340736);
}

uint32_t SynthNext(SynthNoise& noise)
{
    uint32_t x = noise.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noise.state = x;
    return x;
}

double SynthUniform(SynthNoise& noise)
{
    return static_cast<double>(SynthNext(noise)) / 2147483648.0 - 1.0;
}

double SynthTriangular(SynthNoise& noise)
{
    return (SynthUniform(noise) + SynthUniform(noise)) / 2;
}

void SynthAddPartials(std::vector<double>& out, const std::vector<SynthPartial>& partials, double reference)
{
    for (const SynthPartial& p : partials) {
        for (size_t n = 0; n < out.size(); n++) {
            double cycles = p.frequency * (static_cast<double>(n) - reference);
            out[n] += p.amplitude * SynthCos(2 * SYNTH_PI * cycles + p.phase);
        }
    }
}

void SynthLowPass(std::vector<double>& out, double coefficient)
{
    double state = 0;
    for (double& v : out) {
        state += coefficient * (v - state);
        v = state;
    }
}

void SynthHighPass(std::vector<double>& out, double coefficient)
{
    double low = 0;
    for (double& v : out) {
        low += coefficient * (v - low);
        v -= low;
    }
}

double SynthPeak(const std::vector<double>& values, size_t begin, size_t end)
{
    double peak = 0;
    for (size_t n = begin; n < end && n < values.size(); n++) peak = std::max(peak, std::fabs(values[n]));
    return peak;
}

void SynthScale(std::vector<double>& values, double factor)
{
    for (double& v : values) v *= factor;
}
