// The embedded mesh: its record layouts, the tables decoded from the data and
// the normal slots. Main thread only.
#pragma once
#include <array>
#include <cstdint>

constexpr int MESH_FACE_COUNT = 864;
constexpr int MESH_VERTEX_COUNT = 512;
constexpr int MESH_TEXCOORD_COUNT = 6;
constexpr int MESH_NORMAL_SLOTS = 4251;
constexpr int MESH_DATA_BYTES = MESH_FACE_COUNT * 36 + MESH_VERTEX_COUNT * 12 + MESH_TEXCOORD_COUNT * 8;
// The length a zero cross product is divided by, so a degenerate face gets
// the zero normal instead of a division by zero.
constexpr float MESH_ZERO_LENGTH = 1e-7f;

// One triangle: the vertex, normal slot and texture-coordinate index of each corner.
struct MeshFace {
    int32_t corner[3];
    int32_t normalSlot[3];
    int32_t texCoord[3];
};
struct MeshVertex {
    float x, y, z;
};
struct MeshTexCoord {
    float s, t;
};
struct MeshNormal {
    float x, y, z;
};
static_assert(sizeof(MeshFace) == 36);
static_assert(sizeof(MeshVertex) == 12);
static_assert(sizeof(MeshTexCoord) == 8);
static_assert(sizeof(MeshNormal) == 12);

extern const std::array<MeshFace, MESH_FACE_COUNT> MESH_FACES;
extern const std::array<MeshVertex, MESH_VERTEX_COUNT> MESH_VERTICES;
extern const std::array<MeshTexCoord, MESH_TEXCOORD_COUNT> MESH_TEXCOORDS;

// MESH_NORMAL_SLOTS normals, allocated by the first MeshComputeNormals and
// never freed; null before it. Written at start-up, read by MeshDraw.
extern MeshNormal* g_normals;

// The normal computation over any face and vertex table: each face's unit
// normal goes to the slots of its corners 0, 1 and 2, in that order, so a slot
// named by several faces keeps the last one's.
void MeshComputeNormalsOf(const MeshFace* faces, int faceCount, const MeshVertex* vertices, MeshNormal* normals);
