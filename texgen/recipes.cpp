// The recipes of the ten textures and the CPU-side build that runs them.
#include <cstring>

#include "data/texts.h"
#include "texgen/canvas.h"
#include "texgen/font.h"
#include "texgen/operators.h"
#include "texgen/texgen.h"

TextureCanvas* g_textureCanvases[TEXTURE_COUNT] = {};

namespace {

// Every recipe sets each byte before reading any, so a canvas kept from an
// earlier build can be reused as it is.
TextureCanvas* TexRecipeCanvas(int texture)
{
    if (g_textureCanvases[texture] == nullptr)
        g_textureCanvases[texture] = TexNewCanvas();
    return g_textureCanvases[texture];
}

void TexFill(TextureCanvas* canvas, uint8_t value)
{
    std::memset(canvas->bytes, value, CANVAS_BYTES);
}

// Sets rows first..last-1 to one byte value, bypassing the write mode.
void TexFillRows(TextureCanvas* canvas, int first, int last, uint8_t value)
{
    std::memset(canvas->bytes + first * CANVAS_ROW_BYTES, value,
                static_cast<size_t>(last - first) * CANVAS_ROW_BYTES);
}

// The chain that textures 0, 4, 6 and 7 apply after their plasma.
void TexSwirlChain(TextureCanvas* canvas, int blurPasses)
{
    TexTwirl(canvas, 128, 128, 128, 2.0f);
    TexWaveRows(canvas, 10, 20, 10);
    TexWaveColumns(canvas, 10, 20, 10);
    TexBlur(canvas, blurPasses);
    TexEmboss(canvas, 1, 1, 10.0f);
}

void TexSwirl(TextureCanvas* canvas)
{
    g_writeMode = '=';
    TexPlasma(canvas, 64, 64, 32, 32, 0, 0, 1.5f, 0.5f, 7.1f);
    TexSwirlChain(canvas, 5);
}

// Textures 2 and 5: an embossed plasma in a frame of white top and bottom rows
// and two red columns (253, not 255), under three rows of digits.
void TexDigitPanel(TextureCanvas* canvas, float red, float green, float blue)
{
    g_writeMode = '=';
    TexPlasma(canvas, 256, 256, 128, 128, 0, 0, red, green, blue);
    TexBlur(canvas, 10);
    TexEmboss(canvas, 1, 1, 10.0f);

    TexFillRows(canvas, 0, 1, 255);
    TexFillRows(canvas, CANVAS_SIZE - 1, CANVAS_SIZE, 255);
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        canvas->bytes[y * CANVAS_ROW_BYTES] = 255;
        canvas->bytes[y * CANVAS_ROW_BYTES + 3 * 253] = 255;
    }

    FontStampText(canvas, 2, 220, TEXT_DIGIT_ROW_TOP, 255, 255, 255);
    FontStampText(canvas, 2, 140, TEXT_DIGIT_ROW_MIDDLE, 175, 175, 0);
    FontStampText(canvas, 2, 80, TEXT_DIGIT_ROW_BOTTOM, 255, 255, 255);
}

// Texture 4 keeps five bands of the swirl: rows 100-101, 104-106, 108-147,
// 149-151 and 154-155.
struct RowRange {
    int first;
    int last;  // one past the last row
};
constexpr RowRange TEXTURE4_BLACK_ROWS[] = {
    {0, 100},
    {102, 104},
    {107, 108},
    {148, 149},
    {152, 154},
    {156, 256},
};
static_assert(std::size(TEXTURE4_BLACK_ROWS) == 6);

}  // namespace

void TexRecipe0()
{
    TexSwirl(TexRecipeCanvas(0));
}

void TexRecipe1()
{
    TextureCanvas* canvas = TexRecipeCanvas(1);
    g_writeMode = '=';
    for (int i = 0; i < CANVAS_PIXELS; ++i) {
        canvas->bytes[3 * i] = 111;
        canvas->bytes[3 * i + 1] = 111;
        canvas->bytes[3 * i + 2] = 243;
    }
}

void TexRecipe2()
{
    TexDigitPanel(TexRecipeCanvas(2), 0.445f, 0.145f, 0.045f);
}

void TexRecipe3()
{
    TextureCanvas* canvas = TexRecipeCanvas(3);
    TexFill(canvas, 0);
    TexRadialLight(canvas, 128, 128, 80, 4.445f, 0.145f, 1.445f);
    TexRadialLight(canvas, 128, 128, 40, 1.2f, 1.2f, 1.0f);
    TexBlur(canvas, 1);
}

void TexRecipe4()
{
    TextureCanvas* canvas = TexRecipeCanvas(4);
    TexSwirl(canvas);
    for (const RowRange& rows : TEXTURE4_BLACK_ROWS)
        TexFillRows(canvas, rows.first, rows.last, 0);
    FontStampText(canvas, 90, 123, TEXT_TITLE, 255, 47, 15);
}

void TexRecipe5()
{
    TexDigitPanel(TexRecipeCanvas(5), 0.045f, 0.145f, 0.445f);
}

void TexRecipe6()
{
    TextureCanvas* canvas = TexRecipeCanvas(6);
    g_writeMode = '=';
    // Factor 0.01 on a plasma of 0..255 gives only 0, 1 and 2: a near-black
    // ground for the white greetings.
    TexPlasma(canvas, 256, 256, 128, 128, 0, 0, 0.01f, 0.01f, 0.01f);
    TexSwirlChain(canvas, 10);
    for (int i = 0; i < TEXT_GREETING_LINES; ++i)
        FontStampText(canvas, 2, 240 - 20 * i, TEXT_GREETINGS[i], 255, 255, 255);
}

void TexRecipe7()
{
    TextureCanvas* canvas = TexRecipeCanvas(7);
    g_writeMode = '=';
    TexPlasma(canvas, 256, 256, 128, 128, 0, 0, 0.645f, 0.645f, 0.645f);
    TexSwirlChain(canvas, 10);
}

void TexRecipe8()
{
    TextureCanvas* canvas = TexRecipeCanvas(8);
    TexFill(canvas, 0);
    FontStampText(canvas, 5, 200, TEXT_CREDIT_TOP, 255, 255, 255);
    FontStampText(canvas, 5, 140, TEXT_CREDIT_MIDDLE, 255, 255, 255);
    FontStampText(canvas, 5, 90, TEXT_CREDIT_BOTTOM, 255, 255, 255);
}

void TexRecipe9()
{
    TextureCanvas* canvas = TexRecipeCanvas(9);
    TexFill(canvas, 255);
    for (int i = 0; i < TEXT_LOGO_LINES; ++i)
        FontStampText(canvas, 2, 240 - 15 * i, TEXT_LOGO[i], 15, 15, 15);
    // In '*' mode white reads as -1 and every product is zero or negative, so
    // all but the ink turns black; the ink (15 read as 15) takes the plasma.
    g_writeMode = '*';
    TexPlasma(canvas, 256, 256, 128, 128, 0, 0, 0.445f, 0.145f, 0.045f);
}

void TexBuildCanvases()
{
    TexRecipe0();
    TexRecipe1();
    TexRecipe2();
    TexRecipe3();
    TexRecipe4();
    TexRecipe5();
    TexRecipe6();
    TexRecipe7();
    TexRecipe8();
    TexRecipe9();
}
