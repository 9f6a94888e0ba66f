// The generators of the committed song module and mesh tables under hostile
// input: a FIFO or a device where a source file should be; a full device, a
// full disk, standard output or a source itself as the output; bad command
// lines and the stop signals. Each is refused with one line and leaves nothing
// behind, so a failed rebuild never leaves data/ half-written or its source
// replaced. A device is written in place, and the help goes to standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool InFolder(const std::string& d, ProcessOptions& o, std::string&)
{
    o.workDir = d;
    return true;
}

bool FileSizeLimit(const std::string&, ProcessOptions& o, std::string&)
{
    o.fileSizeLimit = 4096;
    return true;
}

void DevFullStays(const std::string&, const ProcessResult&)
{
    EXPECT_TRUE(IsCharacterDevice("/dev/full"));
}

void PatternIsUntouched(const std::string& dir, const ProcessResult&)
{
    EXPECT_EQ(ReadText(dir + "/song/pattern_3.txt"), ReadText(SONG_SOURCE_DIR "/pattern_3.txt"));
}

void DescriptionIsUntouched(const std::string& dir, const ProcessResult&)
{
    EXPECT_EQ(ReadText(dir + "/sculpture.txt"), ReadText(SCULPTURE_PATH));
}

// clang-format off
const HostileCase SONGBUILD[] = {
    { "FifoSource", nullptr, "@/fifo-song @/o.mxm", 1, "@/fifo-song/pattern_0.txt: cannot be read: it is a FIFO, not a regular file", nullptr },
    // A device is written in place, never replaced: the full one fails.
    { "DevFull",    nullptr, "@/song /dev/full", 1, "cannot write /dev/full: No space left on device", DevFullStays },
    { "FullDisk",   FullDiskOf, "@/song @/disk/o.mxm", 1, "cannot write @/disk/o.mxm: $", nullptr },
    // SIGXFSZ at its default would kill it with the temporary left behind.
    { "FileSizeLimit", FileSizeLimit, "@/song @/o.mxm", 1, "cannot write @/o.mxm: File too large", nullptr },
    { "StandardOutput", InFolder, "@/song -", 1, "cannot write -: this output cannot go to standard output; name a file", nullptr },
    // A pattern text, by its name or through a link: refused before any work.
    { "APatternText", nullptr,
      "@/song @/song/pattern_3.txt", 1, "cannot write @/song/pattern_3.txt: it is the same file as the pattern text @/song/pattern_3.txt",
      PatternIsUntouched },
    { "LinkToAPatternText",
      [](const std::string& d, ProcessOptions&, std::string&) { return symlink("song/pattern_3.txt", (d + "/o.mxm").c_str()) == 0; },
      "@/song @/o.mxm", 1, "cannot write @/o.mxm: it is the same file as the pattern text @/song/pattern_3.txt", PatternIsUntouched },
};

const HostileCase MESHGEN[] = {
    { "ZeroDevice", nullptr, "/dev/zero @/o.bin", 1, "/dev/zero: cannot be read: it is a character device, not a regular file", nullptr },
    { "DevFull",    nullptr, "@/sculpture.txt /dev/full", 1, "cannot write /dev/full: No space left on device", DevFullStays },
    { "FullDisk",   FullDiskOf, "@/sculpture.txt @/disk/o.bin", 1, "cannot write @/disk/o.bin: $", nullptr },
    { "FileSizeLimit", FileSizeLimit, "@/sculpture.txt @/o.bin", 1, "cannot write @/o.bin: File too large", nullptr },
    { "StandardOutput", InFolder, "@/sculpture.txt -", 1, "cannot write -: this output cannot go to standard output; name a file", nullptr },
    { "TheDescription", nullptr,
      "@/sculpture.txt @/sculpture.txt", 1, "cannot write @/sculpture.txt: it is the same file as the description @/sculpture.txt",
      DescriptionIsUntouched },
    { "LinkToTheDescription",
      [](const std::string& d, ProcessOptions&, std::string&) { return symlink("sculpture.txt", (d + "/o.bin").c_str()) == 0; },
      "@/sculpture.txt @/o.bin", 1, "cannot write @/o.bin: it is the same file as the description @/sculpture.txt", DescriptionIsUntouched },
};

const HostileCase SONGBUILD_ARGUMENTS[] = {
    { "None",          nullptr, "", 2, "a song folder and an output file are needed; usage: songbuild SONG_DIR OUTPUT", nullptr },
    { "OutputMissing", nullptr, "@/song", 2, "a song folder and an output file are needed; usage: *", nullptr },
    { "Three",         nullptr, "@/song @/o.mxm @/p.mxm", 2, "unexpected argument \"@/p.mxm\"; usage: *", nullptr },
    { "Option",        nullptr, "--bogus @/song @/o.mxm", 2, "unknown option --bogus; usage: *", nullptr },
    { "EmptyName",     nullptr, "@/song ''", 2, "a name is empty; usage: *", nullptr },
    // After "--" a name that looks like an option is a name.
    { "FolderAfterTheOptionsEnd", InFolder, "-- -song @/o.mxm", 1, "-song/pattern_0.txt: cannot be read: No such file or directory", nullptr },
};

