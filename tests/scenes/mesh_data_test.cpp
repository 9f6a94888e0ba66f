// The committed mesh tables: what the code relies on (counts, ranges, spans,
// 64 closed outward solids, the doubled triangles, one owner per normal slot)
// and that the generator reproduces them from the description.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "tests/scenes/mesh_file.h"

namespace {

class MeshData : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ReadMeshFile(MESH_BIN_PATH, s_mesh)) << MESH_BIN_PATH; }
    static MeshFile s_mesh;
};
MeshFile MeshData::s_mesh;

constexpr int NAMED_SLOT_LIMIT = 987;

TEST_F(MeshData, CountsRangesAndTextureCoordinates)
{
    ASSERT_EQ(s_mesh.faces.size(), 864u);
    ASSERT_EQ(s_mesh.vertices.size(), 512u);
    for (const MeshFace& f : s_mesh.faces)
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(f.corner[k], 0);
            EXPECT_LT(f.corner[k], 512);
            EXPECT_GE(f.normalSlot[k], 0);
            EXPECT_LT(f.normalSlot[k], NAMED_SLOT_LIMIT);
            EXPECT_GE(f.texCoord[k], 0);
            EXPECT_LT(f.texCoord[k], 6);
        }
    const float expected[6][2] = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {0, 0}, {1, 0}};
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(s_mesh.texCoords[t].s, expected[t][0]) << t;
        EXPECT_EQ(s_mesh.texCoords[t].t, expected[t][1]) << t;
    }
}

TEST_F(MeshData, SpansTheBoxExactly)
{
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    for (const MeshVertex& v : s_mesh.vertices) {
        const float c[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], c[a]);
            high[a] = std::max(high[a], c[a]);
        }
    }
    const float box[3] = {1.79128f, 1.88526f, 2.0f};
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(low[a], -box[a]) << "axis " << a;
        EXPECT_EQ(high[a], box[a]) << "axis " << a;
    }
}

// Block b owns vertices 8b..8b+7. Each block must be a closed surface (every
// directed edge met by its reverse), wound outwards (positive signed volume),
// with 12 triangles, or 24 where each of its 12 is stored twice alike.
TEST_F(MeshData, SixtyFourClosedOutwardSolids)
{
    std::array<std::vector<std::array<int32_t, 3>>, 64> blocks;
    for (const MeshFace& f : s_mesh.faces) {
        const int b = f.corner[0] / 8;
        ASSERT_EQ(f.corner[1] / 8, b) << "a triangle spans two blocks";
        ASSERT_EQ(f.corner[2] / 8, b) << "a triangle spans two blocks";
        blocks[b].push_back({f.corner[0], f.corner[1], f.corner[2]});
    }
    int doubled = 0, duplicateTriangles = 0;
    for (int b = 0; b < 64; ++b) {
        SCOPED_TRACE("block " + std::to_string(b));
        const auto& tris = blocks[b];
        std::set<int32_t> used;
        std::map<std::pair<int32_t, int32_t>, int> edges;
        double volume6 = 0.0;
        for (const auto& t : tris) {
            EXPECT_NE(t[0], t[1]);
            EXPECT_NE(t[1], t[2]);
            EXPECT_NE(t[0], t[2]);
            for (int k = 0; k < 3; ++k) {
                used.insert(t[k]);
                ++edges[{t[k], t[(k + 1) % 3]}];
            }
            const MeshVertex& p = s_mesh.vertices[t[0]];
            const MeshVertex& q = s_mesh.vertices[t[1]];
            const MeshVertex& r = s_mesh.vertices[t[2]];
            volume6 += double(p.x) * (double(q.y) * r.z - double(q.z) * r.y) -
                       double(p.y) * (double(q.x) * r.z - double(q.z) * r.x) +
                       double(p.z) * (double(q.x) * r.y - double(q.y) * r.x);
        }
        EXPECT_EQ(used.size(), 8u);
        for (const auto& [edge, count] : edges) {
            const auto back = edges.find({edge.second, edge.first});
            EXPECT_TRUE(back != edges.end() && back->second == count)
                << "edge " << edge.first << "-" << edge.second << " is not closed";
        }
        EXPECT_GT(volume6, 0.0) << "wound inwards";

        // Identical corner triples, as stored: the same corners in the same order.
        std::map<std::array<int32_t, 3>, int> copies;
        for (const auto& t : tris) ++copies[t];
        EXPECT_EQ(copies.size(), 12u);
        if (tris.size() == 24) {
            ++doubled;
            for (const auto& [t, n] : copies) EXPECT_EQ(n, 2);
            duplicateTriangles += 12;
        } else {
            EXPECT_EQ(tris.size(), 12u);
        }
    }
    EXPECT_EQ(doubled, 8);
    EXPECT_EQ(duplicateTriangles, 96);
}

