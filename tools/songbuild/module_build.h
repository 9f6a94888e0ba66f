// Assembles the song module from the pattern texts and the instrument recipes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads the song's pattern_0.txt .. pattern_9.txt from songDir and returns the
// module, or an empty vector with error naming the file and the fault.
std::vector<uint8_t> SongBuildModule(const std::string& songDir, std::string& error);
