// meshgen: builds the embedded mesh tables from a sculpture description.
// Usage: meshgen DESCRIPTION OUTPUT
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int BLOCK_COUNT = 64;
constexpr int GLOW_BLOCK_COUNT = 8;
constexpr int FACE_COUNT = 864;
constexpr int VERTEX_COUNT = 512;
constexpr int NORMAL_SLOT_LIMIT = 987;  // the draw reads slots below this
constexpr int FILE_BYTES = FACE_COUNT * 36 + VERTEX_COUNT * 12 + 6 * 8;

// The texture-coordinate table, fixed by the format; t up to 2 repeats the texture.
// clang-format off
constexpr float TEXCOORDS[6][2] = {
    // s     t
    { 0.0f, 1.0f },  // 0
    { 0.0f, 2.0f },  // 1
    { 1.0f, 1.0f },  // 2
    { 1.0f, 2.0f },  // 3
    { 0.0f, 0.0f },  // 4
    { 1.0f, 0.0f },  // 5
};
// clang-format on

// Texture indices of a quad's corners a, b, c, d (counter-clockwise from
// outside, a at the lower left): the texture once, or twice up the quad.
constexpr int QUAD_TEX_ONCE[4] = {4, 5, 2, 0};
constexpr int QUAD_TEX_TWICE[4] = {4, 5, 3, 1};

// A block's corners: 0..3 its underside, counter-clockwise seen from +z, and
// 4..7 above them in the same order. Its quads, each counter-clockwise seen
// from outside:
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

struct Vec3 {
    double x, y, z;
};

struct Block {
    Vec3 corners[8];
    bool glow;       // every triangle stored twice
    bool tallSides;  // the texture repeats twice up each side
};

struct Face {
    int32_t corner[3], slot[3], tex[3];
};

constexpr double PI = 3.14159265358979323846;

// Our own sine, so the table comes out the same with any C library: the
// angle is brought into [-pi, pi] and summed as a Taylor series in plain
// IEEE double arithmetic.
double Sine(double x)
{
    const double turns = x / (2.0 * PI);
    const double whole = turns < 0.0 ? -static_cast<double>(static_cast<int64_t>(-turns + 0.5))
                                     : static_cast<double>(static_cast<int64_t>(turns + 0.5));
    x -= whole * 2.0 * PI;
    double term = x, sum = x;
    for (int n = 1; n < 15; ++n) {
        term *= -x * x / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double Cosine(double x) { return Sine(x + PI / 2.0); }

double Radians(double degrees) { return degrees * (PI / 180.0); }

double Lerp(double a, double b, double f) { return a + (b - a) * f; }

// One line of the description: its kind, its key=value pairs and bare flags.
struct Line {
    std::string where;  // "file:line" for messages
    std::string kind;
    std::map<std::string, std::string> values;
    std::vector<std::string> flags;
};

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "meshgen: %s\n", message.c_str());
    return false;
}

bool Number(const Line& line, const std::string& key, double& out)
{
    auto it = line.values.find(key);
    if (it == line.values.end()) return Fail(line.where + ": " + line.kind + " needs '" + key + "'");
    char* end = nullptr;
    out = std::strtod(it->second.c_str(), &end);
    if (end == it->second.c_str() || *end != '\0')
        return Fail(line.where + ": " + key + " '" + it->second + "' is not a number");
    return true;
}

// A range written "a..b".
bool Range(const Line& line, const std::string& key, double& a, double& b)
{
    auto it = line.values.find(key);
    if (it == line.values.end()) return Fail(line.where + ": " + line.kind + " needs '" + key + "'");
    const std::string& text = it->second;
    const size_t dots = text.find("..");
    if (dots == std::string::npos) return Fail(line.where + ": " + key + " '" + text + "' is not a range a..b");
    const std::string first = text.substr(0, dots), second = text.substr(dots + 2);
    char* end = nullptr;
    a = std::strtod(first.c_str(), &end);
    if (first.empty() || *end != '\0') return Fail(line.where + ": " + key + " '" + text + "' is not a range a..b");
    b = std::strtod(second.c_str(), &end);
    if (second.empty() || *end != '\0') return Fail(line.where + ": " + key + " '" + text + "' is not a range a..b");
    return true;
}

bool Count(const Line& line, const std::string& key, int& out)
{
    double value = 0.0;
    if (!Number(line, key, value)) return false;
    if (value < 1.0 || value > BLOCK_COUNT || value != static_cast<double>(static_cast<int>(value)))
        return Fail(line.where + ": " + key + " " + line.values.at(key) + " is not a count of 1 to 64");
    out = static_cast<int>(value);
    return true;
}

