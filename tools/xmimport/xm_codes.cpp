// The effect and volume-column tables. XM writes the main effects with the
// same base-36 letters as the player (0..9, A..Z are codes 0x00..0x23) and its
// E sub-commands as effect E with the sub-command in the high nibble, which
// the player numbers 0x24 + x with the value alone as parameter. Letters that
// the XM tracker does not play are dropped rather than given the player's
// meaning for them.
#include "tools/xmimport/xm_codes.h"

#include <cstddef>

namespace {

constexpr uint8_t XM_EFFECT_VIBRATO = 0x04;
constexpr uint8_t XM_EFFECT_E = 0x0E;
constexpr uint8_t XM_EFFECT_L = 0x15;
constexpr uint8_t XM_VOLUME_VIBRATO_SPEED = 0xA0;
constexpr uint8_t MAX_NIBBLE = 15;
constexpr char VIBRATO_SPEED_LOSS[] = "vibrato speeds above 7 held at 15, the player's vibrato running at half XM's rate";
constexpr char ENVELOPE_POSITION_LOSS[] = "effect L with parameter 255 sets the envelope one tick early";
constexpr uint8_t XM_EFFECT_X = 0x21;
constexpr uint8_t MXM_SUBCOMMAND_BASE = 0x24;

struct EffectRow {
    bool kept;
    const char* loss;
};

// clang-format off
// Main effects 0x00..0x23 by XM code; a kept one keeps its code and parameter.
const EffectRow XM_EFFECTS[] = {
    /* 0x00 0 */ {true, nullptr},  // arpeggio
    /* 0x01 1 */ {true, nullptr},  // portamento up
    /* 0x02 2 */ {true, nullptr},  // portamento down
    /* 0x03 3 */ {true, nullptr},  // tone portamento
    /* 0x04 4 */ {true, nullptr},  // vibrato
    /* 0x05 5 */ {true, nullptr},  // tone portamento and volume slide
    /* 0x06 6 */ {true, nullptr},  // vibrato and volume slide
    /* 0x07 7 */ {true, nullptr},  // tremolo
    /* 0x08 8 */ {true, nullptr},  // set panning
    /* 0x09 9 */ {true, nullptr},  // sample offset
    /* 0x0A A */ {true, nullptr},  // volume slide
    /* 0x0B B */ {true, nullptr},  // position jump
    /* 0x0C C */ {true, nullptr},  // set volume
    /* 0x0D D */ {true, nullptr},  // pattern break
    /* 0x0E E */ {true, nullptr},  // sub-commands, below
    /* 0x0F F */ {true, nullptr},  // set speed or tempo
    /* 0x10 G */ {true, nullptr},  // set global volume
    /* 0x11 H */ {true, nullptr},  // global volume slide
    /* 0x12 I */ {false, "effect I is not an XM effect"},
    /* 0x13 J */ {false, "effect J is not an XM effect"},
    /* 0x14 K */ {true, nullptr},  // key off
    /* 0x15 L */ {true, nullptr},  // set envelope position
    /* 0x16 M */ {false, "effect M is not an XM effect"},
    /* 0x17 N */ {false, "effect N is not an XM effect"},
    /* 0x18 O */ {false, "effect O is not an XM effect"},
    /* 0x19 P */ {true, nullptr},  // panning slide
    /* 0x1A Q */ {false, "effect Q is not an XM effect"},
    /* 0x1B R */ {true, nullptr},  // multi retrigger
    /* 0x1C S */ {false, "effect S is not an XM effect"},
    /* 0x1D T */ {true, nullptr},  // tremor
    /* 0x1E U */ {false, "effect U is not an XM effect"},
    /* 0x1F V */ {false, "effect V is not an XM effect"},
    /* 0x20 W */ {false, "effect W is not an XM effect"},
    /* 0x21 X */ {true, nullptr},  // extra fine portamento: X1 and X2 only, below
    /* 0x22 Y */ {false, "effect Y (panbrello) has no MXM equivalent"},
    /* 0x23 Z */ {false, "effect Z is not an XM effect"},
};
static_assert(sizeof XM_EFFECTS / sizeof XM_EFFECTS[0] == 36, "one row per base-36 letter");

// Sub-commands E0..EF by x; a kept one becomes code 0x24 + x with parameter y.
const EffectRow XM_SUBCOMMANDS[] = {
    /* E0 */ {false, "effect E0 (Amiga filter) has no MXM equivalent"},
    /* E1 */ {true, nullptr},  // fine portamento up
    /* E2 */ {true, nullptr},  // fine portamento down
    /* E3 */ {true, nullptr},  // glissando control
    /* E4 */ {true, nullptr},  // vibrato waveform
    /* E5 */ {false, "effect E5 (set fine-tune) has no MXM equivalent"},
    /* E6 */ {true, nullptr},  // pattern loop
    /* E7 */ {true, nullptr},  // tremolo waveform
    /* E8 */ {true, nullptr},  // set coarse panning
    /* E9 */ {true, nullptr},  // retrigger
    /* EA */ {true, nullptr},  // fine volume up
    /* EB */ {true, nullptr},  // fine volume down
    /* EC */ {true, nullptr},  // note cut
    /* ED */ {true, nullptr},  // note delay
    /* EE */ {true, nullptr},  // pattern delay
    /* EF */ {false, "effect EF is not an XM effect"},
};
static_assert(sizeof XM_SUBCOMMANDS / sizeof XM_SUBCOMMANDS[0] == 16, "one row per sub-command");

// Volume-column commands by the byte's high nibble. The player reads the same
// bytes the same way, but for two ranges: 0x01..0x0F do nothing in XM and are
// written as no byte, and 0x51..0x5F, which XM leaves undefined, would set
// volume 64.
struct VolumeRow {
    enum { KEEP, NOTHING, ONLY_FIRST } rule;
};
const VolumeRow XM_VOLUME_COMMANDS[] = {
    /* 0x00 nothing            */ {VolumeRow::NOTHING},
    /* 0x10 set volume 0..15   */ {VolumeRow::KEEP},
    /* 0x20 set volume 16..31  */ {VolumeRow::KEEP},
    /* 0x30 set volume 32..47  */ {VolumeRow::KEEP},
    /* 0x40 set volume 48..63  */ {VolumeRow::KEEP},
    /* 0x50 set volume 64      */ {VolumeRow::ONLY_FIRST},
    /* 0x60 volume slide down  */ {VolumeRow::KEEP},
    /* 0x70 volume slide up    */ {VolumeRow::KEEP},
    /* 0x80 fine volume down   */ {VolumeRow::KEEP},
    /* 0x90 fine volume up     */ {VolumeRow::KEEP},
    /* 0xA0 vibrato speed      */ {VolumeRow::KEEP},
    /* 0xB0 vibrato            */ {VolumeRow::KEEP},
    /* 0xC0 set panning        */ {VolumeRow::KEEP},
    /* 0xD0 panning slide left */ {VolumeRow::KEEP},
    /* 0xE0 panning slide right*/ {VolumeRow::KEEP},
    /* 0xF0 tone portamento    */ {VolumeRow::KEEP},
};
static_assert(sizeof XM_VOLUME_COMMANDS / sizeof XM_VOLUME_COMMANDS[0] == 16, "one row per high nibble");
// clang-format on

XmMappedCode Dropped(const char* loss)
{
    return {false, 0, 0, loss};
}

// Twice XM's speed, held to a nibble.
uint8_t VibratoSpeed(uint8_t speed, const char*& loss)
{
    if (2 * speed > MAX_NIBBLE) loss = VIBRATO_SPEED_LOSS;
    return static_cast<uint8_t>(2 * speed > MAX_NIBBLE ? MAX_NIBBLE : 2 * speed);
}

// One tick on, held to the byte.
uint8_t EnvelopePosition(uint8_t tick, const char*& loss)
{
    if (tick == UINT8_MAX) loss = ENVELOPE_POSITION_LOSS;
    return tick == UINT8_MAX ? tick : static_cast<uint8_t>(tick + 1);
}

}  // namespace

