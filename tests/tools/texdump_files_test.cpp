// texdump under hostile output: names that are devices, FIFOs, folders or
// links to one another, standard output, folders that cannot be written or
// made, a disk that fills up, bad arguments and the stop signals. Each is
// refused with one line, exit code 1 (2 for the command line), and leaves the
// folder as it was: none of the ten files, no temporary, and no folder
// texdump made for them. The help goes to standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/tools/hostile_case.h"

namespace {

namespace fs = std::filesystem;

void FillFolder(const std::string& dir)
{
    fs::create_directories(dir + "/out");
    WriteText(dir + "/file", "a plain file");
}

bool DevFullIsADevice(std::string& note)
{
    if (IsCharacterDevice("/dev/full")) return true;
    ADD_FAILURE() << "/dev/full is not a character device before the run; restore it (mknod -m 666 /dev/full c 1 7)";
    note = "/dev/full is not a device";
    return false;
}

bool ReadOnly(const std::string& dir, std::string& note)
{
    note = MakeReadOnlyFolder(dir);
    if (!note.empty()) return true;
    note = "root may write anywhere, and this process may not mount";
    return false;
}

// clang-format off
const HostileCase OUTPUTS[] = {
    // A device node of the test's own in place of the first file.
    { "OwnNullDevice",
      [](const std::string& d, ProcessOptions&, std::string& n) {
          n = "this process may not make device nodes";
          return MakeNullDevice(d + "/out/tex0.png"); },
      "@/out", 1, "cannot write @/out/tex0.png: it is a character device, not a regular file",
      [](const std::string& d, const ProcessResult&) { EXPECT_TRUE(IsCharacterDevice(d + "/out/tex0.png")); } },
    { "LinkToDevFull",
      [](const std::string& d, ProcessOptions&, std::string& n) {
          return DevFullIsADevice(n) && symlink("/dev/full", (d + "/out/tex3.rgb").c_str()) == 0; },
      "--raw @/out", 1, "cannot write @/out/tex3.rgb: it is a character device, not a regular file",
      [](const std::string&, const ProcessResult&) { EXPECT_TRUE(IsCharacterDevice("/dev/full")); } },
    // The last name is refused after nine temporaries were made: none stays.
    { "Fifo",
      [](const std::string& d, ProcessOptions&, std::string&) { return mkfifo((d + "/out/tex9.png").c_str(), 0644) == 0; },
      "@/out", 1, "cannot write @/out/tex9.png: it is a FIFO, not a regular file", nullptr },
    { "Folder",
      [](const std::string& d, ProcessOptions&, std::string&) { return fs::create_directory(d + "/out/tex5.png"); },
      "@/out", 1, "cannot write @/out/tex5.png: it is a folder, not a regular file", nullptr },
    // Two names that are one file would give it the later texture.
    { "LinkToAnotherTexture",
      [](const std::string& d, ProcessOptions&, std::string&) {
          WriteText(d + "/out/tex0.png", "old");
          return symlink("tex0.png", (d + "/out/tex1.png").c_str()) == 0; },
      "@/out", 1, "cannot write @/out/tex1.png: it is the same file as the texture @/out/tex0.png",
      [](const std::string& d, const ProcessResult&) { EXPECT_EQ(ReadText(d + "/out/tex0.png"), "old"); } },
    // Ten files cannot share one stream.
    { "StandardOutput",
      [](const std::string& d, ProcessOptions& o, std::string&) { o.workDir = d; return true; },
      "-", 1, "cannot write -: the ten textures are files in a folder, not a stream; name a folder (./- for one called -)",
      nullptr },
    // Devices and files in place of the folder.
    { "DevNullAsFolder", nullptr,
      "/dev/null", 1, "/dev/null: it is a character device, not a folder", nullptr },
    { "OwnNullDeviceAsFolder",
      [](const std::string& d, ProcessOptions&, std::string& n) {
          n = "this process may not make device nodes";
          return MakeNullDevice(d + "/null"); },
      "@/null", 1, "@/null: it is a character device, not a folder",
      [](const std::string& d, const ProcessResult&) { EXPECT_TRUE(IsCharacterDevice(d + "/null")); } },
    { "FileAsFolder", nullptr,
      "--raw @/file", 1, "@/file: it is a regular file, not a folder", nullptr },
    { "FolderUnderAFile", nullptr,
      "--raw @/file/sub", 1, "@/file/sub: cannot create the output folder: Not a directory", nullptr },
    { "ReadOnlyFolder",
      [](const std::string& d, ProcessOptions&, std::string& n) { return ReadOnly(d + "/ro", n); },
      "@/ro", 1, "cannot write @/ro/tex0.png: $", nullptr },
    { "NewFolderInAReadOnlyFolder",
      [](const std::string& d, ProcessOptions&, std::string& n) { return ReadOnly(d + "/ro", n); },
      "@/ro/new/deeper", 1, "@/ro/new/deeper: cannot create the output folder: $", nullptr },
    // 256 KiB hold the first canvas (192 KiB) but not the second: the first
    // is removed again. Under a file size limit the first fails.
    { "FullDiskRaw",
      [](const std::string& d, ProcessOptions& o, std::string& n) { FullDisk(d + "/disk", 262144, o, n); return true; },
      "--raw @/disk", 1, "cannot write @/disk/tex*.rgb: $", nullptr },
    { "FullDiskPng",
      [](const std::string& d, ProcessOptions& o, std::string& n) { FullDisk(d + "/disk", 262144, o, n); return true; },
      "@/disk", 1, "cannot write @/disk/tex*.png: $", nullptr },
    // The folders it made for the files go again.
    { "FullDiskNewFolders",
      [](const std::string& d, ProcessOptions& o, std::string& n) { FullDisk(d + "/disk", 262144, o, n); return true; },
      "--raw @/disk/a/b", 1, "cannot write @/disk/a/b/tex*.rgb: $", nullptr },
    // The files it would have replaced keep what they held.
    { "FileSizeLimitKeepsTheOldFiles",
      [](const std::string& d, ProcessOptions& o, std::string&) {
          for (int k = 0; k < 10; ++k) WriteText(d + "/out/tex" + std::to_string(k) + ".rgb", "old");
          o.fileSizeLimit = 100000;
          return true; },
      "--raw @/out", 1, "cannot write @/out/tex0.rgb: File too large",
      [](const std::string& d, const ProcessResult&) {
          for (int k = 0; k < 10; ++k) EXPECT_EQ(ReadText(d + "/out/tex" + std::to_string(k) + ".rgb"), "old"); } },
};

const HostileCase ARGUMENTS[] = {
    { "None",           nullptr, "",               2, "no output folder given; usage: texdump OUTDIR [--raw]", nullptr },
    { "RawOnly",        nullptr, "--raw",          2, "no output folder given; usage: texdump OUTDIR [--raw]", nullptr },
    { "UnknownOption",  nullptr, "--bogus @/out",  2, "unexpected argument \"--bogus\"; usage: texdump OUTDIR [--raw]", nullptr },
    { "TwoFolders",     nullptr, "@/out @/second", 2, "unexpected argument \"@/second\"; usage: texdump OUTDIR [--raw]", nullptr },
    { "RawTwice",       nullptr, "--raw --raw @/out", 2, "unexpected argument \"--raw\"; usage: texdump OUTDIR [--raw]", nullptr },
    { "EmptyFolderName", nullptr, "''",            2, "unexpected argument \"\"; usage: texdump OUTDIR [--raw]", nullptr },
    // After "--" a name that looks like an option is the folder's.
    { "FolderAfterTheOptionsEnd",
      [](const std::string& d, ProcessOptions& o, std::string&) { o.workDir = d; WriteText(d + "/-file", ""); return true; },
      "-- -file", 1, "-file: it is a regular file, not a folder", nullptr },
};
// clang-format on

class TexdumpOutput : public testing::TestWithParam<HostileCase> {};
class TexdumpArguments : public testing::TestWithParam<HostileCase> {};

TEST_P(TexdumpOutput, IsRefusedWithOneLineAndLeavesNothing)
{
    RunHostileCase(TEXDUMP_PATH, GetParam(), FillFolder);
}

TEST_P(TexdumpArguments, AreRefusedWithOneLineAndLeaveNothing)
{
    RunHostileCase(TEXDUMP_PATH, GetParam(), FillFolder);
}

INSTANTIATE_TEST_SUITE_P(Each, TexdumpOutput, testing::ValuesIn(OUTPUTS), HostileCaseName);
INSTANTIATE_TEST_SUITE_P(Each, TexdumpArguments, testing::ValuesIn(ARGUMENTS), HostileCaseName);

// All ten are written through a link to the folder, replacing old files and
// leaving no temporary.
TEST(TexdumpOutputFiles, ReplaceOldOnesWhole)
{
    const std::string dir = ScratchDir("texdump_replace");
    fs::create_directories(dir + "/real");
    ASSERT_EQ(symlink("real", (dir + "/out").c_str()), 0);
    WriteText(dir + "/real/tex4.rgb", "old");
    const ProcessResult r = RunProcess({TEXDUMP_PATH, "--raw", dir + "/out"});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText, "");
    std::vector<std::string> expected = {"out link", "real folder"};
    for (int k = 0; k < 10; ++k) {
        expected.push_back("real/tex" + std::to_string(k) + ".rgb file");
        EXPECT_EQ(fs::file_size(dir + "/real/tex" + std::to_string(k) + ".rgb"), 256u * 256u * 3u);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListTree(dir), expected);
}

