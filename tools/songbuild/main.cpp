// songbuild: writes the embedded song module from its pattern texts and
// instrument recipes. Usage: songbuild SONG_DIR OUTPUT
#include <cstdio>

#include "tools/common/output_file.h"
#include "tools/songbuild/module_build.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: songbuild SONG_DIR OUTPUT\n");
        return 2;
    }
    std::string error;
    std::vector<uint8_t> module = SongBuildModule(argv[1], error);
    if (module.empty()) {
        std::fprintf(stderr, "songbuild: %s\n", error.c_str());
        return 1;
    }
    // Whole or not at all: the committed module is never left half-written.
    ToolOutputFile out;
    if (!out.Create(argv[2], error) || !out.Write(module.data(), module.size(), error) || !out.Commit(error)) {
        std::fprintf(stderr, "songbuild: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
