// Reading an XM file: the header, the packed patterns, the instruments with
// their sample headers and delta-coded sample data. Every size and offset is
// checked against the file before it is followed; any thread.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tools/xmimport/xm_import.h"
#include "tools/xmimport/xm_song.h"

namespace {

constexpr char XM_ID[] = "Extended Module: ";
constexpr size_t XM_ID_BYTES = sizeof XM_ID - 1;

// Where the song's fields lie: the header size counts from its own field at
// 60, and 20 bytes of fields come before the order table.
constexpr uint64_t XM_VERSION_AT = 58;
constexpr uint64_t XM_HEADER_SIZE_AT = 60;
constexpr uint64_t XM_HEADER_FIELDS = 20;
// A pattern header: its length, packing type, row count and packed size.
constexpr uint64_t XM_PATTERN_FIELDS = 9;
// An instrument header: the sample count ends at 29; with samples, the sample
// map, envelopes, auto-vibrato and fadeout end at 241.
constexpr uint64_t XM_INSTRUMENT_COUNT_FIELDS = 29;
constexpr uint64_t XM_INSTRUMENT_FIELDS = 241;
// A sample header: length, loop, volume, finetune, type, panning, relative
// note and the byte that marks packed data, before the name.
constexpr uint64_t XM_SAMPLE_FIELDS = 18;
constexpr uint8_t XM_SAMPLE_ADPCM = 0xAD;

struct Reader {
    const uint8_t* data;
    uint64_t size;
    std::string& error;

    bool Has(uint64_t at, uint64_t bytes) const { return at <= size && bytes <= size - at; }
    uint8_t U8(uint64_t at) const { return data[at]; }
    uint16_t U16(uint64_t at) const { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); }
    uint32_t U32(uint64_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }

    bool Fail(const char* format, ...)
    {
        char line[200];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        error = line;
        return false;
    }
};

bool ReadHeader(Reader& r, XmSong& song, uint64_t& next)
{
    if (!r.Has(0, XM_HEADER_SIZE_AT + 4)) return r.Fail("header: the file ends inside the song header");
    const uint16_t version = r.U16(XM_VERSION_AT);
    if (version != XM_VERSION) return r.Fail("version 0x%04X, only XM version 0x0104 is read", version);
    const uint32_t headerSize = r.U32(XM_HEADER_SIZE_AT);
    if (headerSize < XM_HEADER_FIELDS)
        return r.Fail("header size %u, shorter than the song's %llu bytes of fields", headerSize,
                      (unsigned long long)XM_HEADER_FIELDS);
    if (!r.Has(XM_HEADER_SIZE_AT, headerSize))
        return r.Fail("header size %u runs past the end of the file", headerSize);
    const uint64_t at = XM_HEADER_SIZE_AT + 4;
    song.songLength = r.U16(at);
    song.restart = r.U16(at + 2);
    song.channels = r.U16(at + 4);
    song.patternCount = r.U16(at + 6);
    song.instrumentCount = r.U16(at + 8);
    song.flags = r.U16(at + 10);
    song.speed = r.U16(at + 12);
    song.bpm = r.U16(at + 14);
    if (song.songLength == 0) return r.Fail("song length 0: the order list is empty");
    if (song.songLength > XM_MAX_ORDERS)
        return r.Fail("song length %u, more than the 256 orders XM has", song.songLength);
    if (song.songLength > headerSize - XM_HEADER_FIELDS)
        return r.Fail("song length %u, but the header of %u bytes has room for %u", song.songLength, headerSize,
                      headerSize - static_cast<uint32_t>(XM_HEADER_FIELDS));
    if (song.channels == 0) return r.Fail("channel count 0");
    std::memcpy(song.orders, r.data + XM_HEADER_SIZE_AT + XM_HEADER_FIELDS, song.songLength);
    next = XM_HEADER_SIZE_AT + headerSize;
    return true;
}

// The packed cells: a byte with bit 7 set says which of note, instrument,
// volume, effect and parameter follow (bits 0..4); any other byte is the note
// of a cell that has all five.
bool UnpackPattern(Reader& r, uint32_t number, uint64_t at, uint32_t packed, XmPattern& pattern, uint16_t channels)
{
    uint64_t p = 0;
    for (uint32_t row = 0; row < pattern.rows; row++) {
        for (uint32_t channel = 0; channel < channels; channel++) {
            if (p >= packed)
                return r.Fail("pattern %u: packed data of %u bytes ends in row %u at channel %u", number, packed, row,
                              channel);
            uint8_t fields[5] = {};
            const uint8_t first = r.U8(at + p++);
            const uint8_t present = (first & 0x80) ? first : 0x1F;
            int field = 0;
            if (!(first & 0x80)) fields[field++] = first;
            for (; field < 5; field++) {
                if (!(present & (1u << field))) continue;
                if (p >= packed)
                    return r.Fail("pattern %u: packed data of %u bytes ends inside the cell of row %u, channel %u",
                                  number, packed, row, channel);
                fields[field] = r.U8(at + p++);
            }
            if (fields[0] | fields[1] | fields[2] | fields[3] | fields[4])
                pattern.cells.push_back({static_cast<uint16_t>(row), static_cast<uint16_t>(channel), fields[0],
                                          fields[1], fields[2], fields[3], fields[4]});
        }
    }
    return true;
}

