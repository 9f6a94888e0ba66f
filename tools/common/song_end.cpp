// The end of a song: positions played in this pass, watched row by row.
#include "tools/common/song_end.h"

#include <algorithm>
#include <cstring>

#include "player/player.h"

// Mix values of one call at most: the longest tick (tempo 1, 2.5 s) is cut
// into pieces of this many frames.
constexpr uint32_t BLOCK_FRAMES = 16376;

uint32_t ToolSongBlock(const PlayerState& state, uint32_t framesLeft)
{
    uint32_t n = state.tickRemainder < 256 ? 1 : state.tickRemainder / 256;
    if (n > BLOCK_FRAMES) n = BLOCK_FRAMES;
    return n < framesLeft ? n : framesLeft;
}

void ToolSongEnd::Start(const PlayerState& state, uint32_t loops)
{
    const uint32_t orders = state.header.orderCount;
    rows_.assign(orders, 0);
    firstRow_.assign(orders, 0);
    uint64_t bits = 0;
    for (uint32_t i = 0; i < orders; i++) {
        uint32_t rows;
        std::memcpy(&rows, state.patterns[state.header.orders[i]], sizeof rows);
        rows_[i] = rows;
        firstRow_[i] = bits;
        bits += rows;
    }
    played_.assign((bits + 63) / 64, 0);
    lastOrder_ = orders - 1;
    loops_ = loops == 0 ? 1 : loops;
    passes_ = 0;
    inLastOrder_ = false;
    ended_ = false;
    order_ = UINT32_MAX;
}

bool ToolSongEnd::EndsPass(uint32_t order, uint32_t row, bool looping) const
{
    if (inLastOrder_ && order != lastOrder_) return true;
    const uint64_t bit = firstRow_[order] + row;
    if ((played_[bit / 64] >> (bit % 64) & 1) == 0) return false;
    // Back at a played row of the same order while a pattern loop was on its
    // way round: a repeat, and the song goes on.
    return !(looping && order == order_);
}

static bool Looping(const PlayerState& state)
{
    for (const Channel& ch : state.channels)
        if (ch.loopCount != 0) return true;
    return false;
}

void ToolSongEnd::Mark(uint32_t order, uint32_t row)
{
    const uint64_t bit = firstRow_[order] + row;
    played_[bit / 64] |= uint64_t{1} << (bit % 64);
    if (order == lastOrder_) inLastOrder_ = true;
}

uint32_t ToolSongEnd::Render(PlayerState& state, uint32_t frames, int32_t* out)
{
    uint32_t done = 0;
    while (!ended_ && done < frames) {
        const uint32_t n = ToolSongBlock(state, frames - done);
        const bool ticks = state.tickRemainder < 256;
        // The loop counts as they were before the new row's own effects: the
        // last repeat's closing row clears them.
        const bool looping = ticks && Looping(state);
        MxmRender(n, out + 2 * done);
        if (ticks && state.newRow != 0) {
            const uint32_t order = state.orderIndex.load(std::memory_order_relaxed);
            const uint32_t row = state.row.load(std::memory_order_relaxed);
            if (EndsPass(order, row, looping)) {
                if (++passes_ == loops_) {
                    ended_ = true;
                    break;
                }
                std::fill(played_.begin(), played_.end(), 0);
                inLastOrder_ = false;
            }
            Mark(order, row);
            order_ = order;
        }
        done += n;
    }
    return done;
}
