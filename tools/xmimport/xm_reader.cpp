// Reading an XM file: the header, the packed patterns, the instruments with
// their sample headers and delta-coded or ADPCM-packed sample data, in the
// order of version 0x0104 or of the older 0x0102 and 0x0103. Every size and
// offset is checked against the file before it is followed; where the file
// ends early, what it lacks is empty and counted; any thread.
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
// A pattern header: its length, packing type, row count and packed size; in
// version 0x0102 the row count is one byte, the count less one.
constexpr uint64_t XM_PATTERN_FIELDS = 9;
constexpr uint64_t XM_PATTERN_FIELDS_ONE_BYTE_ROWS = 8;
// An instrument header: the sample count ends at 29; with samples, the sample
// map, envelopes, auto-vibrato and fadeout end at 241.
constexpr uint64_t XM_INSTRUMENT_COUNT_FIELDS = 29;
constexpr uint64_t XM_INSTRUMENT_FIELDS = 241;
// A sample header: length, loop, volume, finetune, type, panning, relative
// note and the byte that marks packed data, before the name.
constexpr uint64_t XM_SAMPLE_FIELDS = 18;
// 8-bit data marked 0xAD is 4-bit ADPCM: a table of 16 signed deltas, then
// one nibble per value.
constexpr uint8_t XM_SAMPLE_ADPCM = 0xAD;
constexpr uint64_t XM_ADPCM_TABLE_BYTES = 16;

struct Reader {
    const uint8_t* data;
    uint64_t size;
    std::string& error;
    uint16_t version = XM_VERSION;
    // Set where a structure runs past the end of the file: everything from
    // there on is missing.
    bool ended = false;

    bool Has(uint64_t at, uint64_t bytes) const { return at <= size && bytes <= size - at; }
    uint8_t U8(uint64_t at) const { return data[at]; }
    uint16_t U16(uint64_t at) const { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); }
    uint32_t U32(uint64_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }

    bool End()
    {
        ended = true;
        return true;
    }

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

// A sample whose data is still to be read: after its instrument's sample
// headers in version 0x0104, after all the patterns in the older versions.
struct SampleData {
    XmSample* sample;
    uint32_t bytes;  // the header's length: bytes, or values when ADPCM-packed
    bool adpcm;
};

