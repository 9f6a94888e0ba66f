// The texture canvas, the write modes and the pixel store every operator goes through.
#pragma once
#include <cstdint>
#include <type_traits>

constexpr int CANVAS_SIZE = 256;                          // pixels per row, and rows
constexpr int CANVAS_PIXELS = CANVAS_SIZE * CANVAS_SIZE;  // 65536
constexpr int CANVAS_ROW_BYTES = CANVAS_SIZE * 3;         // 768
constexpr int CANVAS_BYTES = CANVAS_PIXELS * 3;           // 196608

// 256 rows of 256 RGB pixels, row 0 first in memory; it becomes the texture's
// row at t = 0, so row 255 is the top of the image as shown.
struct TextureCanvas {
    uint8_t bytes[CANVAS_BYTES];
};
static_assert(sizeof(TextureCanvas) == CANVAS_BYTES);

// How TexPutPixel combines a new colour with the stored one: '=' replace,
// '+' add, '-' argument minus stored, '*' multiply by the stored green,
// '0' fill a black pixel, '9' fill zero channels; any other character
// leaves the pixel alone. Set by the recipes on the main thread.
extern char g_writeMode;

// A canvas-sized block on the heap, its bytes uninitialised.
TextureCanvas* TexNewCanvas();
void TexFreeCanvas(TextureCanvas* canvas);

inline int TexClamp(int v)
{
    return v > 255 ? 255 : (v < 0 ? 0 : v);
}

// v modulo 256 for every v; the operators use it so their images repeat
// across the canvas edges.
inline int TexWrap(int v)
{
    return v & 255;
}

// Stored bytes are read back as signed 8-bit values everywhere: 200 reads as
// -56 and white reads as -1.
inline int TexSigned(uint8_t byte)
{
    return static_cast<int8_t>(byte);
}

// The arguments are full integers; sums and products are taken in 64 bits so
// no argument can overflow before the clamp.
inline uint8_t TexClampWide(int64_t v)
{
    return static_cast<uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
}

// The write of one pixel in a mode known at compile time; operators pick the
// mode once per call with TexDispatchMode (nothing changes it while an
// operator runs) so their inner loops carry no mode switch.
template <char MODE>
inline void TexPutPixelAs(TextureCanvas* canvas, int index, int r, int g, int b)
{
    uint8_t* p = canvas->bytes + 3 * index;
    if constexpr (MODE == '=') {
        p[0] = TexClampWide(r);
        p[1] = TexClampWide(g);
        p[2] = TexClampWide(b);
    } else if constexpr (MODE == '+') {
        p[0] = TexClampWide(int64_t{r} + TexSigned(p[0]));
        p[1] = TexClampWide(int64_t{g} + TexSigned(p[1]));
        p[2] = TexClampWide(int64_t{b} + TexSigned(p[2]));
    } else if constexpr (MODE == '-') {
        p[0] = TexClampWide(int64_t{r} - TexSigned(p[0]));
        p[1] = TexClampWide(int64_t{g} - TexSigned(p[1]));
        p[2] = TexClampWide(int64_t{b} - TexSigned(p[2]));
    } else if constexpr (MODE == '*') {
        const int storedGreen = TexSigned(p[1]);
        p[0] = TexClampWide(int64_t{r} * storedGreen);
        p[1] = TexClampWide(int64_t{g} * storedGreen);
        // Blue scales by the green just written, read signed: a new green of
        // 128 or more reads negative and blanks the blue.
        p[2] = TexClampWide(int64_t{b} * TexSigned(p[1]));
    } else if constexpr (MODE == '0') {
        if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
            p[0] = TexClampWide(r);
            p[1] = TexClampWide(g);
            p[2] = TexClampWide(b);
        }
    } else if constexpr (MODE == '9') {
        if (p[0] == 0) p[0] = TexClampWide(r);
        if (p[1] == 0) p[1] = TexClampWide(g);
        if (p[2] == 0) p[2] = TexClampWide(b);
    }
    // Any other character leaves the pixel as it is.
}

template <char MODE>
using TexMode = std::integral_constant<char, MODE>;

// Calls body(TexMode<m>{}) with m the given mode, or with TexMode<'\0'> for
// a character that writes nothing.
template <typename Body>
inline void TexDispatchMode(char mode, Body&& body)
{
    switch (mode) {
    case '=': body(TexMode<'='>{}); break;
    case '+': body(TexMode<'+'>{}); break;
    case '-': body(TexMode<'-'>{}); break;
    case '*': body(TexMode<'*'>{}); break;
    case '0': body(TexMode<'0'>{}); break;
    case '9': body(TexMode<'9'>{}); break;
    default: body(TexMode<'\0'>{}); break;
    }
}

// Stores (r, g, b) at pixel index y * 256 + x as g_writeMode, read on every
// call, says; only the clamped result is stored. No bounds check.
inline void TexPutPixel(TextureCanvas* canvas, int index, int r, int g, int b)
{
    TexDispatchMode(g_writeMode, [&](auto mode) {
        TexPutPixelAs<decltype(mode)::value>(canvas, index, r, g, b);
    });
}

// Puts every source pixel, read signed, onto the destination in index order
// through the write mode; in '=' mode channels of 128..255 become 0.
void TexApply(TextureCanvas* destination, const TextureCanvas* source);
