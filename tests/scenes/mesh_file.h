// Reads the mesh tables from a file, decoding the little-endian bytes on
// their own, so the tests check the data apart from the embedding.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scenes/mesh.h"

// Filled only by ReadMeshFile, which appends to the vectors, so each read needs a fresh MeshFile;
// bytes keeps the whole file and the three vectors hold its decoded tables in file order.
struct MeshFile {
    std::vector<uint8_t> bytes;
    std::vector<MeshFace> faces;
    std::vector<MeshVertex> vertices;
    std::vector<MeshTexCoord> texCoords;
};

// A file that cannot be opened gives an empty vector rather than an error, so ReadMeshFile's size
// check turns it into a false return.
inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes are combined lowest first whatever the host's byte order; for example 01 02 00 00 gives
// 0x0201, which is 513. The caller must keep at + 3 inside b, since operator[] is unchecked.
inline uint32_t LittleWord(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

inline float LittleFloat(const std::vector<uint8_t>& b, size_t at)
{
    const uint32_t w = LittleWord(b, at);
    float f;
    // Copying the bit pattern through memcpy reinterprets the word as an IEEE float without
    // breaking aliasing rules.
    std::memcpy(&f, &w, sizeof f);
    return f;
}

// False when the file does not hold exactly the three tables.
inline bool ReadMeshFile(const std::string& path, MeshFile& mesh)
{
    mesh.bytes = ReadBytes(path);
    // The exact size is what keeps every later read in bounds. With 864 faces, 512 vertices and 6
    // coordinates it is 864 × 36 + 512 × 12 + 6 × 8 = 37296 bytes.
    if (mesh.bytes.size() != size_t(MESH_DATA_BYTES)) return false;
    size_t at = 0;
    // Each face takes 36 bytes: three corner indices, then three normal slots, then three texture
    // coordinate indices, each a 32-bit word.
    for (int f = 0; f < MESH_FACE_COUNT; ++f) {
        MeshFace face;
        for (int k = 0; k < 3; ++k) face.corner[k] = int32_t(LittleWord(mesh.bytes, at + 4 * k));
        for (int k = 0; k < 3; ++k) face.normalSlot[k] = int32_t(LittleWord(mesh.bytes, at + 12 + 4 * k));
        for (int k = 0; k < 3; ++k) face.texCoord[k] = int32_t(LittleWord(mesh.bytes, at + 24 + 4 * k));
        mesh.faces.push_back(face);
        at += 36;
    }
    // The vertices follow the faces, at 12 bytes each (x, y, z), and the texture coordinates come
    // last, at 8 bytes each (s, t).
    for (int v = 0; v < MESH_VERTEX_COUNT; ++v, at += 12)
        mesh.vertices.push_back({LittleFloat(mesh.bytes, at), LittleFloat(mesh.bytes, at + 4),
                                 LittleFloat(mesh.bytes, at + 8)});
    for (int t = 0; t < MESH_TEXCOORD_COUNT; ++t, at += 8)
        mesh.texCoords.push_back({LittleFloat(mesh.bytes, at), LittleFloat(mesh.bytes, at + 4)});
    return true;
}
