// The XM importer: an XM file (version 0x0102, 0x0103 or 0x0104) converted
// into the player's module format. Any thread; reads the input only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// True when the bytes begin as an XM file does ("Extended Module: ", or with
// the small "m" some trackers write).
bool XmIsXm(const uint8_t* data, size_t size);

// Converts an XM file into MXM module bytes that pass MxmValidate. `losses`
// gets one line per kind of loss with its count; false with a one-line
// `error` when the input is malformed or the result would not be the song.
bool XmImport(const uint8_t* data, size_t size, std::vector<uint8_t>& module,
              std::vector<std::string>& losses, std::string& error);
