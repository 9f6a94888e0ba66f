// The whole song as the demo plays it, from order 0 until order 37 begins: the
// mix never reaches the output clamp, no order is silent, and the close fades.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "player/player.h"
#include "tests/song/song_module.h"

TEST(SongRender, StaysBelowTheClampInEveryOrderAndFadesAtTheClose)
{
    constexpr int32_t CLAMP = 32500;
    constexpr uint32_t LAST_ORDER = 37;
    std::vector<uint8_t> module = CommittedModule();
    auto state = std::make_unique<PlayerState>();
    ASSERT_EQ(MxmLoad(module.data(), state.get()), 1u);
    MxmStart(0);

    std::vector<double> orderSquares(LAST_ORDER, 0.0);
    std::vector<uint64_t> orderValues(LAST_ORDER, 0);
    std::vector<int32_t> buffer(2 * 1024);
    uint64_t clamped = 0, values = 0;
    int32_t peak = 0;
    double squares = 0;
    for (uint32_t order = 0; (order = MxmGetPosition() >> 8) < LAST_ORDER;) {
        ASSERT_LT(values, 2ull * 44100 * 200) << "the song should reach order 37 within 200 seconds";
        MxmRender(1024, buffer.data());
        for (int32_t v : buffer) {
            int32_t magnitude = std::abs(v);
            peak = std::max(peak, magnitude);
            clamped += magnitude > CLAMP;
            squares += double(v) * v;
            orderSquares[order] += double(v) * v;
            orderValues[order]++;
        }
        values += buffer.size();
    }
    double rms = std::sqrt(squares / values);
    std::printf("song: %.1f s, peak %d, rms %.0f, clamped values %llu\n", values / 2 / 44100.0, peak, rms,
                static_cast<unsigned long long>(clamped));
    RecordProperty("peak", peak);
    RecordProperty("rms", static_cast<int>(rms));
    EXPECT_EQ(clamped, 0u) << "peak " << peak;

    std::vector<double> orderRms(LAST_ORDER);
    for (uint32_t o = 0; o < LAST_ORDER; o++) {
        ASSERT_GT(orderValues[o], 0u) << "order " << o << " never played";
        orderRms[o] = std::sqrt(orderSquares[o] / orderValues[o]);
        EXPECT_GT(orderRms[o], 500.0) << "order " << o;
    }
    EXPECT_LT(orderRms[36], orderRms[34] / 3) << "the close fades out";
}
