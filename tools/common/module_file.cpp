// Reading, validating and loading a module for the tools.
#include "tools/common/module_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/embedded.h"

namespace {

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    const int readError = std::ferror(f) != 0 ? errno : 0;
    std::fclose(f);
    if (readError != 0) {
        error = "cannot read " + path + ": " + std::strerror(readError);
        return false;
    }
    return true;
}

}  // namespace

bool ToolLoadModule(const std::string& path, std::vector<uint8_t>& bytes, PlayerState& state, std::string& error)
{
    uint8_t* module = g_embeddedModule;  // trusted: built into the program
    if (!path.empty()) {
        bytes.clear();
        if (!ReadFile(path, bytes, error)) return false;
        const MxmCheck check = MxmValidate(bytes.data(), bytes.size());
        if (!check.valid) {
            error = path + ": " + check.message;
            return false;
        }
        module = bytes.data();
    }
    if (MxmLoad(module, &state) == 0) {
        error = "the module does not load";
        return false;
    }
    return true;
}
