// The single-object primitives: the textured and wire cubes, the rectangle and the backdrop.
#include "glapi.h"
#include "scenes/scenes.h"

namespace {

// One corner of the cube: its texture coordinate and the sign of each
// position coordinate, which is scaled by g_primSize.
struct CubeCorner {
    float s, t;
    float x, y, z;
};

// Four corners per face, drawn as one GL_QUADS batch; the wire cube joins
// rows 1-2, 3-4, ... 23-24 of the same table.
// clang-format off
constexpr CubeCorner CUBE_CORNERS[] = {
    //  s     t      x      y      z
    { 0.0f, 0.0f,  -1.0f, -1.0f, +1.0f },  // front
    { 1.0f, 0.0f,  +1.0f, -1.0f, +1.0f },
    { 1.0f, 1.0f,  +1.0f, +1.0f, +1.0f },
    { 0.0f, 1.0f,  -1.0f, +1.0f, +1.0f },
    { 1.0f, 0.0f,  -1.0f, -1.0f, -1.0f },  // back
    { 1.0f, 1.0f,  -1.0f, +1.0f, -1.0f },
    { 0.0f, 1.0f,  +1.0f, +1.0f, -1.0f },
    { 0.0f, 0.0f,  +1.0f, -1.0f, -1.0f },
    { 0.0f, 1.0f,  -1.0f, +1.0f, -1.0f },  // top
    { 0.0f, 0.0f,  -1.0f, +1.0f, +1.0f },
    { 1.0f, 0.0f,  +1.0f, +1.0f, +1.0f },
    { 1.0f, 1.0f,  +1.0f, +1.0f, -1.0f },
    { 1.0f, 1.0f,  -1.0f, -1.0f, -1.0f },  // bottom
    { 0.0f, 1.0f,  +1.0f, -1.0f, -1.0f },
    { 0.0f, 0.0f,  +1.0f, -1.0f, +1.0f },
    { 1.0f, 0.0f,  -1.0f, -1.0f, +1.0f },
    { 1.0f, 0.0f,  +1.0f, -1.0f, -1.0f },  // right
    { 1.0f, 1.0f,  +1.0f, +1.0f, -1.0f },
    { 0.0f, 1.0f,  +1.0f, +1.0f, +1.0f },
    { 0.0f, 0.0f,  +1.0f, -1.0f, +1.0f },
    { 0.0f, 0.0f,  -1.0f, -1.0f, -1.0f },  // left
    { 1.0f, 0.0f,  -1.0f, -1.0f, +1.0f },
    { 1.0f, 1.0f,  -1.0f, +1.0f, +1.0f },
    { 0.0f, 1.0f,  -1.0f, +1.0f, -1.0f },
};
// clang-format on
static_assert(sizeof CUBE_CORNERS / sizeof CUBE_CORNERS[0] == 24);

// Multiplying by a sign of +-1 is exact, so each coordinate is the centre
// plus or minus g_primSize to the bit.
void CubeQuads(float x, float y, float z)
{
    const float s = g_primSize;
    glBegin(GL_QUADS);
    for (const CubeCorner& c : CUBE_CORNERS) {
        glTexCoord2f(c.s, c.t);
        glVertex3f(x + c.x * s, y + c.y * s, z + c.z * s);
    }
    glEnd();
}

}  // namespace

void SceneDrawCube() { CubeQuads(0.0f, 0.0f, 0.0f); }

void SceneDrawCubeAt(float x, float y, float z) { CubeQuads(x, y, z); }

// The segments pair consecutive corners of the face list, not the cube's
// edges: three edges come twice and three not at all, which is the look.
void SceneDrawWireCubeAt(float x, float y, float z)
{
    const float s = g_primSize;
    glBegin(GL_LINES);
    for (const CubeCorner& c : CUBE_CORNERS) glVertex3f(x + c.x * s, y + c.y * s, z + c.z * s);
    glEnd();
}

void SceneDrawRect(float halfWidth, float halfHeight)
{
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(-halfWidth, halfHeight, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(-halfWidth, -halfHeight, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(halfWidth, -halfHeight, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(halfWidth, halfHeight, 0.0f);
    glEnd();
}

// 130 units square, 65 units behind its origin: big enough to fill the view
// at any turn when placed 20 units in front of the eye.
void SceneDrawBackdrop()
{
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(-65.0f, -65.0f, -65.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(-65.0f, 65.0f, -65.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(65.0f, 65.0f, -65.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(65.0f, -65.0f, -65.0f);
    glEnd();
}
