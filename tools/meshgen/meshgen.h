// What meshgen's files share: blocks, faces, the fixed counts and the steps between them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int BLOCK_COUNT = 64;
constexpr int GLOW_BLOCK_COUNT = 8;
constexpr int FACE_COUNT = 864;
constexpr int VERTEX_COUNT = 512;
constexpr int NORMAL_SLOT_LIMIT = 987;  // the draw reads slots below this
constexpr int FILE_BYTES = FACE_COUNT * 36 + VERTEX_COUNT * 12 + 6 * 8;

struct Vec3 {
    double x, y, z;
};

// A block's corners: 0..3 its underside, counter-clockwise seen from +z, and
// 4..7 above them in the same order.
struct Block {
    Vec3 corners[8];
    bool glow;       // every triangle stored twice
    bool tallSides;  // the texture repeats twice up each side
};

struct Face {
    int32_t corner[3], slot[3], tex[3];
};

using Vertex = std::array<float, 3>;

// The values of a column or stair line; sculpture.txt says what each means.
struct Column {
    int blocks;
    double z0, z1, gap, half0, half1, twist;
    bool glow;
};

struct Stair {
    int blocks;
    double phase, turns, z0, z1, inner, outerEnd, outerMiddle, width, thick, rise;
    bool glow;
};

// Prints "meshgen: MESSAGE" and returns false, so a refusal is one line.
bool Fail(const std::string& message);

// Appends the blocks of the shape; the description has checked its values.
void AddColumn(const Column& column, std::vector<Block>& blocks);
void AddStair(const Stair& stair, std::vector<Block>& blocks);

bool ReadDescription(const char* path, std::vector<Block>& blocks, double box[3]);

// Eight vertices a block in block order, so corner k of block b is vertex b * 8 + k.
std::vector<Vertex> FitToBox(const std::vector<Block>& blocks, const double box[3]);

bool BuildFaces(const std::vector<Block>& blocks, const std::vector<Vertex>& vertices, std::vector<Face>& faces);
