// The recording-GL fixture shared by the scene tests: the scene state and the
// GL state as start-up leaves them, and a readable trace of a frame's calls.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recgl.h"

// The texture names the tests give textures 0..9, so a bind shows its index.
constexpr unsigned TEST_TEXTURE_BASE = 101;

// Puts the scene globals back to their initial values, gives the textures
// the names TEST_TEXTURE_BASE + k, and sets the GL state start-up leaves
// (texturing and depth testing on, blending off, the full viewport) without
// recording it.
void SceneTestReset();

// The calls recorded so far as short lines: "clear", "viewport 0 140 640 200",
// "identity", "+blend", "-depth", "translate 0.4 0.4 -1", "rotate 90 y",
// "texture 3", "clearColor 0.5 0.4 0.5 1", and one line per run of alike
// geometry batches: "quads:4 x1400" is 1400 GL_QUADS batches of 4 vertices.
std::vector<std::string> SceneTrace();

// The vertices of the n-th glBegin..glEnd batch of the log, as x, y, z.
std::vector<std::vector<double>> SceneBatchVertices(int n);

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { SceneTestReset(); }
};
