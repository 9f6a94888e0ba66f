// Writes the fuzzer's seed modules into the directory given as argument.
#include <cstdio>
#include <string>

#include "testkit/module_writer.h"

static void Save(const std::string& dir, const char* name, const WriterModule& m)
{
    std::vector<uint8_t> bytes = WriteModule(m);
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

int main(int argc, char** argv)
{
    std::string dir = argc > 1 ? argv[1] : ".";
    WriterModule busy = BusyModule(1);
    busy.patterns.resize(1);
    Save(dir, "busy.mxm", busy);

    // Ping-pong from 0, 16-bit, Amiga periods, sample offsets, loops and breaks.
    WriterModule amiga;
    amiga.flags = MXM_DELTA_SAMPLES;
    amiga.channelCount = 3;
    amiga.speed = 2;
    WriterInstrument wide = SimpleInstrument(40, SAMPLE_PINGPONG | SAMPLE_16BIT);
    for (int32_t& v : wide.samples[0].values) v *= 200;
    amiga.instruments = {wide, SimpleInstrument(8, SAMPLE_LOOP), SimpleInstrument(30, 0)};
    amiga.instruments[1].volEnv = {{{3, 10}, {5, 64}, {0, 20}}, 1, 0, 1};
    amiga.patterns[0].rows = 8;
    amiga.patterns[0].cells = {
        {.row = 0, .channel = 0, .note = 30, .instrument = 1, .effect = 0x09, .param = 1},
        {.row = 0, .channel = 1, .note = 90, .instrument = 2, .volume = 0xF4, .effect = 0x00, .param = 0x47},
        {.row = 1, .channel = 2, .note = 1, .instrument = 3, .effect = 0x2A, .param = 0},
        {.row = 3, .channel = 0, .note = NOTE_KEY_OFF, .effect = 0x1B, .param = 0x31},
        {.row = 4, .channel = 2, .effect = 0x2A, .param = 2},
        {.row = 6, .channel = 1, .note = 50, .instrument = 9, .effect = 0x31, .param = 1},
        {.row = 7, .channel = 0, .effect = 0x0D, .param = 0x05},
    };
    amiga.orders = {0, 0};
    amiga.restartOrder = 1;
    Save(dir, "amiga.mxm", amiga);

    // Extreme pitches on linear periods: zero steps and wrapped steps.
    WriterModule linear;
    linear.speed = 3;
    linear.instruments = {SimpleInstrument()};
    linear.patterns[0].rows = 4;
    linear.patterns[0].cells = {
        {.row = 0, .channel = 0, .note = 96, .instrument = 1, .effect = 0x02, .param = 0xFF},
        {.row = 0, .channel = 1, .note = 1, .instrument = 1, .effect = 0x01, .param = 0xFF},
        {.row = 2, .channel = 2, .note = 49, .instrument = 1, .volume = 0x80, .effect = 0x0F, .param = 0x20},
        {.row = 3, .channel = 3, .note = 49, .instrument = 1, .effect = 0x15, .param = 0x03},
    };
    linear.periodMin = -32768;
    linear.periodMax = 32767;
    Save(dir, "linear.mxm", linear);
    return 0;
}
