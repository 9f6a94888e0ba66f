// Parsing, checking and packing of the tracker-style pattern text.
#include "tools/songbuild/pattern_text.h"

#include <cstdio>
#include <sstream>

#include "player/format.h"

static const char* const NOTE_NAMES[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};

std::string SongNoteName(uint8_t note)
{
    if (note == SONG_KEY_OFF) return "===";
    if (note == 0) return "...";
    int index = note - 1;
    return std::string(NOTE_NAMES[index % 12]) + static_cast<char>('0' + index / 12);
}

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static bool ParseHexByte(const std::string& token, uint8_t& value)
{
    if (token.size() != 2 || HexDigit(token[0]) < 0 || HexDigit(token[1]) < 0) return false;
    value = static_cast<uint8_t>(HexDigit(token[0]) * 16 + HexDigit(token[1]));
    return true;
}

static bool ParseNote(const std::string& token, uint8_t& note)
{
    if (token == "...") return note = 0, true;
    if (token == "===") return note = SONG_KEY_OFF, true;
    if (token.size() != 3 || token[2] < '0' || token[2] > '7') return false;
    for (int i = 0; i < 12; i++) {
        if (token.compare(0, 2, NOTE_NAMES[i]) == 0) {
            note = static_cast<uint8_t>((token[2] - '0') * 12 + i + 1);
            return true;
        }
    }
    return false;
}

// "F03", "H01", "Z00": a main effect (base-36 digit) and a hex parameter;
// "EA2": sub-command A of E with value 2.
static bool ParseEffect(const std::string& token, int16_t& effect, uint8_t& param)
{
    if (token == "...") return effect = SONG_NO_EFFECT, param = 0, true;
    if (token.size() != 3) return false;
    char c = token[0];
    if (c == 'E') {
        int sub = HexDigit(token[1]);
        int value = HexDigit(token[2]);
        if (sub < 0 || value < 0) return false;
        effect = static_cast<int16_t>(0x24 + sub);
        param = static_cast<uint8_t>(value);
        return true;
    }
    int code;
    if (c >= '0' && c <= '9') code = c - '0';
    else if (c >= 'A' && c <= 'Z') code = c - 'A' + 10;
    else return false;
    effect = static_cast<int16_t>(code);
    return ParseHexByte(token.substr(1), param);
}

static bool ParseCell(const std::string& field, SongCell& cell, std::string& why)
{
    std::istringstream in(field);
    std::string note, instrument, volume, effect, extra;
    if (!(in >> note >> instrument >> volume >> effect) || (in >> extra)) {
        why = "a cell needs four fields (note instrument volume effect), found \"" + field + "\"";
        return false;
    }
    if (!ParseNote(note, cell.note)) return why = "note \"" + note + "\"", false;
    if (instrument == "..") cell.instrument = 0;
    else if (!ParseHexByte(instrument, cell.instrument) || cell.instrument == 0)
        return why = "instrument \"" + instrument + "\"", false;
    if (cell.note == 0 && cell.instrument != 0)
        return why = "an instrument without a note (the row encoding stores them together)", false;
    if (volume == "..") cell.volume = 0;
    else if (!ParseHexByte(volume, cell.volume) || cell.volume == 0)
        return why = "volume \"" + volume + "\"", false;
    if (!ParseEffect(effect, cell.effect, cell.param)) return why = "effect \"" + effect + "\"", false;
    return true;
}

bool SongParsePattern(const std::string& text, SongPattern& pattern, std::string& error)
{
    pattern = SongPattern{};
    std::istringstream in(text);
    std::string line;
    uint32_t row = 0;
    for (uint32_t lineNumber = 1; std::getline(in, line); lineNumber++) {
        if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::vector<std::string> fields;
        size_t start = 0;
        for (;;) {
            size_t bar = line.find('|', start);
            fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (row >= SONG_ROWS) return error = where + "more than 64 rows", false;
        char rowText[8];
        std::snprintf(rowText, sizeof rowText, "%02u", row);
        if (fields[0].find_first_not_of(' ') == std::string::npos ||
            fields[0].substr(fields[0].find_first_not_of(' ')) != rowText)
            return error = where + "expected row " + rowText + ", found \"" + fields[0] + "\"", false;
        if (fields.size() != SONG_CHANNELS + 1)
            return error = where + "row " + rowText + " has " + std::to_string(fields.size() - 1) +
                           " cells, expected 16",
                   false;
        for (uint32_t ch = 0; ch < SONG_CHANNELS; ch++) {
            std::string why;
            if (!ParseCell(fields[ch + 1], pattern.cells[row][ch], why))
                return error = where + "channel " + std::to_string(ch) + ": " + why, false;
        }
        row++;
    }
    if (row != SONG_ROWS) return error = "found " + std::to_string(row) + " rows, expected 64", false;
    return true;
}

bool SongCheckPattern(const SongPattern& pattern, std::string& error)
{
    for (uint32_t row = 0; row < SONG_ROWS; row++) {
        for (uint32_t ch = 0; ch < SONG_CHANNELS; ch++) {
            const SongCell& c = pattern.cells[row][ch];
            std::string where = "row " + std::to_string(row) + " channel " + std::to_string(ch) + ": ";
            if (c.note != 0 && c.note != SONG_KEY_OFF && (c.note < SONG_NOTE_LOW || c.note > SONG_NOTE_HIGH))
                return error = where + "note " + SongNoteName(c.note) + " (" + std::to_string(c.note) +
                               ") lies outside 49..76",
                       false;
            if (c.note == SONG_KEY_OFF && c.instrument != 0)
                return error = where + "a key off carries an instrument", false;
            if (c.instrument != 0 && c.instrument > SONG_INSTRUMENTS && c.instrument != SONG_INSTRUMENT_ANY)
                return error = where + "instrument " + std::to_string(c.instrument) + " does not exist", false;
            if (c.volume != 0 && (c.volume < SONG_VOLUME_LOW || c.volume > SONG_VOLUME_HIGH))
                return error = where + "volume byte " + std::to_string(c.volume) + " lies outside 0x10..0x4F",
                       false;
            if (c.effect != SONG_NO_EFFECT && !SongEffectAllowed(static_cast<uint8_t>(c.effect)))
                return error = where + "effect code " + std::to_string(c.effect) + " is not one of F, H, Z, EA, EB",
                       false;
        }
    }
    return true;
}

std::vector<uint8_t> SongPackPattern(const SongPattern& pattern)
{
    std::vector<uint8_t> bytes = {SONG_ROWS & 0xFF, 0, 0, 0};
    for (uint32_t row = 0; row < SONG_ROWS; row++) {
        for (uint32_t ch = 0; ch < SONG_CHANNELS; ch++) {
            const SongCell& c = pattern.cells[row][ch];
            uint8_t flag = static_cast<uint8_t>(ch);
            if (c.note) flag |= CELL_NOTE;
            if (c.volume) flag |= CELL_VOLUME;
            if (c.effect != SONG_NO_EFFECT) flag |= CELL_EFFECT;
            if (flag == ch) continue;  // an empty cell has no entry
            bytes.push_back(flag);
            if (c.note) {
                bytes.push_back(c.note);
                bytes.push_back(c.instrument);
            }
            if (c.volume) bytes.push_back(c.volume);
            if (c.effect != SONG_NO_EFFECT) {
                bytes.push_back(static_cast<uint8_t>(c.effect));
                bytes.push_back(c.param);
            }
        }
        bytes.push_back(CELL_ROW_END);
    }
    return bytes;
}