bool ReadHeader(Reader& r, XmSong& song, uint64_t& next)
{
    if (!r.Has(0, XM_HEADER_SIZE_AT + 4)) return r.Fail("header: the file ends inside the song header");
    r.version = r.U16(XM_VERSION_AT);
    if (r.version < XM_VERSION_OLDEST || r.version > XM_VERSION)
        return r.Fail("version 0x%04X, only XM versions 0x0102 to 0x0104 are read", r.version);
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
// of a cell that has all five. Only `present` of the `packed` bytes are in
// the file when it ends inside them: the cells read whole are kept, the cell
// it ends in is dropped, the rows after it are empty, and `cutShort` is set.
bool UnpackPattern(Reader& r, uint32_t number, uint64_t at, uint32_t packed, uint32_t present, XmPattern& pattern,
                   uint16_t channels, bool& cutShort)
{
    const bool cut = present < packed;
    uint64_t p = 0;
    for (uint32_t row = 0; row < pattern.rows; row++) {
        for (uint32_t channel = 0; channel < channels; channel++) {
            if (p >= present) {
                if (cut) return cutShort = true;
                return r.Fail("pattern %u: packed data of %u bytes ends in row %u at channel %u", number, packed, row,
                              channel);
            }
            uint8_t fields[5] = {};
            const uint8_t first = r.U8(at + p++);
            const uint8_t fieldsPresent = (first & 0x80) ? first : 0x1F;
            int field = 0;
            if (!(first & 0x80)) fields[field++] = first;
            for (; field < 5; field++) {
                if (!(fieldsPresent & (1u << field))) continue;
                if (p >= present) {
                    if (cut) return cutShort = true;
                    return r.Fail("pattern %u: packed data of %u bytes ends inside the cell of row %u, channel %u",
                                  number, packed, row, channel);
                }
                fields[field] = r.U8(at + p++);
            }
            if (fields[0] | fields[1] | fields[2] | fields[3] | fields[4])
                pattern.cells.push_back({static_cast<uint16_t>(row), static_cast<uint16_t>(channel), fields[0],
                                          fields[1], fields[2], fields[3], fields[4]});
        }
    }
    return true;
}

// The file ends at pattern `from`: it and every later pattern the song keeps
// count as cut; those not read at all stay out of `patterns`, and orders
// naming them play 64 empty rows.
bool EndPatterns(Reader& r, XmSong& song, uint32_t from)
{
    const uint32_t kept = std::min(song.patternCount, XM_MAX_PATTERNS);
    if (from < kept) song.patternsCut += kept - from;
    return r.End();
}

bool ReadPatterns(Reader& r, XmSong& song, uint64_t& at)
{
    const bool oneByteRows = r.version == XM_VERSION_ONE_BYTE_ROWS;
    const uint64_t fields = oneByteRows ? XM_PATTERN_FIELDS_ONE_BYTE_ROWS : XM_PATTERN_FIELDS;
    for (uint32_t n = 0; n < song.patternCount; n++) {
        if (r.ended || !r.Has(at, fields)) return EndPatterns(r, song, n);
        const uint32_t headerLength = r.U32(at);
        const uint16_t rows = oneByteRows ? static_cast<uint16_t>(r.U8(at + 5) + 1) : r.U16(at + 5);
        const uint16_t packed = r.U16(at + fields - 2);
        if (headerLength < fields)
            return r.Fail("pattern %u: header length %u, shorter than its %u bytes of fields", n, headerLength,
                          static_cast<uint32_t>(fields));
        if (!r.Has(at, headerLength)) return EndPatterns(r, song, n);
        const uint64_t data = at + headerLength;
        const uint32_t present = static_cast<uint32_t>(std::min<uint64_t>(packed, r.size - data));
        // Patterns past XM's 256 cannot be named by an order: only skipped.
        XmPattern* pattern = nullptr;
        if (n < XM_MAX_PATTERNS) {
            song.patterns.emplace_back();
            pattern = &song.patterns.back();
        }
        bool cutShort = false;
        if (packed != 0 && pattern != nullptr) {
            if (rows == 0) return r.Fail("pattern %u: 0 rows, but %u bytes of packed data", n, packed);
            // Refused rather than cut with a loss line: XM has no longer
            // pattern, a cut one would change the song's length, and the
            // module numbers rows in 8 bits, so a pattern loop set past row
            // 255 would return to the row 256 before it.
            if (rows > XM_MAX_ROWS) return r.Fail("pattern %u: %u rows, more than the 256 rows XM has", n, rows);
            pattern->rows = rows;
            if (!UnpackPattern(r, n, data, packed, present, *pattern, song.channels, cutShort)) return false;
        }
        // Data that runs past the end of the file after the last row loses
        // nothing of this pattern, only what follows it.
        if (present < packed) return EndPatterns(r, song, cutShort ? n : n + 1);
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
// keeps the count of `values` in the file, for the converter to report the cut.
void DecodeDeltas(const Reader& r, uint64_t at, uint32_t values, XmSample& sample)
{
    sample.length = values;
    const uint32_t count = std::min(values, XM_MAX_SAMPLE_VALUES);
    sample.values.resize(count);
    if (sample.type & XM_SAMPLE_16BIT) {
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

// Undoes 4-bit ADPCM packing: after the table of 16 deltas, each byte holds
// the nibbles of two values, the low nibble first, each naming the table's
// delta to the value before it, from 0, modulo 256 like 8-bit delta coding.
void DecodeAdpcm(const Reader& r, uint64_t at, uint32_t values, XmSample& sample)
{
    sample.length = values;
    const uint32_t count = std::min(values, XM_MAX_SAMPLE_VALUES);
    sample.values.resize(count);
    const uint64_t nibbles = at + XM_ADPCM_TABLE_BYTES;
    uint8_t value = 0;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t pair = r.U8(nibbles + i / 2);
        const uint8_t nibble = (i & 1) ? pair >> 4 : pair & 0x0F;
        value = static_cast<uint8_t>(value + r.U8(at + nibble));
        sample.values[i] = static_cast<int8_t>(value);
    }
}

// The queued samples' data from `at`, one after the other. Where the file
// ends inside it, a sample keeps the whole values there and the samples after
// it have none; each that lost values is counted.
void ReadSampleData(Reader& r, XmSong& song, uint64_t& at, const std::vector<SampleData>& queue)
{
    for (const SampleData& d : queue) {
        XmSample& sample = *d.sample;
        const bool wide = (sample.type & XM_SAMPLE_16BIT) != 0;
        const uint32_t declared = d.adpcm || !wide ? d.bytes : d.bytes / 2;
        const uint64_t stored = d.adpcm ? XM_ADPCM_TABLE_BYTES + (uint64_t{d.bytes} + 1) / 2 : d.bytes;
        const uint64_t present = r.ended ? 0 : std::min<uint64_t>(stored, r.size - at);
        if (d.adpcm) {
            const uint64_t nibbles = present < XM_ADPCM_TABLE_BYTES ? 0 : 2 * (present - XM_ADPCM_TABLE_BYTES);
            DecodeAdpcm(r, at, static_cast<uint32_t>(std::min<uint64_t>(declared, nibbles)), sample);
        } else {
            DecodeDeltas(r, at, static_cast<uint32_t>(wide ? present / 2 : present), sample);
        }
        if (sample.length < declared) {
            song.samplesCut++;
            // A loop the cut leaves no values for is part of that one loss.
            if (sample.loopStart >= sample.length) sample.loopLength = 0;
        }
        if (present < stored) r.End();
        at += stored;
    }
}

// Instrument n's header and sample headers, its samples queued for their
// data. Where the file ends inside them the instrument stays empty, and the
// reader has ended.
bool ReadInstrumentHeader(Reader& r, uint32_t n, uint64_t& at, XmInstrument& instrument,
                          std::vector<SampleData>& queue)
{
    if (!r.Has(at, 4)) return r.End();
    const uint32_t headerSize = r.U32(at);
    if (headerSize < XM_INSTRUMENT_COUNT_FIELDS)
        return r.Fail("instrument %u: header size %u, shorter than the 29 bytes that count its samples", n, headerSize);
    if (!r.Has(at, headerSize)) return r.End();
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
    uint64_t header = at + headerSize;
    if (!r.Has(header, uint64_t{sampleHeaderSize} * sampleCount)) return r.End();

    std::memcpy(instrument.noteSample, r.data + at + 33, sizeof instrument.noteSample);
    ReadEnvelope(r, at + 129, at + 225, at + 227, at + 233, instrument.volume);
    ReadEnvelope(r, at + 177, at + 226, at + 230, at + 234, instrument.panning);
    instrument.vibratoType = r.U8(at + 235);
    instrument.vibratoSweep = r.U8(at + 236);
    instrument.vibratoDepth = r.U8(at + 237);
    instrument.vibratoRate = r.U8(at + 238);
    instrument.fadeout = r.U16(at + 239);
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
        if (sample.type & XM_SAMPLE_16BIT) {
            loopStart /= 2;
            loopLength /= 2;
        }
        sample.loopStart = loopStart;
        sample.loopLength = loopLength;
        // The packing is for 8-bit data: a 16-bit sample with the mark is
        // delta-coded like any other.
        const bool adpcm = r.U8(header + 17) == XM_SAMPLE_ADPCM && !(sample.type & XM_SAMPLE_16BIT);
        queue.push_back({&sample, bytes, adpcm});
    }
    at = header;
    return true;
}

// The instruments from `at`, each sample's data read right after its
// instrument's headers when `dataFollows` (version 0x0104), else only queued.
// Where the patterns follow the instruments, those past the 128 kept are
// walked over to find them; their data comes last and is never read.
bool ReadInstruments(Reader& r, XmSong& song, uint64_t& at, std::vector<SampleData>& queue, bool dataFollows)
{
    const uint32_t kept = static_cast<uint32_t>(song.instruments.size());
    const uint32_t walked = dataFollows ? kept : song.instrumentCount;
    for (uint32_t n = 0; n < walked; n++) {
        XmInstrument skipped;
        std::vector<SampleData> skippedData;
        const bool keep = n < kept;
        if (!r.ended &&
            !ReadInstrumentHeader(r, n + 1, at, keep ? song.instruments[n] : skipped, keep ? queue : skippedData))
            return false;
        if (r.ended) {
            if (keep) song.instrumentsCut = kept - n;
            return true;
        }
        if (dataFollows) {
            ReadSampleData(r, song, at, queue);
            queue.clear();
        }
    }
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
    if (!ReadHeader(r, song, at)) return false;
    // Instruments past XM's 128 cannot be named by a cell: not read.
    song.instruments.resize(std::min(song.instrumentCount, XM_MAX_INSTRUMENTS));
    std::vector<SampleData> queue;
    if (r.version == XM_VERSION) return ReadPatterns(r, song, at) && ReadInstruments(r, song, at, queue, true);
    if (!ReadInstruments(r, song, at, queue, false) || !ReadPatterns(r, song, at)) return false;
    ReadSampleData(r, song, at, queue);
    return true;
}
