// The blocks' triangles, their winding check and their normal slots.
#include "tools/meshgen/meshgen.h"

namespace {

// Texture indices of a quad's corners a, b, c, d (counter-clockwise from
// outside, a at the lower left): the texture once, or twice up the quad.
// They index the texture-coordinate table that main.cpp writes.
constexpr int QUAD_TEX_ONCE[4] = {4, 5, 2, 0};
constexpr int QUAD_TEX_TWICE[4] = {4, 5, 3, 1};

// A block's quads, each counter-clockwise seen from outside.
// clang-format off
constexpr int BLOCK_QUADS[6][4] = {
    { 0, 3, 2, 1 },  // underside
    { 4, 5, 6, 7 },  // top
    { 0, 1, 5, 4 },  // sides
    { 1, 2, 6, 5 },
    { 2, 3, 7, 6 },
    { 3, 0, 4, 7 },
};
// clang-format on
constexpr bool QUAD_IS_SIDE[6] = {false, false, true, true, true, true};

// Six times the signed volume of a block from its triangles: positive when
// every triangle winds counter-clockwise seen from outside.
double SignedVolume6(const std::vector<Vertex>& v, const Face* faces, int count)
{
    double sum = 0.0;
    for (int f = 0; f < count; ++f) {
        const auto& a = v[faces[f].corner[0]];
        const auto& b = v[faces[f].corner[1]];
        const auto& c = v[faces[f].corner[2]];
        sum += double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
               double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
               double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0]);
    }
    return sum;
}

// Slots: every face has slots of its own, so it is the last (and only)
// writer of each slot it names and is lit with its own facet normal. Every
// seventh face, counted from face 6, gives corner 0 a slot of its own and
// corners 1 and 2 a shared second one; the rest name one slot three times.
// That spends the slot budget exactly: 864 + 123 = 987 slots.
bool TakesTwoSlots(int face) { return face % 7 == 6; }

}  // namespace

bool BuildFaces(const std::vector<Block>& blocks, const std::vector<Vertex>& vertices, std::vector<Face>& faces)
{
    for (int bi = 0; bi < static_cast<int>(blocks.size()); ++bi) {
        const Block& b = blocks[bi];
        const size_t first = faces.size();
        for (int q = 0; q < 6; ++q) {
            const int* quad = BLOCK_QUADS[q];
            const int* tex = b.tallSides && QUAD_IS_SIDE[q] ? QUAD_TEX_TWICE : QUAD_TEX_ONCE;
            // Triangles a-b-c and a-c-d keep the quad's winding.
            const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& half : halves) {
                Face f{};
                for (int k = 0; k < 3; ++k) {
                    f.corner[k] = bi * 8 + quad[half[k]];
                    f.tex[k] = tex[half[k]];
                }
                faces.push_back(f);
            }
        }
        if (b.glow)
            for (int k = 0; k < 12; ++k) faces.push_back(faces[first + k]);
        const int count = static_cast<int>(faces.size() - first);
        if (SignedVolume6(vertices, &faces[first], count) <= 0.0)
            return Fail("block " + std::to_string(bi) + " winds inwards");
    }
    int slot = 0;
    for (int f = 0; f < static_cast<int>(faces.size()); ++f) {
        faces[f].slot[0] = slot;
        if (TakesTwoSlots(f)) ++slot;
        faces[f].slot[1] = faces[f].slot[2] = slot++;
    }
    if (slot > NORMAL_SLOT_LIMIT)
        return Fail("the faces need " + std::to_string(slot) + " normal slots, more than " +
                    std::to_string(NORMAL_SLOT_LIMIT));
    return true;
}
