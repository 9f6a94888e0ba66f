// Writes the module: header, eleven instrument records, ten patterns and the
// delta-coded sample data, each at the place the frame gives it.
#include "tools/songbuild/module_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "player/format.h"
#include "tools/common/output_file.h"
#include "tools/songbuild/pattern_text.h"
#include "tools/songbuild/recipe.h"
#include "tools/songbuild/synth.h"

static void Put(std::vector<uint8_t>& bytes, size_t at, const void* data, size_t size)
{
    std::memcpy(bytes.data() + at, data, size);
}

// The sample values of one instrument as the player sees them after the load:
// sampleEnd values and the guard.
static std::vector<int8_t> SongRenderSample(uint32_t instrument)
{
    const SongInstrumentFrame& frame = SONG_FRAMES[instrument - 1];
    const SongRecipe& recipe = SONG_RECIPES[instrument - 1];
    std::vector<double> wave(frame.sampleEnd, 0.0);
    recipe.render(frame, wave);
    SynthNoise noise{0x9E3779B9u * instrument};
    std::vector<int8_t> values(frame.sampleEnd + 1);
    for (uint32_t n = 0; n < frame.sampleEnd; n++) {
        double v = wave[n] * 127.0 + (recipe.dither ? SynthTriangular(noise) : 0.0);
        v = std::floor(v + 0.5);
        values[n] = static_cast<int8_t>(std::max(-127.0, std::min(127.0, v)));
    }
    // The mixer reads one value past the end while it interpolates the last one.
    bool forward = (frame.flags & SAMPLE_LOOP) && !(frame.flags & SAMPLE_PINGPONG);
    values[frame.sampleEnd] = forward ? values[frame.loopStart] : values[frame.sampleEnd - 1];
    return values;
}

static bool WriteEnvelope(const SongEnvelope& envelope, const SongEnvelopeShape& shape, uint16_t neutral,
                          uint8_t* fields, MxmEnvelopePoint* points, const std::string& what, std::string& error)
{
    std::vector<std::pair<uint16_t, uint16_t>> list = envelope.points;
    if (list.empty()) list = {{1, neutral}};
    if (list.size() != shape.points || envelope.sustain != shape.sustain ||
        (shape.loopEnd != 255 && (envelope.loopStart != shape.loopStart || envelope.loopEnd != shape.loopEnd)) ||
        (shape.loopEnd == 255 && envelope.loopEnd != 255)) {
        error = what + ": the recipe's envelope has " + std::to_string(list.size()) + " points, sustain " +
                std::to_string(envelope.sustain) + ", loop " + std::to_string(envelope.loopStart) + ".." +
                std::to_string(envelope.loopEnd) + "; the frame needs " + std::to_string(shape.points) +
                " points, sustain " + std::to_string(shape.sustain) + ", loop " + std::to_string(shape.loopStart) +
                ".." + std::to_string(shape.loopEnd);
        return false;
    }
    for (size_t i = 0; i < list.size(); i++) {
        bool last = i + 1 == list.size();
        if (list[i].second > 64 || (!last && list[i].first == 0)) {
            error = what + ": point " + std::to_string(i) + " has " + std::to_string(list[i].first) + " ticks, value " +
                    std::to_string(list[i].second);
            return false;
        }
        // The single point of a missing envelope keeps its 1 tick, as that form is written.
        points[i].ticks = last && list.size() > 1 ? 0 : list[i].first;
        points[i].value = list[i].second;
    }
    fields[0] = static_cast<uint8_t>(list.size() - 1);
    fields[1] = envelope.sustain;
    fields[2] = shape.loopEnd == 255 ? 0 : envelope.loopStart;
    fields[3] = envelope.loopEnd;
    return true;
}

