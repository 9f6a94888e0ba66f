// The generators of the committed song module and mesh tables under hostile
// input: a FIFO or a device where a source file should be, a device or a full
// disk as the output. Each is refused with one line and leaves nothing behind,
// so a failed rebuild never leaves data/ half-written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/tools/hostile_case.h"

namespace {

// The song's source and the sculpture's description, copied into the row's
// folder, and a song folder whose first pattern is a FIFO.
void FillFolder(const std::string& dir)
{
    namespace fs = std::filesystem;
    fs::copy(SONG_SOURCE_DIR, dir + "/song");
    fs::copy_file(SCULPTURE_PATH, dir + "/sculpture.txt");
    fs::create_directory(dir + "/fifo-song");
    ASSERT_EQ(mkfifo((dir + "/fifo-song/pattern_0.txt").c_str(), 0644), 0);
}

bool FullDiskOf(const std::string& d, ProcessOptions& o, std::string& n)
{
    FullDisk(d + "/disk", 4096, o, n);
    return true;
}

// clang-format off
const HostileCase SONGBUILD[] = {
    { "FifoSource", nullptr, "@/fifo-song @/o.mxm", 1, "@/fifo-song/pattern_0.txt: cannot be read: it is a FIFO, not a regular file", nullptr },
    { "DevNull",    nullptr, "@/song /dev/null", 1, "cannot write /dev/null: it is a character device, not a regular file", nullptr },
    { "FullDisk",   FullDiskOf, "@/song @/disk/o.mxm", 1, "cannot write @/disk/o.mxm: $", nullptr },
};

const HostileCase MESHGEN[] = {
    { "ZeroDevice", nullptr, "/dev/zero @/o.bin", 1, "/dev/zero: cannot be read: it is a character device, not a regular file", nullptr },
    { "DevNull",    nullptr, "@/sculpture.txt /dev/null", 1, "cannot write /dev/null: it is a character device, not a regular file", nullptr },
    { "FullDisk",   FullDiskOf, "@/sculpture.txt @/disk/o.bin", 1, "cannot write @/disk/o.bin: $", nullptr },
};
// clang-format on

class SongbuildFiles : public testing::TestWithParam<HostileCase> {};
class MeshgenFiles : public testing::TestWithParam<HostileCase> {};

TEST_P(SongbuildFiles, AreRefusedWithOneLineAndLeaveNothing)
{
    RunHostileCase(SONGBUILD_PATH, GetParam(), FillFolder);
}

TEST_P(MeshgenFiles, AreRefusedWithOneLineAndLeaveNothing)
{
    RunHostileCase(MESHGEN_PATH, GetParam(), FillFolder);
}

INSTANTIATE_TEST_SUITE_P(Each, SongbuildFiles, testing::ValuesIn(SONGBUILD), HostileCaseName);
INSTANTIATE_TEST_SUITE_P(Each, MeshgenFiles, testing::ValuesIn(MESHGEN), HostileCaseName);

}  // namespace
