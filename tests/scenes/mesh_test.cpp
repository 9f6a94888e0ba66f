// The mesh normals and the mesh draw under the recording GL, and the embedded
// tables against the committed file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "glapi.h"
#include "recgl.h"
#include "scenes/mesh.h"
#include "scenes/scenes.h"
#include "tests/scenes/mesh_file.h"

namespace {

// clang-format off
const MeshVertex FIXTURE_VERTICES[] = {
    { 0, 0, 0 },  // 0
    { 1, 0, 0 },  // 1
    { 0, 1, 0 },  // 2
    { 0, 0, 1 },  // 3
    { 2, 0, 0 },  // 4: collinear with 0 and 1
    { 1e10f, 0, 0 }, { 0, 1e10f, 0 },  // 5, 6: a cross product whose squares overflow float
};
// clang-format on

MeshFace Face(int a, int b, int c, int sa, int sb, int sc)
{
    // Builds a face from three corners and three normal slots, with every texture coordinate index
    // set to 0.
    return MeshFace{{a, b, c}, {sa, sb, sc}, {0, 0, 0}};
}

// Exact equality is enough because every expected normal here is an axis unit vector.
bool IsNormal(const MeshNormal& n, float x, float y, float z) { return n.x == x && n.y == y && n.z == z; }

TEST(MeshNormals, DegenerateFacesGetTheZeroNormal)
{
    const MeshFace faces[] = {
        Face(0, 1, 4, 0, 0, 0),  // collinear corners
        Face(2, 2, 2, 1, 1, 1),  // one point three times
    };
    // Presetting the slots to 9 shows that degenerate faces overwrite them with zero rather than
    // leave them alone.
    MeshNormal normals[2] = {{9, 9, 9}, {9, 9, 9}};
    MeshComputeNormalsOf(faces, 2, FIXTURE_VERTICES, normals);
    EXPECT_TRUE(IsNormal(normals[0], 0, 0, 0));
    EXPECT_TRUE(IsNormal(normals[1], 0, 0, 0));
}

TEST(MeshNormals, CornerOrderDecidesTheSign)
{
    // The expected signs match (b−a)×(c−a). For the first face that is (1,0,0)×(0,1,0) = (0,0,1),
    // and for the last it is (0,0,1)×(1,0,0) = (0,1,0).
    const MeshFace faces[] = {
        Face(0, 1, 2, 0, 0, 0),  // counter-clockwise seen from +z
        Face(0, 2, 1, 1, 1, 1),  // two corners swapped
        Face(1, 2, 0, 2, 2, 2),  // turned, same winding
        Face(0, 3, 1, 3, 3, 3),  // counter-clockwise seen from +y
    };
    MeshNormal normals[4];
    MeshComputeNormalsOf(faces, 4, FIXTURE_VERTICES, normals);
    EXPECT_TRUE(IsNormal(normals[0], 0, 0, 1));
    EXPECT_TRUE(IsNormal(normals[1], 0, 0, -1));
    EXPECT_TRUE(IsNormal(normals[2], 0, 0, 1));
    EXPECT_TRUE(IsNormal(normals[3], 0, 1, 0));
}

TEST(MeshNormals, TheLastFaceNamingASlotWins)
{
    const MeshFace faces[] = {
        Face(0, 1, 2, 0, 1, 1),  // slot 0 once, slot 1 twice
        Face(0, 3, 1, 1, 2, 2),  // takes slot 1 over
        Face(0, 2, 3, 3, 3, 3),  // +x
    };
    // There are four slots for three faces. Face 1 writes +y over face 0's +z in slot 1, and face
    // 2's (0,1,0)×(0,0,1) gives +x in slot 3.
    MeshNormal normals[4] = {};
    MeshComputeNormalsOf(faces, 3, FIXTURE_VERTICES, normals);
    EXPECT_TRUE(IsNormal(normals[0], 0, 0, 1));
    EXPECT_TRUE(IsNormal(normals[1], 0, 1, 0));
    EXPECT_TRUE(IsNormal(normals[2], 0, 1, 0));
    EXPECT_TRUE(IsNormal(normals[3], 1, 0, 0));
}

TEST(MeshNormals, TheLengthIsFormedInDouble)
{
    // The cross product (0, 0, 1e20) fits a float but its square does not.
    const MeshFace face = Face(0, 5, 6, 0, 0, 0);
    MeshNormal normal;
    MeshComputeNormalsOf(&face, 1, FIXTURE_VERTICES, &normal);
    // Formed in float, the squared length 1e40 would overflow to infinity and the normal would
    // come out as zero; formed in double, it gives sqrt 1e20 and the unit z.
    EXPECT_TRUE(IsNormal(normal, 0, 0, 1));
}

TEST(MeshNormals, EveryFaceOfTheMeshIsLitWithItsOwnOutwardFacet)
{
    MeshComputeNormals();
    ASSERT_NE(g_normals, nullptr);
    for (int f = 0; f < MESH_FACE_COUNT; ++f) {
        const MeshFace& face = MESH_FACES[f];
        // The face's normal computed on its own, into a slot of its own.
        MeshFace alone = face;
        // Sending all three slots to 0 gives the face's own facet normal, free of any later face.
        // The stored slots must then match it bit for bit.
        alone.normalSlot[0] = alone.normalSlot[1] = alone.normalSlot[2] = 0;
        MeshNormal n;
        MeshComputeNormalsOf(&alone, 1, MESH_VERTICES.data(), &n);
        // The block's centre: the mean of its 8 corners.
        const int first = face.corner[0] / 8 * 8;
        double centre[3] = {0, 0, 0};
        for (int v = first; v < first + 8; ++v) {
            centre[0] += MESH_VERTICES[v].x / 8.0;
            centre[1] += MESH_VERTICES[v].y / 8.0;
            centre[2] += MESH_VERTICES[v].z / 8.0;
        }
        const MeshVertex& p = MESH_VERTICES[face.corner[0]];
        // A positive dot product of (corner − centre) with the normal means the facet points away
        // from its block's centre.
        const double outward = (p.x - centre[0]) * n.x + (p.y - centre[1]) * n.y + (p.z - centre[2]) * n.z;
        EXPECT_GT(outward, 0.0) << "face " << f;
        EXPECT_NEAR(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z, 1.0, 1e-6) << "face " << f;
        for (int k = 0; k < 3; ++k) {
            const MeshNormal& stored = g_normals[face.normalSlot[k]];
            ASSERT_TRUE(IsNormal(stored, n.x, n.y, n.z)) << "face " << f << " corner " << k;
        }
    }
}

TEST(MeshDrawing, OneBatchOfEveryCornerWithItsNormalTextureAndVertex)
{
    MeshComputeNormals();
    RecGlReset();
    MeshDraw();
    const auto& calls = RecGlCalls();
    // The expected count is one glBegin, three calls per corner over 864 × 3 corners, and one
    // glEnd: 7778 calls in all.
    ASSERT_EQ(calls.size(), 2u + 864u * 9u);
    EXPECT_STREQ(calls.front().name, "glBegin");
    EXPECT_EQ(calls.front().args[0], GL_TRIANGLES);
    EXPECT_STREQ(calls.back().name, "glEnd");
    // Starting at 1 skips glBegin, and each corner then takes three consecutive calls in the order
    // normal, texture coordinate, vertex.
    size_t at = 1;
    for (int f = 0; f < MESH_FACE_COUNT; ++f)
        for (int k = 0; k < 3; ++k, at += 3) {
            const MeshFace& face = MESH_FACES[f];
            const MeshNormal& n = g_normals[face.normalSlot[k]];
            const MeshTexCoord& t = MESH_TEXCOORDS[face.texCoord[k]];
            const MeshVertex& v = MESH_VERTICES[face.corner[k]];
            ASSERT_STREQ(calls[at].name, "glNormal3f");
            ASSERT_STREQ(calls[at + 1].name, "glTexCoord2f");
            ASSERT_STREQ(calls[at + 2].name, "glVertex3f");
            ASSERT_EQ(calls[at].args[0], n.x);
            ASSERT_EQ(calls[at].args[1], n.y);
            ASSERT_EQ(calls[at].args[2], n.z);
            ASSERT_EQ(calls[at + 1].args[0], t.s);
            ASSERT_EQ(calls[at + 1].args[1], t.t);
            ASSERT_EQ(calls[at + 2].args[0], v.x);
            ASSERT_EQ(calls[at + 2].args[1], v.y);
            ASSERT_EQ(calls[at + 2].args[2], v.z) << "face " << f << " corner " << k;
        }
}

TEST(MeshTables, TheEmbeddedTablesAreTheCommittedFile)
{
    MeshFile file;
    ASSERT_TRUE(ReadMeshFile(MESH_BIN_PATH, file));
    // memcmp compares bit patterns, so floats must match exactly as stored, which is stricter than
    // comparing equal.
    for (int f = 0; f < MESH_FACE_COUNT; ++f)
        ASSERT_EQ(std::memcmp(&file.faces[f], &MESH_FACES[f], sizeof(MeshFace)), 0) << "face " << f;
    for (int v = 0; v < MESH_VERTEX_COUNT; ++v)
        ASSERT_EQ(std::memcmp(&file.vertices[v], &MESH_VERTICES[v], sizeof(MeshVertex)), 0) << "vertex " << v;
    for (int t = 0; t < MESH_TEXCOORD_COUNT; ++t)
        ASSERT_EQ(std::memcmp(&file.texCoords[t], &MESH_TEXCOORDS[t], sizeof(MeshTexCoord)), 0) << "texcoord " << t;
}

}  // namespace
