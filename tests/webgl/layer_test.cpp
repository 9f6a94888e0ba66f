// The two results of the layer that no scene pins down on its own: the mipmap box filter's rounding and layout, and the lighting of a vertex against the value worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "glapi.h"
#include "platform/web/gl/layer.h"
#include "platform/web/gl/webgl.h"
#include "tests/webgl/egl_es2.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;

// Red counts along rows, green falls along both axes at different rates and
// one blue texel is lit, so a swapped axis, a channel slip or truncating
// instead of rounding each changes the result.
TEST(WebGlMipmap, HalvesByRoundedBoxMeans)
{
    uint8_t image[4 * 4 * 3];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* texel = &image[(y * 4 + x) * 3];
            texel[0] = static_cast<uint8_t>(10 * y + x);
            texel[1] = static_cast<uint8_t>(255 - 16 * x - 3 * y);
            texel[2] = x == 3 && y == 0 ? 255 : 0;
        }
    uint8_t half[2 * 2 * 3];
    WebGlHalveImage(image, 4, 4, 3, 4 * 3, half);
    const uint8_t expectedHalf[2 * 2 * 3] = {6, 246, 0, 8, 214, 64, 26, 240, 0, 28, 208, 0};
    EXPECT_EQ(std::vector<uint8_t>(half, half + 12), std::vector<uint8_t>(expectedHalf, expectedHalf + 12));

    // The next level from rows padded to 8 bytes, as GL unpacks 2-texel RGB rows.
    uint8_t padded[2 * 8] = {};
    std::memcpy(padded, expectedHalf, 6);
    std::memcpy(padded + 8, expectedHalf + 6, 6);
    uint8_t texel[3];
    WebGlHalveImage(padded, 2, 2, 3, 8, texel);
    EXPECT_EQ(std::vector<uint8_t>(texel, texel + 3), (std::vector<uint8_t>{17, 227, 16}));
}

// A triangle whose corners lie on a circle about the light's axis, so each
// corner's diffuse term is the same and the centre pixel shows it unblended.
// The light is placed under a modelview that moves it to the eye; the normal
// has length 1/2 and points away until the modelview turns it round.
TEST(WebGlLighting, LightsAVertexAsGlDoes)
{
    std::string error;
    ASSERT_TRUE(EglOpen(WIDTH, HEIGHT, error)) << error;
    ASSERT_TRUE(WebGlStart()) << WebGlStartLog();
    glViewport(0, 0, WIDTH, HEIGHT);
    glMatrixMode(GL_PROJECTION);
    gluPerspective(90.0, double(WIDTH) / HEIGHT, 1.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.0f, 0.0f, 5.0f);
    const GLfloat position[4] = {0.0f, 0.0f, -5.0f, 1.0f};
    const GLfloat ambient[4] = {0.5f, 0.25f, 0.0f, 1.0f};
    const GLfloat diffuse[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);
    glLoadIdentity();
    glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);  // ignored while lighting is on
    glNormal3f(0.0f, 0.0f, -0.5f);
    const float s = std::sqrt(3.0f) / 2.0f;
    glBegin(GL_TRIANGLES);
    glVertex3f(1.0f, 0.0f, 2.0f);
    glVertex3f(-0.5f, s, 2.0f);
    glVertex3f(-0.5f, -s, 2.0f);
    glEnd();
    WebGlFlush();
    const std::vector<uint8_t> rgb = EglReadRgb(WIDTH, HEIGHT);

    // Eye-space corners at distance 2 in front and 1 off the axis: N.L = 0.5 * 2 / sqrt(5).
    const double diffuseFactor = 1.0 / std::sqrt(5.0);
    const size_t centre = (static_cast<size_t>(HEIGHT / 2) * WIDTH + WIDTH / 2) * 3;
    for (int c = 0; c < 3; ++c) {
        const double expected = 0.2 * 0.2 + ambient[c] * 0.2 + diffuseFactor * diffuse[c] * 0.8;
        EXPECT_NEAR(rgb[centre + c], expected * 255.0, 1.0) << "channel " << c;
    }
}

}  // namespace
