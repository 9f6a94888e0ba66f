// songbuild: writes the embedded song module from its pattern texts and
// instrument recipes. Usage: songbuild SONG_DIR OUTPUT
#include <cstdio>
#include <fstream>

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
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    if (!out) {
        std::fprintf(stderr, "songbuild: %s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