// Normals are written in face order and the last writer wins: every slot a
// face names must be written last by that face, so each face is lit with its
// own facet normal.
TEST_F(MeshData, EveryFaceOwnsTheSlotsItNames)
{
    std::vector<int> lastWriter(NAMED_SLOT_LIMIT, -1);
    for (int f = 0; f < 864; ++f)
        for (int k = 0; k < 3; ++k) lastWriter[s_mesh.faces[f].normalSlot[k]] = f;
    int twoSlotFaces = 0;
    for (int f = 0; f < 864; ++f) {
        const MeshFace& face = s_mesh.faces[f];
        for (int k = 0; k < 3; ++k) EXPECT_EQ(lastWriter[face.normalSlot[k]], f) << "face " << f << " corner " << k;
        const std::set<int32_t> distinct(face.normalSlot, face.normalSlot + 3);
        EXPECT_LE(distinct.size(), 2u);
        if (distinct.size() == 2) ++twoSlotFaces;
    }
    EXPECT_GT(twoSlotFaces, 0) << "both shapes of slot use should appear";
}

// The generator's output for the committed description is the committed file.
TEST(MeshGenerator, ReproducesTheCommittedTables)
{
    const std::string out = ::testing::TempDir() + "mesh_regenerated.bin";
    const std::string command = std::string("\"") + MESHGEN_PATH + "\" \"" + MESH_DESCRIPTION_PATH + "\" \"" + out + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<uint8_t> generated = ReadBytes(out);
    const std::vector<uint8_t> committed = ReadBytes(MESH_BIN_PATH);
    EXPECT_EQ(generated.size(), 37296u);
    EXPECT_TRUE(generated == committed) << "data/mesh.bin is stale: rebuild it with the mesh_bin target";
    std::remove(out.c_str());
}

// Descriptions the generator must refuse, each with a message naming the fault.
TEST(MeshGenerator, RefusesBadDescriptions)
{
    struct Case {
        std::string text;
        const char* message;
    };
    const std::string stair = "stair blocks=28 phase=0 turns=1 z=-1..1 inner=0.7 outer=1..1.5 width=20 thick=0.1 rise=0\n";
    const std::string box = "box 1.79128 1.88526 2.0\n";
    const std::string column = "column blocks=8 z=-2..2 gap=0.05 half=0.4..0.2 twist=15 glow\n";
    const Case cases[] = {
        {"", "no box line"},                                                         // empty
        {box + column + stair, "makes 36 blocks"},                                   // one stair short
        {box + column + stair + "stair blocks=28\n", "needs 'phase'"},              // missing key
        {box + "column blocks=8 z=2..-2 gap=0 half=1..1 twist=0 glow\n", "must rise"},  // upside down
        {box + "tower blocks=64\n", "unknown kind 'tower'"},                        // no such shape
        {box + column + stair + stair.substr(0, stair.size() - 1) + " glow\n", "36 glowing blocks"},  // 8 + 28
    };
    const std::string dir = ::testing::TempDir();
    for (const Case& c : cases) {
        const std::string description = dir + "bad_sculpture.txt", log = dir + "meshgen.log";
        FILE* f = std::fopen(description.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(c.text.c_str(), f);
        std::fclose(f);
        const std::string command = std::string("\"") + MESHGEN_PATH + "\" \"" + description + "\" \"" + dir +
                                    "bad.bin\" 2>\"" + log + "\"";
        EXPECT_NE(std::system(command.c_str()), 0) << c.message;
        const std::vector<uint8_t> text = ReadBytes(log);
        EXPECT_NE(std::string(text.begin(), text.end()).find(c.message), std::string::npos)
            << "expected '" << c.message << "', got: " << std::string(text.begin(), text.end());
    }
}

}  // namespace
