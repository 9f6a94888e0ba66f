// The column and stair geometry, and the sine they are built with.
#include <cstdint>

#include "tools/meshgen/meshgen.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// Our own sine, so the table comes out the same with any C library: the
// angle is brought into [-pi, pi] and summed as a Taylor series in plain
// IEEE double arithmetic.
double Sine(double x)
{
    const double turns = x / (2.0 * PI);
    const double whole = turns < 0.0 ? -static_cast<double>(static_cast<int64_t>(-turns + 0.5))
                                     : static_cast<double>(static_cast<int64_t>(turns + 0.5));
    x -= whole * 2.0 * PI;
    double term = x, sum = x;
    for (int n = 1; n < 15; ++n) {
        term *= -x * x / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double Cosine(double x) { return Sine(x + PI / 2.0); }

double Radians(double degrees) { return degrees * (PI / 180.0); }

double Lerp(double a, double b, double f) { return a + (b - a) * f; }

}  // namespace

// Square blocks stacked along z, tapering and turning as they rise.
void AddColumn(const Column& column, std::vector<Block>& blocks)
{
    const int count = column.blocks;
    const double z0 = column.z0, z1 = column.z1, gap = column.gap;
    const double height = (z1 - z0) / count;
    for (int i = 0; i < count; ++i) {
        // Gaps only between blocks, so the stack keeps its ends.
        const double bottom = z0 + i * height + (i > 0 ? gap / 2.0 : 0.0);
        const double top = z0 + (i + 1) * height - (i + 1 < count ? gap / 2.0 : 0.0);
        Block b{};
        b.glow = column.glow;
        b.tallSides = true;
        for (int level = 0; level < 2; ++level) {
            const double z = level == 0 ? bottom : top;
            const double half = Lerp(column.half0, column.half1, (z - z0) / (z1 - z0));
            const double turn = Radians(column.twist * (i + level));
            for (int k = 0; k < 4; ++k) {
                const double angle = turn + Radians(45.0 + 90.0 * k);
                const double radius = half * 1.4142135623730951;
                b.corners[level * 4 + k] = {radius * Cosine(angle), radius * Sine(angle), z};
            }
        }
        blocks.push_back(b);
    }
}

// Steps along a helix: each a ring sector between two radii, its outer edge raised.
void AddStair(const Stair& stair, std::vector<Block>& blocks)
{
    const int count = stair.blocks;
    for (int i = 0; i < count; ++i) {
        const double f = static_cast<double>(i) / (count - 1);
        const double middle = Radians(stair.phase + 360.0 * stair.turns * f);
        const double angles[2] = {middle - Radians(stair.width / 2.0), middle + Radians(stair.width / 2.0)};
        // A sine bulge: the stairs are widest half-way up.
        const double outer = Lerp(stair.outerEnd, stair.outerMiddle, Sine(PI * f));
        const double base = Lerp(stair.z0, stair.z1, f);
        Block b{};
        b.glow = stair.glow;
        b.tallSides = false;
        // Underside ring, counter-clockwise from +z: inner and outer at the
        // first angle, then outer and inner at the second.
        const double radii[4] = {stair.inner, outer, outer, stair.inner};
        const double ringAngles[4] = {angles[0], angles[0], angles[1], angles[1]};
        for (int level = 0; level < 2; ++level) {
            for (int k = 0; k < 4; ++k) {
                const bool outerEdge = k == 1 || k == 2;
                const double raised = outerEdge ? stair.rise : 0.0;
                const double z = base + raised + (level == 1 ? stair.thick : 0.0);
                b.corners[level * 4 + k] = {radii[k] * Cosine(ringAngles[k]), radii[k] * Sine(ringAngles[k]), z};
            }
        }
        blocks.push_back(b);
    }
}
