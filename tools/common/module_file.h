// The module a tool plays: the embedded song, or a file read, validated and
// loaded the same way by every tool. Main thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "player/player.h"

// Loads the module at `path` into `state`, or the embedded song when `path` is
// empty. A file is read into `bytes`, which must outlive the player (it plays
// the module in place), and validated before it loads. False with a one-line
// message naming the file and the fault.
bool ToolLoadModule(const std::string& path, std::vector<uint8_t>& bytes, PlayerState& state, std::string& error);
