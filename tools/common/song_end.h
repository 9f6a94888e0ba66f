// The end of a song as a listener hears it: the song has ended when it leaves
// its last order, or when it comes back to a position (order and row) it has
// already played, whichever comes first. The repeats of a pattern loop are part
// of the song and never end it. A song played N times ends at the N-th end.
// One tick at most is rendered per call, so that no new row goes unseen and
// the frames of the row that ends the song are never mixed into what is kept.
#pragma once
#include <cstdint>
#include <vector>

#include "player/state.h"

class ToolSongEnd {
public:
    // Before the song starts, on the thread that loaded it: one mark per row of
    // every order, so that rendering allocates nothing.
    void Start(const PlayerState& state, uint32_t loops);
    // Renders up to `frames` frames of the started song into `out` (stereo
    // 32-bit mix values) and returns how many are part of the song: fewer only
    // when it ended within them, and then every later call returns 0.
    uint32_t Render(PlayerState& state, uint32_t frames, int32_t* out);
    bool Ended() const { return ended_; }

private:
    bool EndsPass(uint32_t order, uint32_t row, bool looping) const;
    void Mark(uint32_t order, uint32_t row);

    std::vector<uint64_t> played_;     // one bit per row of every order, this pass
    std::vector<uint64_t> firstRow_;   // the bit of each order's row 0
    std::vector<uint32_t> rows_;       // each order's row count
    uint32_t lastOrder_ = 0;
    uint32_t loops_ = 1;
    uint32_t passes_ = 0;              // passes ended so far
    uint32_t order_ = 0;               // of the row played last
    bool inLastOrder_ = false;
    bool ended_ = false;
};

// The frames of one render call of at most one tick: with less than a frame
// of the tick left the next render ticks first, so one frame, in which a
// change of row shows before more of it is mixed.
uint32_t ToolSongBlock(const PlayerState& state, uint32_t framesLeft);
