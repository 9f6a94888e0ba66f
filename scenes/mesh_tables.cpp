// The mesh tables, decoded at compile time from the embedded little-endian data.
#include <cstdint>

#include "data/mesh_words.h"
#include "scenes/mesh.h"

namespace {

constexpr const uint32_t* MESH_WORDS = EMBEDDED_MESH_WORDS;
static_assert(sizeof EMBEDDED_MESH_WORDS == MESH_DATA_BYTES);

constexpr int FACE_WORDS = 9;
constexpr int VERTEX_WORDS = 3;
constexpr int TEXCOORD_WORDS = 2;
constexpr int VERTICES_AT = MESH_FACE_COUNT * FACE_WORDS;
constexpr int TEXCOORDS_AT = VERTICES_AT + MESH_VERTEX_COUNT * VERTEX_WORDS;

// The compiler builtin behind std::bit_cast, which not every C++ library here has yet.
constexpr float WordFloat(int at) { return __builtin_bit_cast(float, MESH_WORDS[at]); }
constexpr int32_t WordInt(int at) { return static_cast<int32_t>(MESH_WORDS[at]); }

constexpr std::array<MeshFace, MESH_FACE_COUNT> DecodeFaces()
{
    std::array<MeshFace, MESH_FACE_COUNT> faces{};
    for (int f = 0; f < MESH_FACE_COUNT; ++f) {
        const int at = f * FACE_WORDS;
        for (int corner = 0; corner < 3; ++corner) {
            faces[f].corner[corner] = WordInt(at + corner);
            faces[f].normalSlot[corner] = WordInt(at + 3 + corner);
            faces[f].texCoord[corner] = WordInt(at + 6 + corner);
        }
    }
    return faces;
}

constexpr std::array<MeshVertex, MESH_VERTEX_COUNT> DecodeVertices()
{
    std::array<MeshVertex, MESH_VERTEX_COUNT> vertices{};
    for (int v = 0; v < MESH_VERTEX_COUNT; ++v) {
        const int at = VERTICES_AT + v * VERTEX_WORDS;
        vertices[v] = {WordFloat(at), WordFloat(at + 1), WordFloat(at + 2)};
    }
    return vertices;
}

constexpr std::array<MeshTexCoord, MESH_TEXCOORD_COUNT> DecodeTexCoords()
{
    std::array<MeshTexCoord, MESH_TEXCOORD_COUNT> texCoords{};
    for (int t = 0; t < MESH_TEXCOORD_COUNT; ++t) {
        const int at = TEXCOORDS_AT + t * TEXCOORD_WORDS;
        texCoords[t] = {WordFloat(at), WordFloat(at + 1)};
    }
    return texCoords;
}

// Every index the draw follows stays inside its table, checked once here
// rather than on every frame.
constexpr bool IndicesInRange(const std::array<MeshFace, MESH_FACE_COUNT>& faces)
{
    for (const MeshFace& face : faces)
        for (int corner = 0; corner < 3; ++corner)
            if (face.corner[corner] < 0 || face.corner[corner] >= MESH_VERTEX_COUNT ||
                face.normalSlot[corner] < 0 || face.normalSlot[corner] >= MESH_NORMAL_SLOTS ||
                face.texCoord[corner] < 0 || face.texCoord[corner] >= MESH_TEXCOORD_COUNT)
                return false;
    return true;
}

}  // namespace

constinit const std::array<MeshFace, MESH_FACE_COUNT> MESH_FACES = DecodeFaces();
constinit const std::array<MeshVertex, MESH_VERTEX_COUNT> MESH_VERTICES = DecodeVertices();
constinit const std::array<MeshTexCoord, MESH_TEXCOORD_COUNT> MESH_TEXCOORDS = DecodeTexCoords();
static_assert(IndicesInRange(DecodeFaces()));
