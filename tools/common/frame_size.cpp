// --size's value, checked before any GL is opened.
#include "tools/common/frame_size.h"

namespace {

// Bounds the arithmetic on sizes; far above what a GL drawable can be.
constexpr int SIDE_LIMIT = 65536;

// A whole decimal number without sign or leading zeros, up to SIDE_LIMIT,
// from `p`; advances `p` past it. -1 when there is none, 0 when too large.
long ReadSide(const char*& p)
{
    if (*p < '1' || *p > '9') return -1;
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= SIDE_LIMIT) value = value * 10 + (*p - '0');
    return value > SIDE_LIMIT ? 0 : value;
}

}  // namespace

bool FrameParseSize(const std::string& text, FrameSize& size, std::string& error)
{
    const std::string named = "size '" + text + "'";
    const char* p = text.c_str();
    const long width = ReadSide(p);
    const bool between = width >= 0 && *p == 'x';
    const long height = between ? ReadSide(++p) : -1;
    if (width < 0 || height < 0 || *p != '\0') {
        error = named + " is not WIDTHxHEIGHT, like 1440x1080";
        return false;
    }
    if (width == 0 || height == 0) {
        error = named + " is too large for any GL drawable";
        return false;
    }
    // Exactly the screen's shape, so a logical pixel is as wide as it is tall.
    if (width * WINDOW_HEIGHT != height * WINDOW_WIDTH) {
        error = named + " is not 4:3, like 640x480 or 1440x1080";
        return false;
    }
    // Nothing below the demo's own screen: there the scenes' one-pixel lines
    // and the font's 8x8 glyphs would lose pixels. A smaller picture is better
    // made by scaling a 640x480 one down.
    if (width < WINDOW_WIDTH) {
        error = named + " is smaller than the demo's " + FrameSizeText(FrameSize{});
        return false;
    }
    // H.264's 4:2:0 video takes both sides in pairs of pixels; the frames of
    // talus-frame follow the same rule, so every size works for both tools.
    if (width % 2 != 0 || height % 2 != 0) {
        error = named + " has an odd side; H.264 video needs both even, so 4:3 sizes go in steps of 8x6";
        return false;
    }
    size.width = static_cast<int>(width);
    size.height = static_cast<int>(height);
    return true;
}

std::string FrameSizeText(const FrameSize& size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}