// --help and -h print the usage on standard output and succeed; help that
// cannot be written is a failure in one line.
TEST(TexdumpHelp, GoesToStandardOutputAndAFailedWriteIsOneLine)
{
    for (const char* flag : {"--help", "-h"}) {
        const ProcessResult r = RunProcess({TEXDUMP_PATH, "out", flag});
        EXPECT_EQ(r.exitCode, 0) << flag << ": " << r.stderrText;
        EXPECT_EQ(r.stderrText, "") << flag;
        EXPECT_EQ(r.stdoutText.rfind("usage: texdump OUTDIR [--raw]\n", 0), 0u) << flag << ": " << r.stdoutText;
    }
    std::string note;
    if (!DevFullIsADevice(note)) return;
    const ProcessResult r = RunProcess({"/bin/sh", "-c", "exec \"$0\" --help >/dev/full", TEXDUMP_PATH});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Lines(r.stderrText), std::vector<std::string>{"texdump: cannot write the help: No space left on device"});
}

// A stop signal while the canvases are built removes the ten temporaries.
// They show before the build starts; a run that ended before the signal
// came proves nothing and is made again.
class TexdumpStop : public testing::TestWithParam<int> {};

TEST_P(TexdumpStop, EndsWithoutWritingAnything)
{
    const int signal = GetParam();
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string dir = ScratchDir("texdump_stop");
        Process texdump({TEXDUMP_PATH, "--raw", dir});
        ASSERT_TRUE(texdump.Started());
        ASSERT_TRUE(WaitUntil(60, [&] { return !ListTree(dir).empty(); })) << texdump.Stderr();
        double took = 0;
        const ProcessResult r = StopWith(texdump, signal, took);
        if (r.exitCode == 0) continue;
        EXPECT_EQ(r.exitCode, 128 + signal) << r.stderrText;
        EXPECT_EQ(Lines(r.stderrText), std::vector<std::string>{"texdump: interrupted; the partial output was removed"});
        EXPECT_EQ(ListTree(dir), std::vector<std::string>{});
        return;
    }
    GTEST_SKIP() << "texdump ended before the signal five times";
}

INSTANTIATE_TEST_SUITE_P(Each, TexdumpStop, testing::Values(SIGHUP), SignalName);

}  // namespace
