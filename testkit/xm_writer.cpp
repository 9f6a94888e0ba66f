// The XM writer: header, patterns, then each instrument with its sample
// headers and sample data, all little-endian; or, for versions before 0x0104,
// the instruments with their sample headers, the patterns, then all sample data.
#include "testkit/xm_writer.h"

#include <algorithm>

namespace {

struct XmBytes {
    std::vector<uint8_t> b;
    void U8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) { U8(v), U8(v >> 8); }
    void U32(uint32_t v) { U16(v), U16(v >> 16); }
    void Text(const std::string& s, size_t size)
    {
        for (size_t i = 0; i < size; i++) U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    void Zeros(size_t n) { b.insert(b.end(), n, 0); }
};

constexpr uint8_t XM_PACKED = 0x80;  // a packed cell's flag byte: one bit per field that follows

void XmPutCell(XmBytes& out, const XmWriterCell& c)
{
    const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
    if (std::all_of(fields, fields + 5, [](uint8_t f) { return f != 0; })) {
        for (uint8_t f : fields) out.U8(f);  // the whole form: the note byte has bit 7 clear
        return;
    }
    uint8_t flag = XM_PACKED;
    for (int i = 0; i < 5; i++)
        if (fields[i] != 0) flag |= static_cast<uint8_t>(1 << i);
    out.U8(flag);
    for (uint8_t f : fields)
        if (f != 0) out.U8(f);
}

// Returns where the packed data begins.
size_t XmPutPattern(XmBytes& out, const XmWriterPattern& p, uint16_t channels, uint16_t version)
{
    std::vector<XmWriterCell> cells = p.cells;
    std::stable_sort(cells.begin(), cells.end(), [](const XmWriterCell& a, const XmWriterCell& b) {
        return a.row != b.row ? a.row < b.row : a.channel < b.channel;
    });
    XmBytes data;
    size_t next = 0;
    for (uint32_t row = 0; row < p.rows && !p.noData; row++) {
        for (uint16_t ch = 0; ch < channels; ch++) {
            if (next < cells.size() && cells[next].row == row && cells[next].channel == ch)
                XmPutCell(data, cells[next++]);
            else
                data.U8(XM_PACKED);  // an empty cell
        }
    }
    if (version == 0x0102) {
        out.U32(8);  // pattern header length: the row count is a byte
        out.U8(0);   // packing type
        out.U8(p.rows - 1u);
    } else {
        out.U32(9);
        out.U8(0);
        out.U16(p.rows);
    }
    out.U16(static_cast<uint32_t>(data.b.size()));
    const size_t start = out.b.size();
    out.b.insert(out.b.end(), data.b.begin(), data.b.end());
    return start;
}

void XmPutEnvelopePoints(XmBytes& out, const XmWriterEnvelope& env)
{
    for (size_t i = 0; i < 12; i++) {
        out.U16(i < env.points.size() ? env.points[i].first : 0);
        out.U16(i < env.points.size() ? env.points[i].second : 0);
    }
}

uint8_t XmEnvelopeType(const XmWriterEnvelope& env)
{
    return static_cast<uint8_t>((env.on ? 1 : 0) | (env.sustainOn ? 2 : 0) | (env.loopOn ? 4 : 0));
}

// The sample's stored bytes: each value as the difference to the one before,
// or the packed bytes as given.
void XmPutSampleData(XmBytes& out, const XmWriterSample& s)
{
    if (!s.adpcm.empty()) {
        out.b.insert(out.b.end(), s.adpcm.begin(), s.adpcm.end());
        return;
    }
    int32_t previous = 0;
    for (int32_t v : s.values) {
        if (s.is16)
            out.U16(static_cast<uint32_t>(v - previous));
        else
            out.U8(static_cast<uint32_t>(v - previous));
        previous = v;
    }
}

// The instrument's header and its sample headers, without the sample data.
void XmPutInstrumentHeaders(XmBytes& out, const XmWriterInstrument& ins)
{
    constexpr uint32_t HEADER_SIZE = 263, BARE_HEADER_SIZE = 29, SAMPLE_HEADER_SIZE = 40;
    constexpr uint8_t ADPCM_MARK = 0xAD;
    const size_t start = out.b.size();
    out.U32(ins.samples.empty() ? BARE_HEADER_SIZE : HEADER_SIZE);
    out.Text("instrument", 22);
    out.U8(0);  // type
    out.U16(static_cast<uint32_t>(ins.samples.size()));
    if (ins.samples.empty()) return;
    out.U32(SAMPLE_HEADER_SIZE);
    for (uint8_t s : ins.noteSample) out.U8(s);
    XmPutEnvelopePoints(out, ins.volEnv);
    XmPutEnvelopePoints(out, ins.panEnv);
    out.U8(static_cast<uint32_t>(ins.volEnv.points.size()));
    out.U8(static_cast<uint32_t>(ins.panEnv.points.size()));
    out.U8(ins.volEnv.sustain), out.U8(ins.volEnv.loopStart), out.U8(ins.volEnv.loopEnd);
    out.U8(ins.panEnv.sustain), out.U8(ins.panEnv.loopStart), out.U8(ins.panEnv.loopEnd);
    out.U8(XmEnvelopeType(ins.volEnv)), out.U8(XmEnvelopeType(ins.panEnv));
    out.U8(ins.vibratoType), out.U8(ins.vibratoSweep), out.U8(ins.vibratoDepth), out.U8(ins.vibratoRate);
    out.U16(ins.fadeout);
    out.Zeros(start + HEADER_SIZE - out.b.size());  // reserved up to the stated size

    for (const XmWriterSample& s : ins.samples) {
        const uint32_t width = s.is16 ? 2 : 1;
        out.U32(static_cast<uint32_t>(s.values.size()) * width);
        out.U32(s.loopStart * width);
        out.U32(s.loopLength * width);
        out.U8(s.volume);
        out.U8(static_cast<uint8_t>(s.finetune));
        out.U8(static_cast<uint32_t>(s.loop | (s.is16 ? 0x10 : 0)));
        out.U8(s.panning);
        out.U8(static_cast<uint8_t>(s.relativeNote));
        out.U8(s.adpcm.empty() ? 0 : ADPCM_MARK);
        out.Text("sample", 22);
    }
}

}  // namespace

