// The song's levels as the demo plays it until order 37 begins: loud enough
// overall, its eight-second sections apart by a few decibels, and its parts
// rising and falling as the form asks.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

#include "tests/song/audio_measure.h"

namespace {

constexpr double SECTION_SECONDS = 8;
constexpr uint32_t CLOSE_ORDER = 34;  // the close fades out; sections stop before it

const struct Part {
    const char* name;
    uint32_t first, last;  // orders
} PARTS[] = {
    {"title", 0, 0},       {"build", 1, 2},       {"main theme", 3, 6},   {"middle", 7, 10},
    {"breakdown", 11, 13}, {"middle", 14, 17},    {"main theme", 18, 21}, {"middle", 22, 25},
    {"main theme", 26, 29}, {"main theme", 30, 33}, {"close", 34, 36},
};

double OrdersDbfs(const SongRender& r, uint32_t first, uint32_t last)
{
    return LevelDbfs(r, r.OrderStart(first), r.OrderStart(last + 1));
}

const SongRender& Song()
{
    const SongRender& r = CommittedSongRender();
    EXPECT_TRUE(r.reachedEnd) << "the song should reach order 37 within 200 seconds";
    return r;
}

}  // namespace

TEST(SongDynamics, OverallLevelLiesBetweenMinus18AndMinus14Dbfs)
{
    const SongRender& r = Song();
    double level = LevelDbfs(r, 0, r.frames());
    std::printf("overall: %.1f s, %.2f dBFS\n", r.frames() / SONG_RATE, level);
    EXPECT_GE(level, -18.0);
    EXPECT_LE(level, -14.0);
}

TEST(SongDynamics, SectionsSpreadThreeToSevenDecibels)
{
    const SongRender& r = Song();
    const size_t length = static_cast<size_t>(SECTION_SECONDS * SONG_RATE);
    std::vector<double> levels;
    for (size_t from = 0; from + length <= r.OrderStart(CLOSE_ORDER); from += length) {
        levels.push_back(LevelDbfs(r, from, from + length));
        std::printf("section %6.1f s  orders %2u-%-2u  %7.2f dBFS\n", from / SONG_RATE, r.frameOrder[from],
                    r.frameOrder[from + length - 1], levels.back());
    }
    ASSERT_GE(levels.size(), 2u);
    double p10 = Percentile(levels, 0.1), p90 = Percentile(levels, 0.9);
    std::printf("10th percentile %.2f dBFS, 90th %.2f dBFS, spread %.2f dB\n", p10, p90, p90 - p10);
    EXPECT_GE(p90 - p10, 3.0);
    EXPECT_LE(p90 - p10, 7.0);
}

TEST(SongDynamics, PartsRiseAndFallAsTheFormAsks)
{
    const SongRender& r = Song();
    for (uint32_t o = 0; o < SONG_END_ORDER; o++)
        std::printf("order %2u  %7.2f dBFS\n", o, OrdersDbfs(r, o, o));
    for (const Part& p : PARTS)
        std::printf("%-10s orders %2u-%-2u  %7.2f dBFS\n", p.name, p.first, p.last, OrdersDbfs(r, p.first, p.last));

    // The louder span of orders, the quieter one and the least difference in dB.
    const struct {
        uint32_t louderFirst, louderLast, quieterFirst, quieterLast;
        double margin;
        const char* why;
    } RELATIONS[] = {
        {7, 10, 11, 13, 3, "the breakdown drops below the middle section before it"},
        {14, 17, 11, 13, 3, "and below the one after it"},
        {1, 1, 0, 0, 0, "the build rises from the title"},
        {2, 2, 1, 1, 0, "the build keeps rising"},
        {3, 6, 2, 2, 0, "the first main theme arrives above the build"},
        {30, 33, 3, 6, 1, "the last main theme tops the first"},
    };
    for (const auto& c : RELATIONS) {
        double louder = OrdersDbfs(r, c.louderFirst, c.louderLast);
        double quieter = OrdersDbfs(r, c.quieterFirst, c.quieterLast);
        EXPECT_GT(louder - quieter, c.margin) << c.why << ": orders " << c.louderFirst << "-" << c.louderLast << " "
                                              << louder << " dBFS, " << c.quieterFirst << "-" << c.quieterLast << " "
                                              << quieter << " dBFS";
    }
    const Part& last = PARTS[std::size(PARTS) - 2];  // the last main theme, before the close
    for (const Part& p : PARTS) {
        if (&p == &last) continue;
        EXPECT_GT(OrdersDbfs(r, last.first, last.last), OrdersDbfs(r, p.first, p.last))
            << "the last main theme is the loudest part; " << p.name << " " << p.first << "-" << p.last;
    }
}
