// talus-frame under hostile output and bad numbers: the output is checked and
// its temporary made before a frame is drawn, so a run of a million frames is
// refused at once; a folder is never replaced; a disk that fills up leaves
// nothing. Each ends with one line and leaves the folder as it was. A device,
// a FIFO and standard output are written in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "tests/tools/hostile_case.h"

namespace {

void FillFolder(const std::string& dir)
{
    WriteText(dir + "/file", "a plain file");
}

bool DevNullIsADevice(std::string& note)
{
    if (IsCharacterDevice("/dev/null")) return true;
    ADD_FAILURE() << "/dev/null is not a character device before the run; restore it (mknod -m 666 /dev/null c 1 3)";
    note = "/dev/null is not a device";
    return false;
}

void DevNullStaysADevice(const std::string&, const ProcessResult&)
{
    EXPECT_TRUE(IsCharacterDevice("/dev/null")) << "/dev/null was replaced";
}

bool ReadOnly(const std::string& dir, std::string& note)
{
    note = MakeReadOnlyFolder(dir);
    if (!note.empty()) return true;
    note = "root may write anywhere, and this process may not mount";
    return false;
}

// clang-format off
// A million frames would take hours: each refusal must come before the first.
const HostileCase OUTPUTS[] = {
    { "Folder", nullptr,
      "--scene 1 --frames 1000000 --out @", 1, "cannot write @: it is a folder, not a regular file", nullptr },
    // The tester's case.
    { "MissingFolder", nullptr,
      "--scene 1 --frames 1000000 --out @/nodir/x.png", 1, "cannot write @/nodir/x.png: No such file or directory", nullptr },
    { "FileAsFolder", nullptr,
      "--scene 1 --frames 1000000 --out @/file/x.png", 1, "cannot write @/file/x.png: Not a directory", nullptr },
    { "ReadOnlyFolder",
      [](const std::string& d, ProcessOptions&, std::string& n) { return ReadOnly(d + "/ro", n); },
      "--scene 1 --frames 1000000 --out @/ro/x.png", 1, "cannot write @/ro/x.png: $", nullptr },
    // A frame of 1440x1080 onto a disk of one page: the write fails, the
    // temporary goes.
    { "FullDisk",
      [](const std::string& d, ProcessOptions& o, std::string& n) { PinSoftwareGl(o); FullDisk(d + "/disk", 4096, o, n); return true; },
      "--scene 2 --frames 1 --size 1440x1080 --out @/disk/x.png", 1, "cannot write @/disk/x.png: $", nullptr },
    // The file it would have replaced keeps what it held.
    { "FullDiskKeepsTheOldFile",
      [](const std::string& d, ProcessOptions& o, std::string& n) {
          PinSoftwareGl(o);
          FullDisk(d + "/disk", 4096, o, n);
          WriteText(d + "/disk/x.png", "the old frame");
          return true; },
      "--scene 2 --frames 1 --size 1440x1080 --out @/disk/x.png", 1, "cannot write @/disk/x.png: $",
      [](const std::string& d, const ProcessResult&) { EXPECT_EQ(ReadText(d + "/disk/x.png"), "the old frame"); } },
};

const HostileCase ARGUMENTS[] = {
    { "FramesZero",        nullptr, "--scene 1 --frames 0 --out @/x.png",                    2, "frames '0' is not a count of 1 to 1000000", nullptr },
    { "FramesNegative",    nullptr, "--scene 1 --frames -1 --out @/x.png",                   2, "frames '-1' is not a count of 1 to 1000000", nullptr },
    { "FramesOverTheMost", nullptr, "--scene 1 --frames 1000001 --out @/x.png",              2, "frames '1000001' is not a count of 1 to 1000000", nullptr },
    { "FramesOverflow",    nullptr, "--scene 1 --frames 18446744073709551617 --out @/x.png", 2, "frames '18446744073709551617' is not a count of 1 to 1000000", nullptr },
    { "FramesExponent",    nullptr, "--scene 1 --frames 1e3 --out @/x.png",                  2, "frames '1e3' is not a count of 1 to 1000000", nullptr },
    { "FramesEmpty",       nullptr, "--scene 1 --frames '' --out @/x.png",                   2, "frames '' is not a count of 1 to 1000000", nullptr },
    { "SceneFraction",     nullptr, "--scene 1.5 --frames 1 --out @/x.png",                  2, "scene '1.5' is not 1 to 11", nullptr },
    { "SceneOverflow",     nullptr, "--scene 4294967297 --frames 1 --out @/x.png",           2, "scene '4294967297' is not 1 to 11", nullptr },
    { "OutWithoutValue",   nullptr, "--scene 1 --frames 1 --out",                            2, "--out needs a value", nullptr },
    { "OutEmpty",          nullptr, "--scene 1 --frames 1 --out ''",                         2, "--out needs a value", nullptr },
    { "UnknownOptionLast", nullptr, "--scene 1 --speed",                                     2, "unknown option --speed", nullptr },
    // No names outside the options, also after --, which ends them.
    { "NameOutsideOptions", nullptr, "--scene 1 --frames 1 --out @/x.png @/y.png",           2, "unexpected argument '@/y.png'; usage: *", nullptr },
    { "NameAfterDoubleDash", nullptr, "--scene 1 --frames 1 -- @/x.png",                     2, "unexpected argument '@/x.png'; usage: *", nullptr },
};
// clang-format on

class FrameOutput : public testing::TestWithParam<HostileCase> {};
class FrameArguments : public testing::TestWithParam<HostileCase> {};

TEST_P(FrameOutput, IsRefusedWithOneLineAndLeavesNothing)
{
    RunHostileCase(TALUS_FRAME_PATH, GetParam(), FillFolder);
}

TEST_P(FrameArguments, AreRefusedWithOneLineAndLeaveNothing)
{
    RunHostileCase(TALUS_FRAME_PATH, GetParam(), FillFolder);
}

INSTANTIATE_TEST_SUITE_P(Each, FrameOutput, testing::ValuesIn(OUTPUTS), HostileCaseName);
INSTANTIATE_TEST_SUITE_P(Each, FrameArguments, testing::ValuesIn(ARGUMENTS), HostileCaseName);

// The far end of a FIFO output: a thread that reads it to its end.
std::thread g_fifoReader;
std::string g_fifoRead;

void ReadFifo(const std::string& fifo)
{
    g_fifoRead.clear();
    g_fifoReader = std::thread([fifo] {
        const int fd = open(fifo.c_str(), O_RDONLY);
        char buffer[65536];
        for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) g_fifoRead.append(buffer, n);
        if (fd >= 0) close(fd);
    });
}

