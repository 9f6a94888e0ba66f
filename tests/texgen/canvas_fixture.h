// Small helpers for texture tests: owned canvases, pixel access and a coordinate-coded image.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>

#include "texgen/canvas.h"

struct CanvasDeleter {
    void operator()(TextureCanvas* canvas) const { TexFreeCanvas(canvas); }
};
using CanvasPtr = std::unique_ptr<TextureCanvas, CanvasDeleter>;

inline CanvasPtr MakeCanvas(uint8_t fill)
{
    CanvasPtr canvas(TexNewCanvas());
    std::memset(canvas->bytes, fill, CANVAS_BYTES);
    return canvas;
}

inline CanvasPtr CopyCanvas(const TextureCanvas* source)
{
    CanvasPtr canvas(TexNewCanvas());
    std::memcpy(canvas->bytes, source->bytes, CANVAS_BYTES);
    return canvas;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgb PixelAt(const TextureCanvas* canvas, int x, int y)
{
    const uint8_t* p = canvas->bytes + 3 * (y * CANVAS_SIZE + x);
    return {p[0], p[1], p[2]};
}

inline void SetPixel(TextureCanvas* canvas, int x, int y, Rgb c)
{
    uint8_t* p = canvas->bytes + 3 * (y * CANVAS_SIZE + x);
    p[0] = static_cast<uint8_t>(c.r);
    p[1] = static_cast<uint8_t>(c.g);
    p[2] = static_cast<uint8_t>(c.b);
}

// Every pixel names its own position with channels below 128, so an '=' apply
// keeps it: red x mod 128, green y mod 128, blue the two high bits.
inline void FillCoordinates(TextureCanvas* canvas)
{
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        for (int x = 0; x < CANVAS_SIZE; ++x)
            SetPixel(canvas, x, y, {x & 127, y & 127, (x >> 7) | ((y >> 7) << 1)});
    }
}

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Point& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

inline Point SourceOf(const TextureCanvas* canvas, int x, int y)
{
    const Rgb c = PixelAt(canvas, x, y);
    return {c.r | ((c.b & 1) << 7), c.g | ((c.b >> 1) << 7)};
}
