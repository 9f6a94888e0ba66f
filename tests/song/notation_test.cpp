// The pattern notation: note names, packing, and the faults the reader names.
#include <gtest/gtest.h>

#include "tools/songbuild/pattern_text.h"

namespace {

const char* const EMPTY_CELL = "... .. .. ...";

std::string Row(uint32_t row, const std::string& cell0 = EMPTY_CELL, const std::string& cell3 = EMPTY_CELL)
{
    char number[8];
    std::snprintf(number, sizeof number, "%02u", row);
    std::string line = number;
    for (uint32_t ch = 0; ch < 16; ch++) line += "|" + (ch == 0 ? cell0 : ch == 3 ? cell3 : std::string(EMPTY_CELL));
    return line + "\n";
}

std::string Text(const std::string& row5 = Row(5))
{
    std::string text = "# a comment\n\n";
    for (uint32_t r = 0; r < 64; r++) text += r == 5 ? row5 : Row(r);
    return text;
}

}  // namespace

TEST(SongNotation, NoteNamesFollowTheTrackerOctaves)
{
    EXPECT_EQ(SongNoteName(49), "C-4");
    EXPECT_EQ(SongNoteName(58), "A-4");
    EXPECT_EQ(SongNoteName(76), "D#6");
    EXPECT_EQ(SongNoteName(97), "===");
    EXPECT_EQ(SongNoteName(0), "...");
}

TEST(SongNotation, CellsPackIntoTheRowEncoding)
{
    SongPattern pattern;
    std::string error;
    ASSERT_TRUE(SongParsePattern(Text(Row(5, "C-5 01 40 EA2", "=== .. .. Z00")), pattern, error)) << error;
    std::vector<uint8_t> packed = SongPackPattern(pattern);
    // Row count, five empty rows, row 5's two entries and terminator, 58 empty rows.
    std::vector<uint8_t> expected = {64, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0xE0, 61, 1, 0x40, 0x2E, 2,  // channel 0: note, volume, effect
                                     0xA3, 97, 0, 0x23, 0,        // channel 3: key off and Z
                                     0};
    expected.resize(expected.size() + 58, 0);
    EXPECT_EQ(packed, expected);
    EXPECT_TRUE(SongCheckPattern(pattern, error)) << error;
}

TEST(SongNotation, ReaderAndCheckerNameTheFault)
{
    const struct {
        std::string text;
        const char* message;
    } CASES[] = {
        {Text(Row(5, "H-4 01 .. ...")), "line 8: channel 0: note \"H-4\""},       // no such note
        {Text(Row(5, "... 01 .. ...")), "an instrument without a note"},          // the encoding pairs them
        {Text(Row(5, "C-5 01 GG ...")), "volume \"GG\""},                         // not hex
        {Text(Row(5, "C-5 01 .. ?00")), "effect \"?00\""},                        // not a code
        {Text(Row(5, "C-5 01 ..")), "four fields"},                               // a field missing
        {Text(Row(6)), "expected row 05, found \"06\""},                          // rows out of order
        {Text(Row(5).substr(0, 20) + "\n"), "cells, expected 16"},                    // a short row
        {Text(Row(5, "B-3 01 .. ...")), "note B-3 (48) lies outside 49..76"},     // below the song's range
        {Text(Row(5, "C-5 01 50 ...")), "volume byte 80 lies outside 0x10..0x4F"},  // volume 64 command
        {Text(Row(5, "C-5 01 .. A01")), "effect code 10 is not one of"},          // a volume slide
        {Text(Row(5, "C-5 0C .. ...")), "instrument 12 does not exist"},          // beyond the eleven
        {Text(Row(5, "=== 01 .. ...")), "a key off carries an instrument"},
    };
    for (const auto& c : CASES) {
        SongPattern pattern;
        std::string error;
        bool ok = SongParsePattern(c.text, pattern, error) && SongCheckPattern(pattern, error);
        EXPECT_FALSE(ok) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}
