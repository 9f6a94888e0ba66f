// Headless rendering for tools, tests and benchmarks: a GL context without a
// display, in which the shell's own start-up runs, and PNG files of frames.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/frame_size.h"

// An RGB image, 3 bytes a pixel, its top row first.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Opens a double-buffered GL compatibility context with a 16-bit depth buffer
// and a drawable of `size` through SDL's offscreen driver (EGL, Mesa), whatever
// the environment asks for. The demo's code draws its 640x480 screen on the
// whole drawable: the scaled GL below it scales its viewports and lines.
// False with a one-line reason on failure, also when the GL cannot draw that large.
bool FrameOpenContext(const FrameSize& size, std::string& error);
void FrameCloseContext();
void FrameSwap();

// Whether the GL can step frames without drawing their pixels
// (GL_RASTERIZER_DISCARD). Every frame clears first and nothing reads the
// picture back, so frames stepped only for the state they leave may skip
// their pixels: under a software rasteriser that is most of their cost.
bool FrameCanSkipPixels();

// Reads the back buffer of the finished frame, flipped upright, at the size
// the context was opened with.
FrameImage FrameRead();

bool FrameWritePng(const std::string& path, const FrameImage& image, std::string& error);
// The PNG file's bytes, for a tool that writes them itself. False with
// libpng's reason.
bool FrameEncodePng(const FrameImage& image, std::vector<uint8_t>& bytes, std::string& error);
bool FrameReadPng(const std::string& path, FrameImage& image, std::string& error);
