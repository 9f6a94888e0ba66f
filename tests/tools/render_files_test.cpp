// talus-render under hostile input: device nodes, FIFOs and folders in place
// of the video, the PCM or the log; endless streams in place of the module;
// a disk that fills up; bad numbers; and an encoder that stops reading. Each
// ends with one line and leaves the folder as it was: no output, no temporary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/tools/hostile_case.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t GIB = uint64_t{1} << 30;

void FillFolder(const std::string& dir)
{
    WriteText(dir + "/file", "a plain file");
}

// System devices are named directly: each must be one before the run, or the
// run would write a file there in its place.
bool IsADeviceBefore(const char* path, std::string& note)
{
    if (IsCharacterDevice(path)) return true;
    ADD_FAILURE() << path << " is not a character device before the run; restore it";
    note = std::string(path) + " is not a device";
    return false;
}

void DevNullStaysADevice(const std::string&, const ProcessResult&)
{
    EXPECT_TRUE(IsCharacterDevice("/dev/null")) << "/dev/null was replaced";
}

void OwnNullStaysADevice(const std::string& dir, const ProcessResult&)
{
    EXPECT_TRUE(IsCharacterDevice(dir + "/null"));
}

bool OwnNull(const std::string& dir, std::string& note)
{
    note = "this process may not make device nodes";
    return MakeNullDevice(dir + "/null");
}

bool ReadOnly(const std::string& dir, std::string& note)
{
    note = MakeReadOnlyFolder(dir);
    if (!note.empty()) return true;
    note = "root may write anywhere, and this process may not mount";
    return false;
}

// A tmpfs too small for what goes there; here only a mount will do, as a file
// size limit would stop the other outputs beside it first.
bool SmallDisk(const std::string& dir, uint64_t bytes, std::string& note)
{
    if (MountSmallDisk(dir, bytes)) return true;
    note = "this process may not mount";
    return false;
}

