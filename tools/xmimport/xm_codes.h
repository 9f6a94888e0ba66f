// XM's effect and volume-column codes and the player's codes that mean the
// same, as tables. Any thread.
#pragma once
#include <cstdint>

// What becomes of one XM effect: kept as the player's code and parameter, or
// dropped, with `loss` saying why ("effect E5 (set fine-tune) has no MXM
// equivalent"); a kept one may have a loss too, when its parameter had to be
// held to what the player can say.
struct XmMappedCode {
    bool kept;
    uint8_t code;
    uint8_t param;
    const char* loss;  // or nullptr
};

// An XM effect and parameter (the cell's effect 0 with parameter 0 is no
// effect, and the caller leaves it out).
XmMappedCode XmMapEffect(uint8_t effect, uint8_t param);

// An XM volume-column byte: kept as the player's byte, 0 for one that does
// nothing in XM either, or dropped with its loss.
XmMappedCode XmMapVolume(uint8_t volume);