std::vector<uint8_t> XmWriteSong(const XmWriterSong& song, XmWriterLayout* layout)
{
    constexpr uint32_t HEADER_SIZE = 276;  // counted from its own field: 20 bytes and the order table
    XmWriterLayout own;
    XmWriterLayout& where = layout != nullptr ? *layout : own;
    where = {};
    XmBytes out;
    out.Text("Extended Module: ", 17);
    out.Text(song.name, 20);
    out.U8(0x1A);
    out.Text("talus import tests", 20);
    out.U16(song.version);
    out.U32(HEADER_SIZE);
    out.U16(static_cast<uint32_t>(song.orders.size()));
    out.U16(song.restart);
    out.U16(song.channels);
    out.U16(static_cast<uint32_t>(song.patterns.size()));
    out.U16(static_cast<uint32_t>(song.instruments.size()));
    out.U16(song.linear ? 1 : 0);
    out.U16(song.speed);
    out.U16(song.bpm);
    for (size_t i = 0; i < 256; i++) out.U8(i < song.orders.size() ? song.orders[i] : 0);
    // Before version 0x0104 the instruments and their sample headers come
    // first, and all sample data follows the patterns.
    const bool instrumentsFirst = song.version < 0x0104;
    auto putHeaders = [&](const XmWriterInstrument& ins) {
        where.instruments.push_back(out.b.size());
        XmPutInstrumentHeaders(out, ins);
    };
    if (instrumentsFirst)
        for (const XmWriterInstrument& ins : song.instruments) putHeaders(ins);
    for (const XmWriterPattern& p : song.patterns)
        where.patternData.push_back(XmPutPattern(out, p, song.channels, song.version));
    for (const XmWriterInstrument& ins : song.instruments) {
        if (!instrumentsFirst) putHeaders(ins);
        for (const XmWriterSample& s : ins.samples) {
            where.sampleData.push_back(out.b.size());
            XmPutSampleData(out, s);
        }
    }
    return out.b;
}