bool HasFlag(const Line& line, const char* flag)
{
    for (const std::string& f : line.flags)
        if (f == flag) return true;
    return false;
}

// Square blocks stacked along z, tapering and turning as they rise.
bool AddColumn(const Line& line, std::vector<Block>& blocks)
{
    int count = 0;
    double z0, z1, gap, half0, half1, twist;
    if (!Count(line, "blocks", count) || !Range(line, "z", z0, z1) || !Number(line, "gap", gap) ||
        !Range(line, "half", half0, half1) || !Number(line, "twist", twist))
        return false;
    if (z1 <= z0) return Fail(line.where + ": column z must rise");
    const double height = (z1 - z0) / count;
    for (int i = 0; i < count; ++i) {
        // Gaps only between blocks, so the stack keeps its ends.
        const double bottom = z0 + i * height + (i > 0 ? gap / 2.0 : 0.0);
        const double top = z0 + (i + 1) * height - (i + 1 < count ? gap / 2.0 : 0.0);
        Block b{};
        b.glow = HasFlag(line, "glow");
        b.tallSides = true;
        for (int level = 0; level < 2; ++level) {
            const double z = level == 0 ? bottom : top;
            const double half = Lerp(half0, half1, (z - z0) / (z1 - z0));
            const double turn = Radians(twist * (i + level));
            for (int k = 0; k < 4; ++k) {
                const double angle = turn + Radians(45.0 + 90.0 * k);
                const double radius = half * 1.4142135623730951;
                b.corners[level * 4 + k] = {radius * Cosine(angle), radius * Sine(angle), z};
            }
        }
        blocks.push_back(b);
    }
    return true;
}

// Steps along a helix: each a ring sector between two radii, its outer edge raised.
bool AddStair(const Line& line, std::vector<Block>& blocks)
{
    int count = 0;
    double phase, turns, z0, z1, inner, outerEnd, outerMiddle, width, thick, rise;
    if (!Count(line, "blocks", count) || !Number(line, "phase", phase) || !Number(line, "turns", turns) ||
        !Range(line, "z", z0, z1) || !Number(line, "inner", inner) || !Range(line, "outer", outerEnd, outerMiddle) ||
        !Number(line, "width", width) || !Number(line, "thick", thick) || !Number(line, "rise", rise))
        return false;
    if (count < 2) return Fail(line.where + ": a stair needs at least 2 blocks");
    if (inner <= 0.0 || outerEnd <= inner || outerMiddle <= inner)
        return Fail(line.where + ": stair radii must grow from inner to outer");
    for (int i = 0; i < count; ++i) {
        const double f = static_cast<double>(i) / (count - 1);
        const double middle = Radians(phase + 360.0 * turns * f);
        const double angles[2] = {middle - Radians(width / 2.0), middle + Radians(width / 2.0)};
        // A sine bulge: the stairs are widest half-way up.
        const double outer = Lerp(outerEnd, outerMiddle, Sine(PI * f));
        const double base = Lerp(z0, z1, f);
        Block b{};
        b.glow = HasFlag(line, "glow");
        b.tallSides = false;
        // Underside ring, counter-clockwise from +z: inner and outer at the
        // first angle, then outer and inner at the second.
        const double radii[4] = {inner, outer, outer, inner};
        const double ringAngles[4] = {angles[0], angles[0], angles[1], angles[1]};
        for (int level = 0; level < 2; ++level) {
            for (int k = 0; k < 4; ++k) {
                const bool outerEdge = k == 1 || k == 2;
                const double raised = outerEdge ? rise : 0.0;
                const double z = base + raised + (level == 1 ? thick : 0.0);
                b.corners[level * 4 + k] = {radii[k] * Cosine(ringAngles[k]), radii[k] * Sine(ringAngles[k]), z};
            }
        }
        blocks.push_back(b);
    }
    return true;
}

