// Test support: the committed song module and readers for its records.
#include "tests/song/song_module.h"

#include <cstring>
#include <fstream>

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::vector<uint8_t>& CommittedModule()
{
    static const std::vector<uint8_t> module = ReadFileBytes(SONG_ROOT "/data/module.mxm");
    return module;
}

MxmHeader ReadHeader(const std::vector<uint8_t>& module)
{
    MxmHeader h{};
    std::memcpy(&h, module.data(), sizeof h);
    return h;
}

MxmInstrument ReadInstrument(const std::vector<uint8_t>& module, uint32_t offset)
{
    MxmInstrument ins{};
    std::memcpy(&ins, module.data() + offset, sizeof ins);
    return ins;
}

MxmSample ReadSample(const std::vector<uint8_t>& module, uint32_t instrumentOffset)
{
    MxmSample s{};
    std::memcpy(&s, module.data() + instrumentOffset + sizeof(MxmInstrument), sizeof s);
    return s;
}

std::vector<int8_t> DecodedSampleData(const std::vector<uint8_t>& module)
{
    MxmHeader h = ReadHeader(module);
    std::vector<int8_t> values(h.sample8Size);
    uint8_t acc = 0;
    for (uint32_t i = 0; i < h.sample8Size; i++) {
        acc = static_cast<uint8_t>(acc + module[h.sampleDataOffset + i]);
        values[i] = static_cast<int8_t>(acc);
    }
    return values;
}

std::vector<PackedCell> ReadPattern(const std::vector<uint8_t>& module, uint32_t offset, uint32_t& rows,
                                    uint32_t& end)
{
    std::vector<PackedCell> cells;
    std::memcpy(&rows, module.data() + offset, 4);
    uint32_t at = offset + 4;
    for (uint32_t row = 0; row < rows && at < module.size(); row++) {
        while (at < module.size() && module[at] != CELL_ROW_END) {
            PackedCell c{row, module[at++], 0, 0, 0, 0, 0};
            if (c.flag & CELL_NOTE) {
                c.note = module[at++];
                c.instrument = module[at++];
            }
            if (c.flag & CELL_VOLUME) c.volume = module[at++];
            if (c.flag & CELL_EFFECT) {
                c.effect = module[at++];
                c.param = module[at++];
            }
            cells.push_back(c);
        }
        at++;
    }
    end = at;
    return cells;
}
