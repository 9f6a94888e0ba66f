// The arrangements built from the primitives: the tile lattice, the cube grids and the cube cluster.
#include "glapi.h"
#include "scenes/frame.h"
#include "scenes/scenes.h"

namespace {

// The grids' cubes have half-size 4 and centres 4 apart, so neighbours overlap by half.
constexpr float GRID_CUBE_HALF_SIZE = 4.0f;
constexpr int GRID_FIRST = -8;
constexpr int GRID_LAST = 4;
constexpr int GRID_STEP = 4;

constexpr int LATTICE_STEP = 4;

}  // namespace

// 14 layers of 10 by 10 squares facing along z, each its own batch.
void SceneDrawTileLattice()
{
    const float s = g_primSize;
    for (int z = -28; z <= 24; z += LATTICE_STEP) {
        for (int x = -20; x <= 16; x += LATTICE_STEP) {
            for (int y = -20; y <= 16; y += LATTICE_STEP) {
                const float fx = static_cast<float>(x);
                const float fy = static_cast<float>(y);
                const float fz = static_cast<float>(z);
                glBegin(GL_QUADS);
                glTexCoord2f(1.0f, 0.0f);
                glVertex3f(fx, fy, fz);
                glTexCoord2f(1.0f, 1.0f);
                glVertex3f(fx + s, fy, fz);
                glTexCoord2f(0.0f, 1.0f);
                glVertex3f(fx + s, fy + s, fz);
                glTexCoord2f(0.0f, 0.0f);
                glVertex3f(fx, fy + s, fz);
                glEnd();
            }
        }
    }
}

void SceneDrawCubeGrid()
{
    g_primSize = GRID_CUBE_HALF_SIZE;
    for (int z = GRID_FIRST; z <= GRID_LAST; z += GRID_STEP)
        for (int x = GRID_FIRST; x <= GRID_LAST; x += GRID_STEP)
            for (int y = GRID_FIRST; y <= GRID_LAST; y += GRID_STEP)
                SceneDrawCubeAt(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void SceneDrawWireGrid()
{
    g_primSize = GRID_CUBE_HALF_SIZE;
    for (int z = GRID_FIRST; z <= GRID_LAST; z += GRID_STEP)
        for (int x = GRID_FIRST; x <= GRID_LAST; x += GRID_STEP)
            for (int y = GRID_FIRST; y <= GRID_LAST; y += GRID_STEP)
                SceneDrawWireCubeAt(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// Three nested cubes turning at different rates, added over whatever is
// below. Blending stays on and depth testing off for the caller to restore.
void SceneDrawCubeCluster()
{
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -1.0f);
    glRotatef(g_spinA, 1.0f, 0.0f, 0.0f);
    glRotatef(g_spinB, 0.0f, 1.0f, 0.0f);
    SceneAdditiveWithoutDepthTest();
    SceneBindTexture(2);
    g_primSize = 0.2f;
    SceneDrawCube();

    // The rate factors are not exact in float: each product is formed in
    // double and rounded to float once.
    glLoadIdentity();
    g_primSize = 0.17f;
    glTranslatef(0.0f, 0.0f, -1.2f);
    glRotatef(static_cast<float>(static_cast<double>(g_spinA) * 0.3), 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(static_cast<double>(g_spinB) * 1.2), 0.0f, 1.0f, 0.0f);
    SceneDrawCube();

    glLoadIdentity();
    g_primSize = 0.14f;
    glTranslatef(0.0f, 0.0f, -1.3f);
    glRotatef(static_cast<float>(static_cast<double>(g_spinA) * 1.3), 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(static_cast<double>(g_spinB) * 0.2), 0.0f, 1.0f, 0.0f);
    SceneDrawCube();
}