// False with "PATH: cannot be read" and the reason where one is known.
static bool ReadFile(const std::string& path, std::string& text, std::string& error)
{
    std::string reason;
    if (!ToolCheckInputName(path, reason)) return error = path + ": cannot be read: " + reason, false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = path + ": cannot be read", false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

std::vector<uint8_t> SongBuildModule(const std::string& songDir, std::string& error)
{
    std::vector<uint8_t> module(SONG_MODULE_BYTES, 0);
    MxmHeader h{};
    h.magic = MXM_MAGIC;
    h.orderCount = SONG_ORDER_COUNT;
    h.restartOrder = 0;
    h.channelCount = SONG_CHANNELS;
    h.patternCount = SONG_PATTERNS;
    h.instrumentCount = SONG_INSTRUMENTS;
    h.initialSpeed = SONG_SPEED;
    h.initialBpm = SONG_BPM;
    h.flags = SONG_FLAGS;
    h.sample8Size = SONG_SAMPLE_DATA_BYTES;
    h.sample16Count = 0;
    h.periodMin = SONG_PERIOD_MIN;
    h.periodMax = SONG_PERIOD_MAX;
    std::memset(h.channelPan, 128, sizeof h.channelPan);
    std::memcpy(h.orders, SONG_ORDERS, SONG_ORDER_COUNT);

    // Instruments follow the header, patterns the instruments, samples the patterns.
    uint32_t at = sizeof(MxmHeader);
    for (uint32_t n = 1; n <= SONG_INSTRUMENTS; n++) {
        const SongInstrumentFrame& frame = SONG_FRAMES[n - 1];
        const SongRecipe& recipe = SONG_RECIPES[n - 1];
        h.instrumentOffsets[n - 1] = at;
        MxmInstrument ins{};
        ins.sampleCount = 1;
        ins.fadeoutSpeed = frame.fadeoutSpeed;
        if (frame.autoVibrato) {
            ins.autoVibratoType = SONG_VIBRATO_TYPE;
            ins.autoVibratoSweep = SONG_VIBRATO_SWEEP;
            ins.autoVibratoDepth = SONG_VIBRATO_DEPTH;
            ins.autoVibratoRate = SONG_VIBRATO_RATE;
        }
        std::string name = "instrument " + std::to_string(n) + " (" + recipe.name + ")";
        if (!WriteEnvelope(recipe.volume, frame.volume, 64, &ins.volEnvLast, ins.volEnv, name + " volume", error) ||
            !WriteEnvelope(recipe.panning, frame.panning, 32, &ins.panEnvLast, ins.panEnv, name + " panning", error))
            return {};
        MxmSample s{};
        s.loopStart = frame.loopStart;
        s.sampleEnd = frame.sampleEnd;
        s.flags = frame.flags;
        s.volume = 64;
        s.panning = 128;
        s.relativePitch = frame.relativePitch;
        s.sampleIndex = static_cast<uint16_t>(n - 1);
        Put(module, at, &ins, sizeof ins);
        Put(module, at + sizeof ins, &s, sizeof s);
        at += SONG_INSTRUMENT_BYTES;
    }

    uint32_t anyInstrumentCells = 0;
    for (uint32_t p = 0; p < SONG_PATTERNS; p++) {
        std::string file = songDir + "/pattern_" + std::to_string(p) + ".txt";
        std::string text;
        if (!ReadFile(file, text, error)) return {};
        SongPattern pattern;
        if (!SongParsePattern(text, pattern, error) || !SongCheckPattern(pattern, error))
            return error = file + ": " + error, std::vector<uint8_t>{};
        for (auto& row : pattern.cells)
            for (const SongCell& c : row) anyInstrumentCells += c.instrument == SONG_INSTRUMENT_ANY;
        std::vector<uint8_t> packed = SongPackPattern(pattern);
        if (packed.size() != SONG_PATTERN_BYTES[p])
            return error = file + ": the rows pack to " + std::to_string(packed.size()) + " bytes, pattern " +
                           std::to_string(p) + " must take " + std::to_string(SONG_PATTERN_BYTES[p]),
                   std::vector<uint8_t>{};
        h.patternOffsets[p] = at;
        Put(module, at, packed.data(), packed.size());
        at += static_cast<uint32_t>(packed.size());
    }
    if (anyInstrumentCells != SONG_ANY_INSTRUMENT_CELLS)
        return error = "the patterns have " + std::to_string(anyInstrumentCells) +
                       " cells with instrument FF, the song has " + std::to_string(SONG_ANY_INSTRUMENT_CELLS),
               std::vector<uint8_t>{};

    // Sample data: each sample's values and guard, the last one padded with
    // silence to the end of the block, then delta-coded as one stream.
    h.sampleDataOffset = at;
    std::vector<int8_t> data;
    for (uint32_t n = 1; n <= SONG_INSTRUMENTS; n++) {
        h.sampleOffsets[n - 1] = at + static_cast<uint32_t>(data.size());
        std::vector<int8_t> values = SongRenderSample(n);
        if (values.size() > SONG_FRAMES[n - 1].storedValues)
            return error = "instrument " + std::to_string(n) + ": " + std::to_string(values.size()) +
                           " values do not fit its share of " + std::to_string(SONG_FRAMES[n - 1].storedValues),
                   std::vector<uint8_t>{};
        values.resize(SONG_FRAMES[n - 1].storedValues, 0);
        data.insert(data.end(), values.begin(), values.end());
    }
    if (data.size() != SONG_SAMPLE_DATA_BYTES || at + data.size() != SONG_MODULE_BYTES)
        return error = "the sample data takes " + std::to_string(data.size()) + " bytes from " + std::to_string(at) +
                       ", the module must end at " + std::to_string(SONG_MODULE_BYTES),
               std::vector<uint8_t>{};
    uint8_t previous = 0;
    for (size_t i = 0; i < data.size(); i++) {
        uint8_t value = static_cast<uint8_t>(data[i]);
        module[at + i] = static_cast<uint8_t>(value - previous);
        previous = value;
    }
    Put(module, 0, &h, sizeof h);
    return module;
}
