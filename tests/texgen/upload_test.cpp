// The texture upload as the recording GL sees it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "glapi.h"
#include "recgl.h"
#include "tests/texgen/canvas_fixture.h"
#include "texgen/texgen.h"

namespace {

TEST(TexBuildTextures, UploadsTheTenCanvasesInOrderAndLeavesTexture9Bound)
{
    RecGlReset();
    g_writeMode = '=';
    TexBuildTextures();

    const std::vector<RecGlCall>& calls = RecGlCalls();
    ASSERT_EQ(calls.size(), 1u + 4u * TEXTURE_COUNT);

    // One call names all ten textures, into g_textureIds.
    EXPECT_STREQ(calls[0].name, "glGenTextures");
    EXPECT_EQ(calls[0].args[0], 10.0);
    EXPECT_EQ(calls[0].pointer, static_cast<const void*>(g_textureIds));
    std::set<uint32_t> names(g_textureIds, g_textureIds + TEXTURE_COUNT);
    EXPECT_EQ(names.size(), 10u);

    for (int k = 0; k < TEXTURE_COUNT; ++k) {
        const RecGlCall* c = &calls[1 + 4 * k];
        EXPECT_STREQ(c[0].name, "glBindTexture") << "texture " << k;
        EXPECT_EQ(c[0].args[0], GL_TEXTURE_2D);
        EXPECT_EQ(c[0].args[1], g_textureIds[k]) << "texture " << k;

        EXPECT_STREQ(c[1].name, "glTexParameteri") << "texture " << k;
        EXPECT_EQ(c[1].args[0], GL_TEXTURE_2D);
        EXPECT_EQ(c[1].args[1], GL_TEXTURE_MAG_FILTER);
        EXPECT_EQ(c[1].args[2], GL_LINEAR);

        EXPECT_STREQ(c[2].name, "glTexParameteri") << "texture " << k;
        EXPECT_EQ(c[2].args[0], GL_TEXTURE_2D);
        EXPECT_EQ(c[2].args[1], GL_TEXTURE_MIN_FILTER);
        EXPECT_EQ(c[2].args[2], GL_LINEAR_MIPMAP_NEAREST);

        EXPECT_STREQ(c[3].name, "gluBuild2DMipmaps") << "texture " << k;
        ASSERT_EQ(c[3].argCount, 6);
        const double expected[6] = {GL_TEXTURE_2D, 3, 256, 256, GL_RGB, GL_UNSIGNED_BYTE};
        for (int a = 0; a < 6; ++a)
            EXPECT_EQ(c[3].args[a], expected[a]) << "texture " << k << " argument " << a;
        // The canvas itself, as it lies: row 0 first.
        EXPECT_EQ(c[3].pointer, static_cast<const void*>(g_textureCanvases[k]->bytes)) << "texture " << k;
    }

    EXPECT_EQ(RecGlGetState().boundTexture, g_textureIds[9]);
    EXPECT_EQ(g_writeMode, '*');
}

TEST(TexBuildTextures, KeepsTheCanvasesAllocatedAndUnchanged)
{
    RecGlReset();
    TexBuildTextures();
    CanvasPtr uploaded[TEXTURE_COUNT];
    TextureCanvas* pointers[TEXTURE_COUNT];
    for (int k = 0; k < TEXTURE_COUNT; ++k) {
        ASSERT_NE(g_textureCanvases[k], nullptr);
        pointers[k] = g_textureCanvases[k];
        uploaded[k] = CopyCanvas(g_textureCanvases[k]);
    }
    // The build is deterministic, so a fresh CPU build shows what the canvases
    // held before the upload touched them.
    TexBuildCanvases();
    for (int k = 0; k < TEXTURE_COUNT; ++k) {
        EXPECT_EQ(g_textureCanvases[k], pointers[k]);
        EXPECT_EQ(0, std::memcmp(uploaded[k]->bytes, g_textureCanvases[k]->bytes, CANVAS_BYTES))
            << "texture " << k;
    }
}

}  // namespace
