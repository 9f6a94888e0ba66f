// One-time GL state and the projection for the window's size.
#include "app/shell.h"
#include "glapi.h"
#include "scenes/scenes.h"
#include "texgen/texgen.h"

namespace {

const GLfloat LIGHT1_AMBIENT[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat LIGHT1_DIFFUSE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Set while the modelview matrix is the identity, so the light stays fixed
// 3 units in front of the eye whatever the scenes do.
const GLfloat LIGHT1_POSITION[4] = {0.0f, 0.0f, -3.0f, 1.0f};

void SetProjection(int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<GLdouble>(width) / static_cast<GLdouble>(height), 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void AppInitGL(int width, int height)
{
    TexBuildTextures();
    glEnable(GL_TEXTURE_2D);
    glClearDepth(1.0);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_SMOOTH);
    // No viewport here: the first size message sets it.
    SetProjection(width, height);
    glLightfv(GL_LIGHT1, GL_AMBIENT, LIGHT1_AMBIENT);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, LIGHT1_DIFFUSE);
    glLightfv(GL_LIGHT1, GL_POSITION, LIGHT1_POSITION);
    glEnable(GL_LIGHT1);
    // Every blended draw adds: the textures carry no alpha and the colour stays opaque white.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.2f, 0.0f, 0.2f, 1.0f);
}

void AppResize(int width, int height)
{
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    SetProjection(width, height);
}

void AppStartUpWithoutWindow()
{
    AppInitGL(WINDOW_WIDTH, WINDOW_HEIGHT);
    AppResize(WINDOW_WIDTH, WINDOW_HEIGHT);
    MeshComputeNormals();
}
