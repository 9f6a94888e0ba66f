// The twirl: a rotation about a centre by an angle that falls off with distance.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "texgen/operators.h"

namespace {

struct TwirlTurn {
    bool turned;  // inside the radius and off the centre
    double c;     // cosine and sine of the angle
    double s;
};

// The angle depends on the distance alone: 2 pi * turns * (R - d)^2 / R^2,
// reached as 2 pi * t / q with t = (R - d)^2 / R and q = R / turns.
TwirlTurn TexTwirlTurn(int64_t squared, float r, float q)
{
    const double d = std::sqrt(static_cast<double>(squared));
    // The centre maps to itself whatever the angle; leaving it out also keeps
    // a zero radius from turning 0 / 0 into a pixel.
    if (d > r || d == 0.0)
        return {false, 1.0, 0.0};
    const double twoPi = 2.0f * TEX_PI;
    const double t = (r - d) * (r - d) / r;
    const double theta = twoPi * t / q;
    return {true, std::cos(theta), std::sin(theta)};
}

// Squared distances are integers and repeat across the canvas, so those inside
// the radius are worked out once each while their table stays this small.
constexpr int64_t TWIRL_MEMO_LIMIT = int64_t{1} << 20;

}  // namespace

void TexTwirl(TextureCanvas* canvas, int centreX, int centreY, int radius, float turns)
{
    const float r = static_cast<float>(radius);
    const float q = r / turns;

    // The largest squared distance that can turn: within the radius and within
    // reach of the farthest canvas corner. Beyond the radius's square a pixel
    // is outside: the root of a larger integer never rounds down to a radius
    // this small.
    const int64_t farX = std::max<int64_t>(std::abs(int64_t{centreX}), std::abs(int64_t{CANVAS_SIZE - 1} - centreX));
    const int64_t farY = std::max<int64_t>(std::abs(int64_t{centreY}), std::abs(int64_t{CANVAS_SIZE - 1} - centreY));
    const int64_t reach = radius > 0 ? std::min(int64_t{radius} * radius, farX * farX + farY * farY) : 0;
    const bool memoised = reach < TWIRL_MEMO_LIMIT;
    std::vector<TwirlTurn> memo(memoised ? reach + 1 : 0);
    std::vector<uint8_t> known(memoised ? reach + 1 : 0);

    TextureCanvas* scratch = TexNewCanvas();
    uint8_t* dst = scratch->bytes;
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        const int64_t dy = int64_t{y} - centreY;
        for (int x = 0; x < CANVAS_SIZE; ++x, dst += 3) {
            const int64_t dx = int64_t{x} - centreX;
            const int64_t squared = dx * dx + dy * dy;
            TwirlTurn turn{false, 1.0, 0.0};
            if (!memoised) {
                turn = TexTwirlTurn(squared, r, q);
            } else if (squared <= reach) {
                if (!known[squared]) {
                    memo[squared] = TexTwirlTurn(squared, r, q);
                    known[squared] = 1;
                }
                turn = memo[squared];
            }
            int srcX = x;
            int srcY = y;
            if (turn.turned) {
                const double fx = static_cast<double>(dx);
                const double fy = static_cast<double>(dy);
                srcX = TexWrap(static_cast<int>(turn.c * fx - turn.s * fy + centreX));
                srcY = TexWrap(static_cast<int>(turn.s * fx + turn.c * fy + centreY));
            }
            const uint8_t* src = canvas->bytes + 3 * (srcY * CANVAS_SIZE + srcX);
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    TexApply(canvas, scratch);
    TexFreeCanvas(scratch);
}
