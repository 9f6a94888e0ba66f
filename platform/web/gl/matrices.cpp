// The projection and modelview matrices kept on our side, with GL 1.1's order of multiplication, and sent to the shaders only when a draw needs them.
#include <cmath>
#include <cstring>

#include "layer.h"

GLfloat g_modelview[16];
GLfloat g_projection[16];

namespace {

constexpr GLfloat IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr double PI = 3.14159265358979323846;

// The texture matrix is accepted and never applied: the demo leaves it alone.
GLfloat g_textureMatrix[16];
GLfloat* g_matrix = g_modelview;  // the one glMatrixMode picked

// Draws what was batched under the old matrix and marks the new one unsent.
void BeforeChange()
{
    WebGlFlushPending();
    if (g_matrix == g_modelview)
        g_dirty |= DIRTY_MVP | DIRTY_EYE_MATRICES;
    else if (g_matrix == g_projection)
        g_dirty |= DIRTY_MVP;
}

// GL multiplies on the right: the new transform applies to vertices first.
void MultiplyCurrent(const GLfloat m[16])
{
    BeforeChange();
    GLfloat product[16];
    WebGlMultiply(g_matrix, m, product);
    std::memcpy(g_matrix, product, sizeof product);
}

}  // namespace

void WebGlResetMatrices()
{
    std::memcpy(g_modelview, IDENTITY, sizeof IDENTITY);
    std::memcpy(g_projection, IDENTITY, sizeof IDENTITY);
    std::memcpy(g_textureMatrix, IDENTITY, sizeof IDENTITY);
    g_matrix = g_modelview;
}

void WebGlMultiply(const GLfloat a[16], const GLfloat b[16], GLfloat out[16])
{
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            out[col * 4 + row] = a[row] * b[col * 4] + a[4 + row] * b[col * 4 + 1] + a[8 + row] * b[col * 4 + 2] +
                                 a[12 + row] * b[col * 4 + 3];
}

// Each entry of the cofactor matrix over the determinant; the cyclic indices
// give every cofactor its sign. A singular matrix keeps its cofactors, which
// still point the right way where any direction is left.
void WebGlNormalMatrix(const GLfloat m[16], GLfloat out[9])
{
    auto at = [m](int row, int col) { return m[(col % 3) * 4 + row % 3]; };
    GLfloat cofactor[9];
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            cofactor[col * 3 + row] = at(row + 1, col + 1) * at(row + 2, col + 2) - at(row + 1, col + 2) * at(row + 2, col + 1);
    const GLfloat det = at(0, 0) * cofactor[0] + at(0, 1) * cofactor[3] + at(0, 2) * cofactor[6];
    const GLfloat scale = det != 0.0f ? 1.0f / det : 1.0f;
    for (int i = 0; i < 9; ++i) out[i] = cofactor[i] * scale;
}

extern "C" {

void APIENTRY glMatrixMode(GLenum mode)
{
    g_matrix = mode == GL_PROJECTION ? g_projection : mode == GL_TEXTURE ? g_textureMatrix : g_modelview;
}

void APIENTRY glLoadIdentity(void)
{
    BeforeChange();
    std::memcpy(g_matrix, IDENTITY, sizeof IDENTITY);
}

// Only the last column changes, each entry summed in the order a full
// product would sum it.
void APIENTRY glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    BeforeChange();
    GLfloat* m = g_matrix;
    for (int row = 0; row < 4; ++row) m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
}

// Formed in double and rounded once, so the axis rotations the scenes use
// come out with exact zeros and ones.
void APIENTRY glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    if (length == 0.0) return;
    const double ux = x / length, uy = y / length, uz = z / length;
    const double radians = angle * PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians), k = 1.0 - c;
    const GLfloat r[16] = {
        GLfloat(ux * ux * k + c),      GLfloat(uy * ux * k + uz * s), GLfloat(ux * uz * k - uy * s), 0.0f,
        GLfloat(ux * uy * k - uz * s), GLfloat(uy * uy * k + c),      GLfloat(uy * uz * k + ux * s), 0.0f,
        GLfloat(ux * uz * k + uy * s), GLfloat(uy * uz * k - ux * s), GLfloat(uz * uz * k + c),      0.0f,
        0.0f,                          0.0f,                          0.0f,                          1.0f,
    };
    MultiplyCurrent(r);
}

// Formed in double as GLU forms it, then multiplied in like any other matrix.
void APIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    const double radians = fovy / 2.0 * PI / 180.0;
    const double depth = zFar - zNear;
    const double sine = std::sin(radians);
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) return;
    const double cotangent = std::cos(radians) / sine;
    GLfloat p[16] = {};
    p[0] = GLfloat(cotangent / aspect);
    p[5] = GLfloat(cotangent);
    p[10] = GLfloat(-(zFar + zNear) / depth);
    p[11] = -1.0f;
    p[14] = GLfloat(-2.0 * zNear * zFar / depth);
    MultiplyCurrent(p);
}

}  // extern "C"
