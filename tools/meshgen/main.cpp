// meshgen: builds the embedded mesh tables from a sculpture description.
// Usage: meshgen DESCRIPTION OUTPUT
#include <cstdio>
#include <cstring>

#include "tools/common/output_file.h"
#include "tools/meshgen/meshgen.h"

namespace {

// The texture-coordinate table, fixed by the format; t up to 2 repeats the texture.
// clang-format off
constexpr float TEXCOORDS[6][2] = {
    // s     t
    { 0.0f, 1.0f },  // 0
    { 0.0f, 2.0f },  // 1
    { 1.0f, 1.0f },  // 2
    { 1.0f, 2.0f },  // 3
    { 0.0f, 0.0f },  // 4
    { 1.0f, 0.0f },  // 5
};
// clang-format on

void PutWord(std::vector<uint8_t>& out, uint32_t w)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(w >> shift));
}

void PutFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    PutWord(out, w);
}

}  // namespace

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "meshgen: %s\n", message.c_str());
    return false;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: meshgen DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::vector<Block> blocks;
    double box[3] = {0.0, 0.0, 0.0};
    if (!ReadDescription(argv[1], blocks, box)) return 1;
    if (blocks.size() != BLOCK_COUNT) {
        Fail("the description makes " + std::to_string(blocks.size()) + " blocks, the mesh has 64");
        return 1;
    }
    int glowing = 0;
    for (const Block& b : blocks) glowing += b.glow ? 1 : 0;
    if (glowing != GLOW_BLOCK_COUNT) {
        Fail("the description makes " + std::to_string(glowing) + " glowing blocks, the mesh has 8");
        return 1;
    }

    const std::vector<Vertex> vertices = FitToBox(blocks, box);
    std::vector<Face> faces;
    if (!BuildFaces(blocks, vertices, faces)) return 1;
    if (faces.size() != FACE_COUNT) {
        Fail("the blocks make " + std::to_string(faces.size()) + " triangles, the mesh has 864");
        return 1;
    }

    std::vector<uint8_t> bytes;
    for (const Face& f : faces) {
        for (int32_t v : f.corner) PutWord(bytes, static_cast<uint32_t>(v));
        for (int32_t v : f.slot) PutWord(bytes, static_cast<uint32_t>(v));
        for (int32_t v : f.tex) PutWord(bytes, static_cast<uint32_t>(v));
    }
    for (const auto& v : vertices)
        for (float c : v) PutFloat(bytes, c);
    for (const auto& tc : TEXCOORDS)
        for (float c : tc) PutFloat(bytes, c);
    if (bytes.size() != FILE_BYTES) {
        Fail("wrote " + std::to_string(bytes.size()) + " bytes, the tables take " + std::to_string(FILE_BYTES));
        return 1;
    }

    // Whole or not at all: the committed tables are never left half-written.
    ToolOutputFile out;
    std::string error;
    if (!out.Create(argv[2], error) || !out.Write(bytes.data(), bytes.size(), error) || !out.Commit(error)) {
        Fail(error);
        return 1;
    }
    return 0;
}
