// Reading the sculpture description: its lines, their values, and the shapes they name.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/common/output_file.h"
#include "tools/meshgen/meshgen.h"

namespace {

// One line of the description: its kind, its key=value pairs and bare flags.
struct Line {
    std::string where;  // "file:line" for messages
    std::string kind;
    std::map<std::string, std::string> values;
    std::vector<std::string> flags;
};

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

bool ReadColumn(const Line& line, std::vector<Block>& blocks)
{
    Column c{};
    if (!Count(line, "blocks", c.blocks) || !Range(line, "z", c.z0, c.z1) || !Number(line, "gap", c.gap) ||
        !Range(line, "half", c.half0, c.half1) || !Number(line, "twist", c.twist))
        return false;
    if (c.z1 <= c.z0) return Fail(line.where + ": column z must rise");
    c.glow = HasFlag(line, "glow");
    AddColumn(c, blocks);
    return true;
}

bool ReadStair(const Line& line, std::vector<Block>& blocks)
{
    Stair s{};
    if (!Count(line, "blocks", s.blocks) || !Number(line, "phase", s.phase) || !Number(line, "turns", s.turns) ||
        !Range(line, "z", s.z0, s.z1) || !Number(line, "inner", s.inner) ||
        !Range(line, "outer", s.outerEnd, s.outerMiddle) || !Number(line, "width", s.width) ||
        !Number(line, "thick", s.thick) || !Number(line, "rise", s.rise))
        return false;
    // The steps are spread from the first to the last, which needs two of them.
    if (s.blocks < 2) return Fail(line.where + ": a stair needs at least 2 blocks");
    if (s.inner <= 0.0 || s.outerEnd <= s.inner || s.outerMiddle <= s.inner)
        return Fail(line.where + ": stair radii must grow from inner to outer");
    s.glow = HasFlag(line, "glow");
    AddStair(s, blocks);
    return true;
}

}  // namespace

bool ReadDescription(const char* path, std::vector<Block>& blocks, double box[3])
{
    std::string reason;
    if (!ToolCheckInputName(path, reason)) return Fail(std::string(path) + ": cannot be read: " + reason);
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
            if (!ReadColumn(line, blocks)) return false;
        } else if (line.kind == "stair") {
            if (!ReadStair(line, blocks)) return false;
        } else {
            return Fail(line.where + ": unknown kind '" + line.kind + "'");
        }
    }
    if (!haveBox) return Fail(std::string(name) + ": no box line");
    return true;
}