XmMappedCode XmMapEffect(uint8_t effect, uint8_t param)
{
    if (effect >= sizeof XM_EFFECTS / sizeof XM_EFFECTS[0])
        return Dropped("effects above Z are not XM effects");
    const EffectRow& row = XM_EFFECTS[effect];
    if (!row.kept) return Dropped(row.loss);
    if (effect == XM_EFFECT_E) {
        const EffectRow& sub = XM_SUBCOMMANDS[param >> 4];
        if (!sub.kept) return Dropped(sub.loss);
        return {true, static_cast<uint8_t>(MXM_SUBCOMMAND_BASE + (param >> 4)), static_cast<uint8_t>(param & 0x0F),
                nullptr};
    }
    // X with another high nibble than 1 or 2 does nothing in XM.
    if (effect == XM_EFFECT_X && (param >> 4) != 1 && (param >> 4) != 2)
        return Dropped("effect X other than X1 and X2 is not an XM effect");
    const char* loss = nullptr;
    if (effect == XM_EFFECT_VIBRATO)
        param = static_cast<uint8_t>(VibratoSpeed(param >> 4, loss) << 4 | (param & 0x0F));
    if (effect == XM_EFFECT_L) param = EnvelopePosition(param, loss);
    return {true, effect, param, loss};
}

XmMappedCode XmMapVolume(uint8_t volume)
{
    switch (XM_VOLUME_COMMANDS[volume >> 4].rule) {
    case VolumeRow::NOTHING:
        return {true, 0, 0, nullptr};
    case VolumeRow::ONLY_FIRST:
        if (volume != 0x50) return Dropped("volume column 0x51..0x5F is not an XM volume command");
        break;
    case VolumeRow::KEEP:
        break;
    }
    const char* loss = nullptr;
    if ((volume & 0xF0) == XM_VOLUME_VIBRATO_SPEED)
        volume = static_cast<uint8_t>(XM_VOLUME_VIBRATO_SPEED | VibratoSpeed(volume & 0x0F, loss));
    return {true, volume, 0, loss};
}