// What the reader got; a tool that never opened the FIFO leaves the reader
// waiting in its open, which a writer that comes and goes ends.
std::string FifoReadWhole(const std::string& fifo)
{
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
    g_fifoReader.join();
    return g_fifoRead;
}

// A device, a FIFO or standard output gets the PNG in place and stays what
// it was; "-" makes no file of that name. '%' stands for 246 letters: with
// ".png", a name of 250 bytes, near the 255 a folder takes.
struct InPlaceCase {
    const char* name;
    bool (*prepare)(const std::string& dir, std::string& note);  // or nullptr; false skips the row for `note`
    const char* out;                          // '@' the scratch folder
    // The PNG as written, from the file or standard output, and the folder.
    void (*check)(const std::string& dir, const std::string& stdoutText);
};

const std::string PNG_MAGIC = "\x89PNG\r\n\x1a\n";

// clang-format off
const InPlaceCase IN_PLACE[] = {
    { "OwnNullDevice",
      [](const std::string& d, std::string& n) { n = "this process may not make device nodes"; return MakeNullDevice(d + "/null"); },
      "@/null",
      [](const std::string& d, const std::string&) { EXPECT_TRUE(IsCharacterDevice(d + "/null")); } },
    { "DevNull",
      [](const std::string&, std::string& n) { return DevNullIsADevice(n); }, "/dev/null",
      [](const std::string&, const std::string&) { DevNullStaysADevice("", {}); } },
    { "LinkToDevNull",
      [](const std::string& d, std::string& n) { return DevNullIsADevice(n) && symlink("/dev/null", (d + "/x.png").c_str()) == 0; },
      "@/x.png",
      [](const std::string& d, const std::string&) {
          DevNullStaysADevice(d, {});
          EXPECT_EQ(ListTree(d), std::vector<std::string>{"x.png link"}); } },
    { "Fifo",
      [](const std::string& d, std::string&) {
          if (mkfifo((d + "/x.png").c_str(), 0644) != 0) return false;
          ReadFifo(d + "/x.png");
          return true; },
      "@/x.png",
      [](const std::string& d, const std::string&) {
          EXPECT_EQ(FifoReadWhole(d + "/x.png").substr(0, 8), PNG_MAGIC);
          EXPECT_EQ(ListTree(d), std::vector<std::string>{"x.png fifo"}); } },
    { "StandardOutput", nullptr, "-",
      [](const std::string& d, const std::string& out) {
          EXPECT_EQ(out.substr(0, 8), PNG_MAGIC);
          EXPECT_EQ(ListTree(d), std::vector<std::string>{}); } },
    { "LongName", nullptr, "@/%.png",
      [](const std::string& d, const std::string&) {
          EXPECT_EQ(ReadText(d + "/" + std::string(246, 'x') + ".png").substr(0, 8), PNG_MAGIC);
          EXPECT_EQ(ListTree(d).size(), 1u); } },
};
// clang-format on

class FrameInPlace : public testing::TestWithParam<InPlaceCase> {};

TEST_P(FrameInPlace, GetsThePngAndStays)
{
    const InPlaceCase& c = GetParam();
    const std::string dir = ScratchDir(c.name);
    std::string note;
    if (c.prepare != nullptr && !c.prepare(dir, note)) GTEST_SKIP() << note;
    std::string out = InDir(c.out, dir);
    if (const size_t at = out.find('%'); at != std::string::npos) out.replace(at, 1, std::string(246, 'x'));
    ProcessOptions options;
    PinSoftwareGl(options);
    options.workDir = dir;
    const ProcessResult r = RunProcess({TALUS_FRAME_PATH, "--scene", "1", "--frames", "1", "--out", out}, options);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText, "");
    c.check(dir, r.stdoutText);
}

INSTANTIATE_TEST_SUITE_P(Each, FrameInPlace, testing::ValuesIn(IN_PLACE),
                         [](const testing::TestParamInfo<InPlaceCase>& info) { return std::string(info.param.name); });

// What it may write it writes whole, under its name alone.
TEST(FrameOutputFile, IsAPngUnderItsNameAndNoTemporaryStays)
{
    const std::string dir = ScratchDir("frame");
    ProcessOptions options;
    PinSoftwareGl(options);
    const ProcessResult r = RunProcess({TALUS_FRAME_PATH, "--scene", "1", "--frames", "1", "--out", dir + "/x.png"}, options);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText, "");
    EXPECT_EQ(ReadText(dir + "/x.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(ListTree(dir), std::vector<std::string>{"x.png file"});
}

}  // namespace
