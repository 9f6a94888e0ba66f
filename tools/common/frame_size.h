// The size the tools draw their frames at: the demo's own 640x480 unless
// --size asks for a larger picture of the same shape.
#pragma once
#include <string>

#include "app/shell.h"

struct FrameSize {
    int width = WINDOW_WIDTH;
    int height = WINDOW_HEIGHT;
};

// Reads --size's WIDTHxHEIGHT: 4:3 like the demo's screen, at least 640x480,
// even sides. False with a one-line reason naming the value. Whether the GL
// can draw that large is for FrameOpenContext to find out.
bool FrameParseSize(const std::string& text, FrameSize& size, std::string& error);

std::string FrameSizeText(const FrameSize& size);