bool ReadPatterns(Reader& r, XmSong& song, uint64_t& at)
{
    for (uint32_t n = 0; n < song.patternCount; n++) {
        if (!r.Has(at, XM_PATTERN_FIELDS)) return r.Fail("pattern %u: the file ends inside its header", n);
        const uint32_t headerLength = r.U32(at);
        const uint16_t rows = r.U16(at + 5);
        const uint16_t packed = r.U16(at + 7);
        if (headerLength < XM_PATTERN_FIELDS)
            return r.Fail("pattern %u: header length %u, shorter than its 9 bytes of fields", n, headerLength);
        if (!r.Has(at, headerLength)) return r.Fail("pattern %u: header length %u runs past the end of the file", n, headerLength);
        const uint64_t data = at + headerLength;
        if (!r.Has(data, packed)) return r.Fail("pattern %u: packed data runs past the end of the file", n);
        // Patterns past XM's 256 cannot be named by an order: only skipped.
        XmPattern* pattern = nullptr;
        if (n < XM_MAX_PATTERNS) {
            song.patterns.emplace_back();
            pattern = &song.patterns.back();
        }
        if (packed != 0 && pattern != nullptr) {
            if (rows == 0) return r.Fail("pattern %u: 0 rows, but %u bytes of packed data", n, packed);
            // Refused rather than cut with a loss line: XM has no longer
            // pattern, a cut one would change the song's length, and the
            // module numbers rows in 8 bits, so a pattern loop set past row
            // 255 would return to the row 256 before it.
            if (rows > XM_MAX_ROWS) return r.Fail("pattern %u: %u rows, more than the 256 rows XM has", n, rows);
            pattern->rows = rows;
            if (!UnpackPattern(r, n, data, packed, *pattern, song.channels)) return false;
        }
        at = data + packed;
    }
    return true;
}

// The points lie at `points`; the counts and indices of both envelopes
// interleave (volume count at 225, panning count at 226, then volume sustain,
// loop start and loop end at 227..229, the panning ones at 230..232), so
// `count` gives this envelope's count and `indices` its three indices.
void ReadEnvelope(const Reader& r, uint64_t points, uint64_t count, uint64_t indices, uint64_t flags,
                  XmEnvelope& envelope)
{
    envelope.count = r.U8(count);
    envelope.sustain = r.U8(indices);
    envelope.loopStart = r.U8(indices + 1);
    envelope.loopEnd = r.U8(indices + 2);
    envelope.flags = r.U8(flags);
    for (uint32_t i = 0; i < XM_ENVELOPE_POINTS; i++) {
        envelope.tick[i] = r.U16(points + 4 * i);
        envelope.value[i] = r.U16(points + 4 * i + 2);
    }
}

// Undoes XM's delta coding: each stored value is the difference to the one
// before it, per sample, from 0. Only the values the module can hold are
// decoded, so a huge sample costs no more memory than a kept one; `length`
// keeps the file's count, for the converter to report the cut.
void DecodeSample(const Reader& r, uint64_t at, uint32_t bytes, XmSample& sample)
{
    const bool wide = (sample.type & XM_SAMPLE_16BIT) != 0;
    sample.length = wide ? bytes / 2 : bytes;
    const uint32_t count = std::min(sample.length, XM_MAX_SAMPLE_VALUES);
    sample.values.resize(count);
    if (wide) {
        uint16_t value = 0;
        for (uint32_t i = 0; i < count; i++) {
            value = static_cast<uint16_t>(value + r.U16(at + 2 * uint64_t{i}));
            sample.values[i] = static_cast<int16_t>(value);
        }
    } else {
        uint8_t value = 0;
        for (uint32_t i = 0; i < count; i++) {
            value = static_cast<uint8_t>(value + r.U8(at + i));
            sample.values[i] = static_cast<int8_t>(value);
        }
    }
}