const HostileCase MESHGEN_ARGUMENTS[] = {
    { "None",          nullptr, "", 2, "a description and an output file are needed; usage: meshgen DESCRIPTION OUTPUT", nullptr },
    { "OutputMissing", nullptr, "@/sculpture.txt", 2, "a description and an output file are needed; usage: *", nullptr },
    { "Three",         nullptr, "@/sculpture.txt @/o.bin @/p.bin", 2, "unexpected argument \"@/p.bin\"; usage: *", nullptr },
    { "Option",        nullptr, "--bogus @/sculpture.txt @/o.bin", 2, "unknown option --bogus; usage: *", nullptr },
    { "EmptyName",     nullptr, "'' @/o.bin", 2, "a name is empty; usage: *", nullptr },
    { "DescriptionAfterTheOptionsEnd", InFolder, "-- -none.txt @/o.bin", 1, "-none.txt: cannot be read: No such file or directory", nullptr },
};
// clang-format on

class SongbuildFiles : public testing::TestWithParam<HostileCase> {};
class MeshgenFiles : public testing::TestWithParam<HostileCase> {};
class SongbuildArguments : public testing::TestWithParam<HostileCase> {};
class MeshgenArguments : public testing::TestWithParam<HostileCase> {};

TEST_P(SongbuildFiles, AreRefusedWithOneLineAndLeaveNothing)
{
    RunHostileCase(SONGBUILD_PATH, GetParam(), FillFolder);
}

TEST_P(MeshgenFiles, AreRefusedWithOneLineAndLeaveNothing)
{
    RunHostileCase(MESHGEN_PATH, GetParam(), FillFolder);
}

TEST_P(SongbuildArguments, AreRefusedWithOneLineAndLeaveNothing)
{
    RunHostileCase(SONGBUILD_PATH, GetParam(), FillFolder);
}

TEST_P(MeshgenArguments, AreRefusedWithOneLineAndLeaveNothing)
{
    RunHostileCase(MESHGEN_PATH, GetParam(), FillFolder);
}

INSTANTIATE_TEST_SUITE_P(Each, SongbuildFiles, testing::ValuesIn(SONGBUILD), HostileCaseName);
INSTANTIATE_TEST_SUITE_P(Each, MeshgenFiles, testing::ValuesIn(MESHGEN), HostileCaseName);
INSTANTIATE_TEST_SUITE_P(Each, SongbuildArguments, testing::ValuesIn(SONGBUILD_ARGUMENTS), HostileCaseName);
INSTANTIATE_TEST_SUITE_P(Each, MeshgenArguments, testing::ValuesIn(MESHGEN_ARGUMENTS), HostileCaseName);

// Each generator with its source in FillFolder's folder.
struct Generator {
    const char* name;
    const char* path;
    const char* source;  // '@' the folder
};
const Generator GENERATORS[] = {
    {"songbuild", SONGBUILD_PATH, "@/song"},
    {"meshgen", MESHGEN_PATH, "@/sculpture.txt"},
};

// --help and -h print the usage on standard output and succeed; help that
// cannot be written is a failure in one line. A device is written in place.
TEST(GeneratorCommandLine, HelpGoesToStandardOutputAndDevicesAreWrittenInPlace)
{
    for (const Generator& g : GENERATORS) {
        SCOPED_TRACE(g.name);
        for (const char* flag : {"--help", "-h"}) {
            const ProcessResult r = RunProcess({g.path, "source", flag});
            EXPECT_EQ(r.exitCode, 0) << flag << ": " << r.stderrText;
            EXPECT_EQ(r.stderrText, "") << flag;
            EXPECT_EQ(r.stdoutText.rfind(std::string("usage: ") + g.name + " ", 0), 0u) << flag << ": " << r.stdoutText;
        }
        if (IsCharacterDevice("/dev/full")) {
            const ProcessResult r = RunProcess({"/bin/sh", "-c", "exec \"$0\" --help >/dev/full", g.path});
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(Lines(r.stderrText),
                      std::vector<std::string>{std::string(g.name) + ": cannot write the help: No space left on device"});
        }
        const std::string dir = ScratchDir(std::string(g.name) + "_null");
        FillFolder(dir);
        const ProcessResult r = RunProcess({g.path, InDir(g.source, dir), "/dev/null"});
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(r.stderrText, "");
        EXPECT_TRUE(IsCharacterDevice("/dev/null"));
    }
}

// A FIFO nobody reads holds the output's open; a closed terminal ends the
// wait with the signal's exit code and the one line, and the FIFO stays.
TEST(GeneratorStop, WaitingForAFifoReaderEndsWithTheSignal)
{
    for (const Generator& g : GENERATORS) {
        SCOPED_TRACE(g.name);
        const std::string dir = ScratchDir(std::string(g.name) + "_stop");
        FillFolder(dir);
        ASSERT_EQ(mkfifo((dir + "/o").c_str(), 0644), 0);
        const std::vector<std::string> before = ListTree(dir);
        Process tool({g.path, InDir(g.source, dir), dir + "/o"});
        ASSERT_TRUE(tool.Started());
        ASSERT_TRUE(WaitUntil(60, [&] { return ToolSleeps(tool.Pid(), g.name); })) << tool.Stderr();
        double took = 0;
        const ProcessResult r = StopWith(tool, SIGHUP, took);
        EXPECT_EQ(r.exitCode, 128 + SIGHUP);
        EXPECT_EQ(Lines(r.stderrText), std::vector<std::string>{std::string(g.name) + ": interrupted; nothing was written"});
        EXPECT_EQ(ListTree(dir), before);
    }
}

}  // namespace
