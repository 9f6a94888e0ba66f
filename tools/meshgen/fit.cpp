// Fitting the blocks' corners to the box the description names.
#include "tools/meshgen/meshgen.h"

// Stretches the shape along each axis to fill [-box, box] exactly and rounds
// to float; the extreme corners land on the box's faces to the bit.
std::vector<Vertex> FitToBox(const std::vector<Block>& blocks, const double box[3])
{
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (const Block& b : blocks)
        for (const Vec3& c : b.corners) {
            const double v[3] = {c.x, c.y, c.z};
            for (int axis = 0; axis < 3; ++axis) {
                if (v[axis] < low[axis]) low[axis] = v[axis];
                if (v[axis] > high[axis]) high[axis] = v[axis];
            }
        }
    std::vector<Vertex> out;
    for (const Block& b : blocks)
        for (const Vec3& c : b.corners) {
            const double v[3] = {c.x, c.y, c.z};
            Vertex p{};
            for (int axis = 0; axis < 3; ++axis) {
                double fitted = -box[axis] + (v[axis] - low[axis]) * (2.0 * box[axis] / (high[axis] - low[axis]));
                if (v[axis] == low[axis]) fitted = -box[axis];
                if (v[axis] == high[axis]) fitted = box[axis];
                p[axis] = static_cast<float>(fitted);
            }
            out.push_back(p);
        }
    return out;
}