bool ReadInstrument(Reader& r, uint32_t n, uint64_t& at, XmInstrument& instrument)
{
    if (!r.Has(at, 4)) return r.Fail("instrument %u: the file ends before its header", n);
    const uint32_t headerSize = r.U32(at);
    if (headerSize < XM_INSTRUMENT_COUNT_FIELDS)
        return r.Fail("instrument %u: header size %u, shorter than the 29 bytes that count its samples", n, headerSize);
    if (!r.Has(at, headerSize)) return r.Fail("instrument %u: header size %u runs past the end of the file", n, headerSize);
    const uint16_t sampleCount = r.U16(at + 27);
    if (sampleCount == 0) {
        at += headerSize;
        return true;
    }
    if (headerSize < XM_INSTRUMENT_FIELDS)
        return r.Fail("instrument %u: header size %u, too short for the sample map and envelopes of its %u samples "
                      "(241 bytes)",
                      n, headerSize, sampleCount);
    const uint32_t sampleHeaderSize = r.U32(at + 29);
    if (sampleHeaderSize < XM_SAMPLE_FIELDS)
        return r.Fail("instrument %u: sample header size %u, shorter than its 18 bytes of fields", n, sampleHeaderSize);
    std::memcpy(instrument.noteSample, r.data + at + 33, sizeof instrument.noteSample);
    ReadEnvelope(r, at + 129, at + 225, at + 227, at + 233, instrument.volume);
    ReadEnvelope(r, at + 177, at + 226, at + 230, at + 234, instrument.panning);
    instrument.vibratoType = r.U8(at + 235);
    instrument.vibratoSweep = r.U8(at + 236);
    instrument.vibratoDepth = r.U8(at + 237);
    instrument.vibratoRate = r.U8(at + 238);
    instrument.fadeout = r.U16(at + 239);

    uint64_t header = at + headerSize;
    if (!r.Has(header, uint64_t{sampleHeaderSize} * sampleCount))
        return r.Fail("instrument %u: %u sample headers of %u bytes run past the end of the file", n, sampleCount,
                      sampleHeaderSize);
    uint64_t data = header + uint64_t{sampleHeaderSize} * sampleCount;
    instrument.samples.resize(sampleCount);
    for (uint32_t i = 0; i < sampleCount; i++, header += sampleHeaderSize) {
        XmSample& sample = instrument.samples[i];
        const uint32_t bytes = r.U32(header);
        uint32_t loopStart = r.U32(header + 4);
        uint32_t loopLength = r.U32(header + 8);
        sample.volume = r.U8(header + 12);
        sample.finetune = static_cast<int8_t>(r.U8(header + 13));
        sample.type = r.U8(header + 14);
        sample.panning = r.U8(header + 15);
        sample.relativeNote = static_cast<int8_t>(r.U8(header + 16));
        if (r.U8(header + 17) == XM_SAMPLE_ADPCM)
            return r.Fail("instrument %u sample %u: ADPCM-packed data, which XM 0x0104 does not have", n, i);
        if (!r.Has(data, bytes))
            return r.Fail("instrument %u sample %u: %u bytes of sample data run past the end of the file", n, i, bytes);
        if (sample.type & XM_SAMPLE_16BIT) {
            loopStart /= 2;
            loopLength /= 2;
        }
        sample.loopStart = loopStart;
        sample.loopLength = loopLength;
        DecodeSample(r, data, bytes, sample);
        data += bytes;
    }
    at = data;
    return true;
}

}  // namespace

bool XmIsXm(const uint8_t* data, size_t size)
{
    // Some trackers write the id with a small "m".
    if (size < XM_ID_BYTES) return false;
    for (size_t i = 0; i < XM_ID_BYTES; i++) {
        const char c = static_cast<char>(data[i]);
        if (c != XM_ID[i] && !(i == 9 && c == 'm')) return false;
    }
    return true;
}

bool XmReadSong(const uint8_t* data, size_t size, XmSong& song, std::string& error)
{
    Reader r{data, size, error};
    if (!XmIsXm(data, size)) return r.Fail("not an XM file: it does not begin with \"Extended Module: \"");
    uint64_t at = 0;
    if (!ReadHeader(r, song, at) || !ReadPatterns(r, song, at)) return false;
    // Instruments past XM's 128 cannot be named by a cell: not read.
    const uint32_t kept = song.instrumentCount < XM_MAX_INSTRUMENTS ? song.instrumentCount : XM_MAX_INSTRUMENTS;
    song.instruments.resize(kept);
    for (uint32_t n = 0; n < kept; n++)
        if (!ReadInstrument(r, n + 1, at, song.instruments[n])) return false;
    return true;
}
