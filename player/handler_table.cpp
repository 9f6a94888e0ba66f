// The handler table: one row and one tick handler per effect code and per
// volume command; MxmNoHandler fills every slot without one.
#include "player/effects.h"

#define NONE MxmNoHandler

// clang-format off
const MxmHandler MXM_HANDLERS[] = {
    // Effect row handlers, codes 0x00..0x33 (entries 0..51).
    MxmRowArpeggio,           // 0x00 0   arpeggio
    MxmRowPortaUp,            // 0x01 1   portamento up
    MxmRowPortaDown,          // 0x02 2   portamento down
    MxmRowTonePorta,          // 0x03 3   tone portamento
    MxmRowVibrato,            // 0x04 4   vibrato
    MxmRowVolumeSlideMemory,  // 0x05 5   tone portamento and volume slide
    MxmRowVolumeSlideMemory,  // 0x06 6   vibrato and volume slide
    MxmRowTremolo,            // 0x07 7   tremolo
    MxmRowSetPan,             // 0x08 8   set panning
    NONE,                     // 0x09 9   sample offset (the trigger applies it)
    MxmRowVolumeSlideMemory,  // 0x0A A   volume slide
    MxmRowJump,               // 0x0B B   position jump
    MxmRowSetVolume,          // 0x0C C   set volume
    MxmRowBreak,              // 0x0D D   pattern break
    NONE,                     // 0x0E E
    MxmRowSpeed,              // 0x0F F   speed or tempo
    MxmRowGlobalVolume,       // 0x10 G   global volume
    MxmRowGlobalSlide,        // 0x11 H   global volume slide
    NONE, NONE,               // 0x12 I, 0x13 J
    MxmRowKeyOff,             // 0x14 K   key off
    MxmRowEnvelopePosition,   // 0x15 L   envelope position
    NONE, NONE, NONE,         // 0x16 M, 0x17 N, 0x18 O
    MxmRowPanSlide,           // 0x19 P   panning slide
    NONE,                     // 0x1A Q
    MxmRowMultiRetrig,        // 0x1B R   multi retrigger
    MxmRowSync,               // 0x1C S   sync value
    MxmRowTremor,             // 0x1D T   tremor
    NONE, NONE,               // 0x1E U, 0x1F V
    MxmRowSync,               // 0x20 W   sync value
    MxmRowExtraFinePorta,     // 0x21 X   extra fine portamento
    NONE, NONE,               // 0x22 Y, 0x23 Z
    NONE,                     // 0x24 E0
    MxmRowFinePortaUp,        // 0x25 E1  fine portamento up
    MxmRowFinePortaDown,      // 0x26 E2  fine portamento down
    MxmRowGlissando,          // 0x27 E3  glissando
    MxmRowVibratoWave,        // 0x28 E4  vibrato waveform
    NONE,                     // 0x29 E5
    MxmRowPatternLoop,        // 0x2A E6  pattern loop
    MxmRowTremoloWave,        // 0x2B E7  tremolo waveform
    MxmRowCoarsePan,          // 0x2C E8  coarse panning
    MxmRowRetrig,             // 0x2D E9  retrigger
    MxmRowFineVolumeUp,       // 0x2E EA  fine volume up
    MxmRowFineVolumeDown,     // 0x2F EB  fine volume down
    MxmRowNoteCut,            // 0x30 EC  note cut
    MxmRowNoteDelay,          // 0x31 ED  note delay
    MxmRowPatternDelay,       // 0x32 EE  pattern delay
    MxmRowSync,               // 0x33 EF  sync value

    // Effect tick handlers, codes 0x00..0x33 (entries 52..103).
    MxmTickArpeggio,          // 0x00 0   arpeggio step, row tick included
    MxmTickPortaUp,           // 0x01 1
    MxmTickPortaDown,         // 0x02 2
    MxmTickTonePorta,         // 0x03 3
    MxmTickVibrato,           // 0x04 4
    MxmTickTonePortaSlide,    // 0x05 5
    MxmTickVibratoSlide,      // 0x06 6
    MxmTickTremolo,           // 0x07 7
    NONE, NONE,               // 0x08 8, 0x09 9
    MxmTickVolumeSlide,       // 0x0A A
    NONE, NONE, NONE, NONE,   // 0x0B B, 0x0C C, 0x0D D, 0x0E E
    NONE, NONE,               // 0x0F F, 0x10 G
    MxmTickGlobalSlide,       // 0x11 H
    NONE, NONE,               // 0x12 I, 0x13 J
    MxmTickKeyOff,            // 0x14 K
    NONE,                     // 0x15 L
    NONE, NONE, NONE,         // 0x16 M, 0x17 N, 0x18 O
    MxmTickPanSlide,          // 0x19 P
    NONE,                     // 0x1A Q
    MxmTickMultiRetrig,       // 0x1B R   row tick included
    NONE,                     // 0x1C S
    MxmTickTremor,            // 0x1D T
    NONE, NONE, NONE,         // 0x1E U, 0x1F V, 0x20 W
    NONE, NONE, NONE,         // 0x21 X, 0x22 Y, 0x23 Z
    NONE, NONE, NONE, NONE,   // 0x24 E0, 0x25 E1, 0x26 E2, 0x27 E3
    NONE, NONE, NONE, NONE,   // 0x28 E4, 0x29 E5, 0x2A E6, 0x2B E7
    NONE,                     // 0x2C E8
    MxmTickRetrig,            // 0x2D E9  row tick included
    NONE, NONE,               // 0x2E EA, 0x2F EB
    MxmTickNoteCut,           // 0x30 EC
    MxmTickNoteDelay,         // 0x31 ED
    NONE, NONE,               // 0x32 EE, 0x33 EF

    // Volume-column row handlers, commands 0..15 (entries 104..119).
    NONE,                     // 0 nothing
    MxmVolRowSet,             // 1 set volume 0..15
    MxmVolRowSet,             // 2 set volume 16..31
    MxmVolRowSet,             // 3 set volume 32..47
    MxmVolRowSet,             // 4 set volume 48..63
    MxmVolRowSet64,           // 5 set volume 64
    MxmVolRowSlide,           // 6 volume slide down
    MxmVolRowSlide,           // 7 volume slide up
    MxmVolRowFineDown,        // 8 fine volume down
    MxmVolRowFineUp,          // 9 fine volume up
    MxmVolRowVibratoSpeed,    // A vibrato speed
    MxmVolRowVibrato,         // B vibrato
    MxmVolRowPan,             // C set panning
    MxmVolRowSlide,           // D panning slide left
    MxmVolRowSlide,           // E panning slide right
    MxmVolRowTonePorta,       // F tone portamento

    // Volume-column tick handlers, commands 0..15 (entries 120..135).
    NONE, NONE, NONE, NONE,   // 0..3
    NONE, NONE,               // 4, 5
    MxmVolTickSlideDown,      // 6
    MxmVolTickSlideUp,        // 7
    NONE, NONE, NONE,         // 8, 9, A
    MxmTickVibrato,           // B vibrato step
    NONE,                     // C
    MxmVolTickPanLeft,        // D
    MxmVolTickPanRight,       // E
    MxmTickTonePorta,         // F tone portamento step
};
// clang-format on

#undef NONE

static_assert(sizeof(MXM_HANDLERS) / sizeof(MXM_HANDLERS[0]) == 2 * MXM_EFFECT_CODES + 2 * 16);
static_assert(MXM_EFFECT_TICK == MXM_EFFECT_CODES && MXM_VOLUME_ROW == 2 * MXM_EFFECT_CODES &&
              MXM_VOLUME_TICK == MXM_VOLUME_ROW + 16);
