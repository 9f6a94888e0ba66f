// The mesh's face normals and its draw.
#include "scenes/mesh.h"

#include <cmath>

#include "glapi.h"
#include "scenes/scenes.h"

MeshNormal* g_normals = nullptr;

// The differences, the cross product and the stored normal are floats; only
// the length is formed in double.
void MeshComputeNormalsOf(const MeshFace* faces, int faceCount, const MeshVertex* vertices, MeshNormal* normals)
{
    for (int f = 0; f < faceCount; ++f) {
        const MeshFace& face = faces[f];
        const MeshVertex& p0 = vertices[face.corner[0]];
        const MeshVertex& p1 = vertices[face.corner[1]];
        const MeshVertex& p2 = vertices[face.corner[2]];
        const float ax = p0.x - p1.x, ay = p0.y - p1.y, az = p0.z - p1.z;
        const float bx = p0.x - p2.x, by = p0.y - p2.y, bz = p0.z - p2.z;
        const float nx = ay * bz - az * by;
        const float ny = az * bx - ax * bz;
        const float nz = ax * by - ay * bx;
        const double dx = nx, dy = ny, dz = nz;
        double length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A degenerate face divides its zero cross product by a tiny length
        // and so gets the zero normal.
        if (length == 0.0) length = MESH_ZERO_LENGTH;
        const MeshNormal unit = {static_cast<float>(dx / length), static_cast<float>(dy / length),
                                 static_cast<float>(dz / length)};
        for (int corner = 0; corner < 3; ++corner) normals[face.normalSlot[corner]] = unit;
    }
}

// The array is taken once and kept for the life of the process; a second
// call recomputes into the same one. If the allocation fails, new throws and
// the demo ends at start-up: no frame with the mesh could be drawn without it.
void MeshComputeNormals()
{
    if (g_normals == nullptr) g_normals = new MeshNormal[MESH_NORMAL_SLOTS];
    MeshComputeNormalsOf(MESH_FACES.data(), MESH_FACE_COUNT, MESH_VERTICES.data(), g_normals);
}

// One batch of all 864 triangles, duplicates included; the last normal sent
// stays the current one for whatever is drawn after.
void MeshDraw()
{
    glBegin(GL_TRIANGLES);
    for (const MeshFace& face : MESH_FACES) {
        for (int corner = 0; corner < 3; ++corner) {
            const MeshNormal& n = g_normals[face.normalSlot[corner]];
            const MeshTexCoord& tc = MESH_TEXCOORDS[face.texCoord[corner]];
            const MeshVertex& v = MESH_VERTICES[face.corner[corner]];
            glNormal3f(n.x, n.y, n.z);
            glTexCoord2f(tc.s, tc.t);
            glVertex3f(v.x, v.y, v.z);
        }
    }
    glEnd();
}
