// Test support: the committed song module and readers for its records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "player/format.h"

std::vector<uint8_t> ReadFileBytes(const std::string& path);

// data/module.mxm as committed.
const std::vector<uint8_t>& CommittedModule();

MxmHeader ReadHeader(const std::vector<uint8_t>& module);
MxmInstrument ReadInstrument(const std::vector<uint8_t>& module, uint32_t offset);
MxmSample ReadSample(const std::vector<uint8_t>& module, uint32_t instrumentOffset);

// The 8-bit sample data block after the load's delta decoding.
std::vector<int8_t> DecodedSampleData(const std::vector<uint8_t>& module);

// One entry of a packed pattern row.
struct PackedCell {
    uint32_t row;
    uint8_t flag;
    uint8_t note, instrument, volume, effect, param;
};

// Walks a pattern's rows; end is where its data stops.
std::vector<PackedCell> ReadPattern(const std::vector<uint8_t>& module, uint32_t offset, uint32_t& rows,
                                    uint32_t& end);