bool ReadDescription(const char* path, std::vector<Block>& blocks, double box[3])
{
    std::ifstream in(path);
    if (!in) return Fail(std::string(path) + ": cannot be read");
    const char* name = std::strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    bool haveBox = false;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        Line line;
        line.where = std::string(name) + ":" + std::to_string(number);
        if (!(words >> line.kind)) continue;
        std::vector<std::string> plain;
        for (std::string word; words >> word;) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos)
                plain.push_back(word);
            else
                line.values[word.substr(0, eq)] = word.substr(eq + 1);
        }
        if (line.kind == "box") {
            if (plain.size() != 3) return Fail(line.where + ": box needs three half-extents, x y z");
            for (int axis = 0; axis < 3; ++axis) {
                char* end = nullptr;
                box[axis] = std::strtod(plain[axis].c_str(), &end);
                if (*end != '\0' || box[axis] <= 0.0)
                    return Fail(line.where + ": box half-extent '" + plain[axis] + "' is not a positive number");
            }
            haveBox = true;
            continue;
        }
        line.flags = plain;
        for (const std::string& flag : line.flags)
            if (flag != "glow") return Fail(line.where + ": unknown flag '" + flag + "'");
        if (line.kind == "column") {
            if (!AddColumn(line, blocks)) return false;
        } else if (line.kind == "stair") {
            if (!AddStair(line, blocks)) return false;
        } else {
            return Fail(line.where + ": unknown kind '" + line.kind + "'");
        }
    }
    if (!haveBox) return Fail(std::string(name) + ": no box line");
    return true;
}

// Stretches the shape along each axis to fill [-box, box] exactly and rounds
// to float; the extreme corners land on the box's faces to the bit.
std::vector<std::array<float, 3>> FitToBox(const std::vector<Block>& blocks, const double box[3])
{
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (const Block& b : blocks)
        for (const Vec3& c : b.corners) {
            const double v[3] = {c.x, c.y, c.z};
            for (int axis = 0; axis < 3; ++axis) {
                if (v[axis] < low[axis]) low[axis] = v[axis];
                if (v[axis] > high[axis]) high[axis] = v[axis];
            }
        }
    std::vector<std::array<float, 3>> out;
    for (const Block& b : blocks)
        for (const Vec3& c : b.corners) {
            const double v[3] = {c.x, c.y, c.z};
            std::array<float, 3> p{};
            for (int axis = 0; axis < 3; ++axis) {
                double fitted = -box[axis] + (v[axis] - low[axis]) * (2.0 * box[axis] / (high[axis] - low[axis]));
                if (v[axis] == low[axis]) fitted = -box[axis];
                if (v[axis] == high[axis]) fitted = box[axis];
                p[axis] = static_cast<float>(fitted);
            }
            out.push_back(p);
        }
    return out;
}

// Six times the signed volume of a block from its triangles: positive when
// every triangle winds counter-clockwise seen from outside.
double SignedVolume6(const std::vector<std::array<float, 3>>& v, const Face* faces, int count)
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

bool BuildFaces(const std::vector<Block>& blocks, const std::vector<std::array<float, 3>>& vertices,
                std::vector<Face>& faces)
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

void PutWord(std::vector<uint8_t>& out, uint32_t w)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(w >> shift));
}

void PutFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    PutWord(out, w);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: meshgen DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::vector<Block> blocks;
    double box[3] = {0.0, 0.0, 0.0};
    if (!ReadDescription(argv[1], blocks, box)) return 1;
    if (blocks.size() != BLOCK_COUNT) {
        Fail("the description makes " + std::to_string(blocks.size()) + " blocks, the mesh has 64");
        return 1;
    }
    int glowing = 0;
    for (const Block& b : blocks) glowing += b.glow ? 1 : 0;
    if (glowing != GLOW_BLOCK_COUNT) {
        Fail("the description makes " + std::to_string(glowing) + " glowing blocks, the mesh has 8");
        return 1;
    }

    const std::vector<std::array<float, 3>> vertices = FitToBox(blocks, box);
    std::vector<Face> faces;
    if (!BuildFaces(blocks, vertices, faces)) return 1;
    if (faces.size() != FACE_COUNT) {
        Fail("the blocks make " + std::to_string(faces.size()) + " triangles, the mesh has 864");
        return 1;
    }

    std::vector<uint8_t> bytes;
    for (const Face& f : faces) {
        for (int32_t v : f.corner) PutWord(bytes, static_cast<uint32_t>(v));
        for (int32_t v : f.slot) PutWord(bytes, static_cast<uint32_t>(v));
        for (int32_t v : f.tex) PutWord(bytes, static_cast<uint32_t>(v));
    }
    for (const auto& v : vertices)
        for (float c : v) PutFloat(bytes, c);
    for (const auto& tc : TEXCOORDS)
        for (float c : tc) PutFloat(bytes, c);
    if (bytes.size() != FILE_BYTES) {
        Fail("wrote " + std::to_string(bytes.size()) + " bytes, the tables take " + std::to_string(FILE_BYTES));
        return 1;
    }

    FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        Fail(std::string(argv[2]) + ": cannot be written");
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        Fail(std::string(argv[2]) + ": write failed");
        return 1;
    }
    return 0;
}
