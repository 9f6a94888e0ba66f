// The arithmetic of the scaled GL: logical viewport edges and line widths to
// actual ones.
#include "scaled_gl.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// floor(v * actual / logical + 1/2) in integers: at equal sizes every value
// maps to itself, and no sum of two GLints can overflow the product.
int64_t Edge(int64_t v, int logical, int actual)
{
    const int64_t numerator = 2 * v * actual + logical;
    const int64_t denominator = 2 * int64_t{logical};
    const int64_t quotient = numerator / denominator;
    // C++ division truncates toward zero; edges left of or below the origin round down too.
    return numerator % denominator < 0 ? quotient - 1 : quotient;
}

int ToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

ScaledGlRect ScaledGlMapViewport(const ScaledGlScale& s, ScaledGlRect r)
{
    const int64_t left = Edge(r.x, s.logicalWidth, s.actualWidth);
    const int64_t bottom = Edge(r.y, s.logicalHeight, s.actualHeight);
    ScaledGlRect out{ToInt(left), ToInt(bottom), r.width, r.height};
    if (r.width >= 0) out.width = ToInt(Edge(int64_t{r.x} + r.width, s.logicalWidth, s.actualWidth) - left);
    if (r.height >= 0) out.height = ToInt(Edge(int64_t{r.y} + r.height, s.logicalHeight, s.actualHeight) - bottom);
    return out;
}

float ScaledGlMapLineWidth(const ScaledGlScale& s, float logical)
{
    // A line has one width across both axes: the smaller scale keeps it from
    // outgrowing the picture on the other. At equal sizes the factor is
    // exactly 1, so the width passes unchanged.
    const float across = static_cast<float>(s.actualWidth) / static_cast<float>(s.logicalWidth);
    const float up = static_cast<float>(s.actualHeight) / static_cast<float>(s.logicalHeight);
    return logical * std::min(across, up);
}
