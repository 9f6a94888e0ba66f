// The texts stamped on the procedural textures: digit rows, title, greetings, credits and logo.
#pragma once
#include <string_view>

// Textures 2 and 5: three rows of digits, stamped at x = 2.
inline constexpr const char* TEXT_DIGIT_ROW_TOP = " 0       3532.  2351-3  ";     // y 220, white
inline constexpr const char* TEXT_DIGIT_ROW_MIDDLE = "     *    23    *3*12*  ";  // y 140, yellow
inline constexpr const char* TEXT_DIGIT_ROW_BOTTOM = " 151623   567   75    77";  // y 80, white
static_assert(std::string_view(TEXT_DIGIT_ROW_TOP).size() == 24);
static_assert(std::string_view(TEXT_DIGIT_ROW_MIDDLE).size() == 24);
static_assert(std::string_view(TEXT_DIGIT_ROW_BOTTOM).size() == 24);

// Texture 4: the title in the widest band of the swirl.
inline constexpr const char* TEXT_TITLE = "TALUS.MIRE";

// Texture 6: greetings to groups invented for this demo, one line every 20
// rows from the top, each exactly 22 characters.
constexpr int TEXT_GREETING_LINES = 12;
constexpr int TEXT_GREETING_LENGTH = 22;
inline constexpr const char* TEXT_GREETINGS[TEXT_GREETING_LINES] = {
    "QUORVEL.ZANDRIK.MOLTHX",  // y 240
    "PIRELUNE.ASKRIV.GLAVIS",  // y 220
    "TORNEQ.VEXHALD.SILMURA",  // y 200
    "KHEPTO.NIRVASK.LUDOMEX",  // y 180
    "BRISKEL.WOLMERA.CRENDA",  // y 160
    "YSTRAL.FOMBRIK.JELVANO",  // y 140
    "HOPTREK.UMBRATH.ZEFLOW",  // y 120
    "MARLISK.OXTIDE.QAVENDO",  // y 100
    "DRUMVELT.SKORRA.IMBLEX",  // y 80
    "NOVELQUIN.TRAVESH.DWEM",  // y 60
    "ZIMMERGLO.VANDREK.OTTU",  // y 40
    "FELDSPUR.GRAUMEX.KOBIT",  // y 20
};

// Texture 8: the credits, stamped at x = 5.
inline constexpr const char* TEXT_CREDIT_TOP = "     LUMIGRAF         ";     // y 200
inline constexpr const char* TEXT_CREDIT_MIDDLE = "       ZIRN           ";  // y 140
inline constexpr const char* TEXT_CREDIT_BOTTOM = "       PRAEL          ";  // y 90

// Texture 9: the logo, a picture drawn with the "0" and "-" glyphs above the
// names; line i is stamped at x = 2, y = 240 - 15 * i.
constexpr int TEXT_LOGO_LINES = 15;
constexpr int TEXT_LOGO_LENGTH = 25;
inline constexpr const char* TEXT_LOGO[TEXT_LOGO_LINES] = {
    "           0   0         ",
    "        0         0      ",
    "      0   0000000   0    ",
    "        00       00      ",
    "    0  00         00  0  ",
    "      00           00    ",
    "   0  00           00  0 ",
    "    ---- --- -  -- ----- ",
    "     -- ---- --   ----   ",
    "                         ",
    "  LUMIGRAF . ORVID . 2000",
    "                         ",
    "      <ZIRN>   <PRAEL>   ",
    "                         ",
    "                         ",
};

// Every line of a table has the length its layout is built for.
constexpr bool TextLinesHaveLength(const char* const* lines, int count, std::size_t length)
{
    for (int i = 0; i < count; ++i) {
        if (std::string_view(lines[i]).size() != length)
            return false;
    }
    return true;
}
static_assert(TextLinesHaveLength(TEXT_GREETINGS, TEXT_GREETING_LINES, TEXT_GREETING_LENGTH));
static_assert(TextLinesHaveLength(TEXT_LOGO, TEXT_LOGO_LINES, TEXT_LOGO_LENGTH));