// An encoder first on PATH that never reads a frame.
bool DeafEncoder(const std::string& dir, ProcessOptions& options, std::string&)
{
    fs::create_directories(dir + "/bin");
    WriteText(dir + "/bin/ffmpeg", "#!/bin/sh\nexec sleep 1000\n");
    chmod((dir + "/bin/ffmpeg").c_str(), 0755);
    const char* path = std::getenv("PATH");
    options.environment.push_back("PATH=" + dir + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin"));
    PinSoftwareGl(options);
    return true;
}

// clang-format off
const HostileCase OUTPUTS[] = {
    // The tester's case, on a device node of the test's own and on the system's.
    { "OwnNullDevice",
      [](const std::string& d, ProcessOptions&, std::string& n) { return OwnNull(d, n); },
      "@/null --to 0.1", 1, "cannot write @/null: it is a character device, not a regular file", OwnNullStaysADevice },
    { "DevNull",
      [](const std::string&, ProcessOptions&, std::string& n) { return IsADeviceBefore("/dev/null", n); },
      "/dev/null --to 0.1", 1, "cannot write /dev/null: it is a character device, not a regular file", DevNullStaysADevice },
    { "LinkToDevNull",
      [](const std::string& d, ProcessOptions&, std::string& n) {
          return IsADeviceBefore("/dev/null", n) && symlink("/dev/null", (d + "/o.mp4").c_str()) == 0; },
      "@/o.mp4 --to 0.1", 1, "cannot write @/o.mp4: it is a character device, not a regular file", DevNullStaysADevice },
    { "PcmOnOwnNullDevice",
      [](const std::string& d, ProcessOptions&, std::string& n) { return OwnNull(d, n); },
      "@/o.mp4 --to 0.1 --pcm @/null", 1, "cannot write @/null: it is a character device, not a regular file",
      OwnNullStaysADevice },
    { "PcmOnDevNull",
      [](const std::string&, ProcessOptions&, std::string& n) { return IsADeviceBefore("/dev/null", n); },
      "@/o.mp4 --to 0.1 --pcm /dev/null", 1, "cannot write /dev/null: it is a character device, not a regular file",
      DevNullStaysADevice },
    { "LogOnDevNull",
      [](const std::string&, ProcessOptions&, std::string& n) { return IsADeviceBefore("/dev/null", n); },
      "@/o.mp4 --to 0.1 --log /dev/null", 1, "cannot write /dev/null: it is a character device, not a regular file",
      DevNullStaysADevice },
    { "LogOnOwnNullWithPngFrames",
      [](const std::string& d, ProcessOptions&, std::string& n) { return OwnNull(d, n); },
      "--png-dir @/frames --to 0.1 --log @/null", 1, "cannot write @/null: it is a character device, not a regular file",
      OwnNullStaysADevice },
    // Opening a FIFO to write would wait for a reader; a rename would replace it.
    { "Fifo",
      [](const std::string& d, ProcessOptions&, std::string&) { return mkfifo((d + "/o.mp4").c_str(), 0644) == 0; },
      "@/o.mp4 --to 0.1", 1, "cannot write @/o.mp4: it is a FIFO, not a regular file", nullptr },
    { "LinkToNothing",
      [](const std::string& d, ProcessOptions&, std::string&) { return symlink("nothing", (d + "/o.mp4").c_str()) == 0; },
      "@/o.mp4 --to 0.1", 1, "cannot write @/o.mp4: it is a symbolic link to a missing file", nullptr },
    { "PcmIsAFolder", nullptr,
      "@/o.mp4 --to 0.1 --pcm @", 1, "cannot write @: it is a folder, not a regular file", nullptr },
    { "LogIsAFolder", nullptr,
      "@/o.mp4 --to 0.1 --log @", 1, "cannot write @: it is a folder, not a regular file", nullptr },
    { "FileAsFolder", nullptr,
      "@/file/o.mp4 --to 0.1", 1, "cannot write @/file/o.mp4: Not a directory", nullptr },
    { "ReadOnlyFolder",
      [](const std::string& d, ProcessOptions&, std::string& n) { return ReadOnly(d + "/ro", n); },
      "@/ro/o.mp4 --to 0.1", 1, "cannot write @/ro/o.mp4: $", nullptr },
    { "PcmInReadOnlyFolder",
      [](const std::string& d, ProcessOptions&, std::string& n) { return ReadOnly(d + "/ro", n); },
      "@/o.mp4 --to 0.1 --pcm @/ro/o.pcm", 1, "cannot write @/ro/o.pcm: $", nullptr },
    // A second of audio (176 KB) onto a 64 KiB disk, during the song's pass.
    { "PcmOnAFullDisk",
      [](const std::string& d, ProcessOptions&, std::string& n) { return SmallDisk(d + "/disk", 65536, n); },
      "@/o.mp4 --to 1 --pcm @/disk/o.pcm", 1, "cannot write @/disk/o.pcm: No space left on device", nullptr },
    // The encoder's own file on a disk of one page: the encoder's failure
    // ends the capture, whatever its last words.
    { "VideoOnAFullDisk",
      [](const std::string& d, ProcessOptions& o, std::string& n) { PinSoftwareGl(o); return SmallDisk(d + "/disk", 4096, n); },
      "@/disk/o.mp4 --to 10 --pcm @/o.pcm", 1, "ffmpeg failed*", nullptr },
};

const HostileCase MODULES[] = {
    // Endless streams, refused by their kind before a byte is read.
    { "DevZero",
      [](const std::string&, ProcessOptions& o, std::string&) { if (!SANITIZED) o.memoryLimit = GIB; return true; },
      "@/o.mp4 --to 0.1 --module /dev/zero", 1, "cannot read /dev/zero: it is a character device, not a regular file",
      nullptr },
    { "Fifo",
      [](const std::string& d, ProcessOptions&, std::string&) { return mkfifo((d + "/pipe.mxm").c_str(), 0644) == 0; },
      "@/o.mp4 --to 0.1 --module @/pipe.mxm", 1, "cannot read @/pipe.mxm: it is a FIFO, not a regular file", nullptr },
    { "Folder", nullptr,
      "@/o.mp4 --to 0.1 --module @", 1, "cannot read @: it is a folder, not a regular file", nullptr },
};

const HostileCase ARGUMENTS[] = {
    { "ToOverAnHour",          nullptr, "@/o.mp4 --to 3601",                     2, "--to '3601' is not a time of 0 to 3600 seconds (like 12 or 3.5); usage: *", nullptr },
    { "ToOverflow",            nullptr, "@/o.mp4 --to 18446744073709551617",     2, "--to '18446744073709551617' is not a time of 0 to 3600 seconds*", nullptr },
    { "ToJustOverAnHour",      nullptr, "@/o.mp4 --to 3600.000001",              2, "--to '3600.000001' is not a time of 0 to 3600 seconds*", nullptr },
    { "FromFinerThanAMicrosecond", nullptr, "@/o.mp4 --from 0.0000001",          2, "--from '0.0000001' is not a time of 0 to 3600 seconds*", nullptr },
    { "ToWithExponent",        nullptr, "@/o.mp4 --to 1e3",                      2, "--to '1e3' is not a time of 0 to 3600 seconds*", nullptr },
    { "ToWithoutLeadingDigit", nullptr, "@/o.mp4 --to .5",                       2, "--to '.5' is not a time of 0 to 3600 seconds*", nullptr },
    { "ToWithoutFraction",     nullptr, "@/o.mp4 --to 5.",                       2, "--to '5.' is not a time of 0 to 3600 seconds*", nullptr },
    { "FromNotANumber",        nullptr, "@/o.mp4 --from nan",                    2, "--from 'nan' is not a time of 0 to 3600 seconds*", nullptr },
    { "ToEmpty",               nullptr, "@/o.mp4 --to ''",                       2, "--to '' is not a time of 0 to 3600 seconds*", nullptr },
    { "ToZero",                nullptr, "@/o.mp4 --to 0",                        2, "--from to --to holds no frame (frames are 16 ms apart); usage: *", nullptr },
    { "PcmEmpty",              nullptr, "@/o.mp4 --to 0.1 --pcm ''",             2, "--pcm needs a value; usage: *", nullptr },
};

// No signal: the capture ends by itself once the encoder has taken no byte
// for 30 s.
const HostileCase ENCODERS[] = {
    { "TakesNoFrame", DeafEncoder,
      "@/o.mp4 --to 60 --pcm @/o.pcm --log @/o.log", 1, "ffmpeg took no frame for 30 s; the capture was stopped",
      [](const std::string&, const ProcessResult& r) { EXPECT_GE(r.seconds, 30.0); } },
};
// clang-format on

class RenderOutput : public testing::TestWithParam<HostileCase> {};
class RenderModule : public testing::TestWithParam<HostileCase> {};
class RenderArguments : public testing::TestWithParam<HostileCase> {};
class RenderEncoder : public testing::TestWithParam<HostileCase> {};

TEST_P(RenderOutput, IsRefusedWithOneLineAndLeavesNothing)
{
    RunHostileCase(TALUS_RENDER_PATH, GetParam(), FillFolder);
}

TEST_P(RenderModule, IsRefusedWithOneLineAndLeavesNothing)
{
    RunHostileCase(TALUS_RENDER_PATH, GetParam(), FillFolder);
}

TEST_P(RenderArguments, AreRefusedWithOneLineAndLeaveNothing)
{
    RunHostileCase(TALUS_RENDER_PATH, GetParam(), FillFolder);
}

TEST_P(RenderEncoder, ThatHangsEndsTheCaptureWithOneLineAndLeavesNothing)
{
    RunHostileCase(TALUS_RENDER_PATH, GetParam(), FillFolder);
}

INSTANTIATE_TEST_SUITE_P(Each, RenderOutput, testing::ValuesIn(OUTPUTS), HostileCaseName);
INSTANTIATE_TEST_SUITE_P(Each, RenderModule, testing::ValuesIn(MODULES), HostileCaseName);
INSTANTIATE_TEST_SUITE_P(Each, RenderArguments, testing::ValuesIn(ARGUMENTS), HostileCaseName);
INSTANTIATE_TEST_SUITE_P(Each, RenderEncoder, testing::ValuesIn(ENCODERS), HostileCaseName);

}  // namespace
