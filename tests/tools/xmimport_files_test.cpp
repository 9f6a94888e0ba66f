// xmimport under hostile input: what is not an XM file, malformed XM files,
// outputs that are not regular files, cannot be written or are the song
// itself, bad arguments and the stop signals. Each is refused with one line,
// and nothing is left behind; standard output, devices and the help are
// written in place; and mxmplay plays an XM file directly, saying what it lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "player/player.h"
#include "testkit/xm_writer.h"
#include "tests/tools/hostile_case.h"

namespace {

// A song that loses its fine-tune effect in the import.
std::vector<uint8_t> SmallSong()
{
    XmWriterSample sample;
    for (int i = 0; i < 16; i++) sample.values.push_back(i * 8 - 64);
    sample.loop = XM_WRITER_FORWARD;
    sample.loopLength = 16;
    XmWriterSong song;
    song.instruments.resize(1);
    song.instruments[0].samples = {sample};
    song.patterns[0].cells = {{.row = 0, .channel = 0, .note = 49, .instrument = 1, .effect = 0x0E, .param = 0x52}};
    return XmWriteSong(song);
}

const char SMALL_SONG_LOSS[] = "1 pattern: effect E5 (set fine-tune) has no MXM equivalent, dropped (1 cell)";

// Every row's folder: a song, a damaged one, and a file that is not XM.
void FillFolder(const std::string& dir)
{
    const std::vector<uint8_t> song = SmallSong();
    WriteText(dir + "/song.xm", std::string(song.begin(), song.end()));
    WriteText(dir + "/cut.xm", std::string(song.begin(), song.begin() + 100));
    WriteText(dir + "/file", "a plain file");
}

// clang-format off
const HostileCase INPUTS[] = {
    { "ZeroDevice", nullptr, "/dev/zero @/o.mxm", 1, "cannot read /dev/zero: it is a character device, not a regular file", nullptr },
    { "Fifo",
      [](const std::string& d, ProcessOptions&, std::string&) { return mkfifo((d + "/pipe.xm").c_str(), 0644) == 0; },
      "@/pipe.xm @/o.mxm", 1, "cannot read @/pipe.xm: it is a FIFO, not a regular file", nullptr },
    { "Folder",     nullptr, "@ @/o.mxm", 1, "cannot read @: it is a folder, not a regular file", nullptr },
    { "Missing",    nullptr, "@/none.xm @/o.mxm", 1, "cannot read @/none.xm: No such file or directory", nullptr },
    { "NotXm",      nullptr, "@/file @/o.mxm", 1, "@/file: not an XM file: it does not begin with \"Extended Module: \"", nullptr },
    { "Truncated",  nullptr, "@/cut.xm @/o.mxm", 1, "@/cut.xm: header size 276 runs past the end of the file", nullptr },
};

void SongIsUntouched(const std::string& dir, const ProcessResult&)
{
    const std::vector<uint8_t> song = SmallSong();
    EXPECT_EQ(ReadText(dir + "/song.xm"), std::string(song.begin(), song.end()));
}

const HostileCase OUTPUTS[] = {
    { "Folder",        nullptr, "@/song.xm @", 1, "cannot write @: it is a folder, not a regular file", nullptr },
    // A device is written in place, never replaced: the full one fails.
    { "DevFull",       nullptr, "@/song.xm /dev/full", 1, "cannot write /dev/full: No space left on device",
      [](const std::string&, const ProcessResult&) { EXPECT_TRUE(IsCharacterDevice("/dev/full")); } },
    // The song itself, by its name, by another path or through a link:
    // refused before any work, the song as it was.
    { "TheSongItself", nullptr,
      "@/song.xm @/song.xm", 1, "cannot write @/song.xm: it is the same file as the song @/song.xm", SongIsUntouched },
    { "TheSongByAnotherPath", nullptr,
      "@/song.xm @/./song.xm", 1, "cannot write @/./song.xm: it is the same file as the song @/song.xm", SongIsUntouched },
    { "LinkToTheSong",
      [](const std::string& d, ProcessOptions&, std::string&) { return symlink("song.xm", (d + "/o.mxm").c_str()) == 0; },
      "@/song.xm @/o.mxm", 1, "cannot write @/o.mxm: it is the same file as the song @/song.xm", SongIsUntouched },
    { "MissingFolder", nullptr, "@/song.xm @/missing/o.mxm", 1, "cannot write @/missing/o.mxm: No such file or directory", nullptr },
    { "FileAsFolder",  nullptr, "@/song.xm @/file/o.mxm", 1, "cannot write @/file/o.mxm: Not a directory", nullptr },
    { "ReadOnlyFolder",
      [](const std::string& d, ProcessOptions&, std::string& n) {
          n = MakeReadOnlyFolder(d + "/ro");
          if (!n.empty()) return true;
          n = "root may write anywhere, and this process may not mount";
          return false; },
      "@/song.xm @/ro/o.mxm", 1, "cannot write @/ro/o.mxm: $", nullptr },
    { "FullDisk",
      [](const std::string& d, ProcessOptions& o, std::string& n) { FullDisk(d + "/disk", 4096, o, n); return true; },
      "@/song.xm @/disk/o.mxm", 1, "cannot write @/disk/o.mxm: $", nullptr },
    // SIGXFSZ at its default would kill it with the temporary left behind.
    { "FileSizeLimit",
      [](const std::string&, ProcessOptions& o, std::string&) { o.fileSizeLimit = 1024; return true; },
      "@/song.xm @/o.mxm", 1, "cannot write @/o.mxm: File too large", nullptr },
};

const HostileCase ARGUMENTS[] = {
    { "None",          nullptr, "", 2, "a song and an output file are needed; usage: xmimport SONG.xm OUT.mxm", nullptr },
    { "OutputMissing", nullptr, "@/song.xm", 2, "a song and an output file are needed; usage: *", nullptr },
    { "Three",         nullptr, "@/song.xm @/o.mxm @/p.mxm", 2, "unexpected argument \"@/p.mxm\"; usage: *", nullptr },
    { "Option",        nullptr, "--bogus @/o.mxm", 2, "unknown option --bogus; usage: *", nullptr },
    { "EmptyName",     nullptr, "'' @/o.mxm", 2, "a name is empty; usage: *", nullptr },
    // After "--" a name that looks like an option is a file's name.
    { "SongAfterTheOptionsEnd",
      [](const std::string& d, ProcessOptions& o, std::string&) { o.workDir = d; return true; },
      "-- -none.xm @/o.mxm", 1, "cannot read -none.xm: No such file or directory", nullptr },
};
// clang-format on

class XmimportInput : public testing::TestWithParam<HostileCase> {};
class XmimportOutput : public testing::TestWithParam<HostileCase> {};
class XmimportArguments : public testing::TestWithParam<HostileCase> {};

TEST_P(XmimportInput, IsRefusedWithOneLineAndLeavesNothing)
{
    RunHostileCase(XMIMPORT_PATH, GetParam(), FillFolder);
}

TEST_P(XmimportOutput, IsRefusedWithOneLineAndLeavesNothing)
{
    RunHostileCase(XMIMPORT_PATH, GetParam(), FillFolder);
}

TEST_P(XmimportArguments, AreRefusedWithOneLineAndLeaveNothing)
{
    RunHostileCase(XMIMPORT_PATH, GetParam(), FillFolder);
}

INSTANTIATE_TEST_SUITE_P(Each, XmimportInput, testing::ValuesIn(INPUTS), HostileCaseName);
INSTANTIATE_TEST_SUITE_P(Each, XmimportOutput, testing::ValuesIn(OUTPUTS), HostileCaseName);
INSTANTIATE_TEST_SUITE_P(Each, XmimportArguments, testing::ValuesIn(ARGUMENTS), HostileCaseName);

// The module is written whole and passes the validator; the loss is one line.
TEST(XmimportOutputFile, IsAValidModuleAndTheLossIsSaidOnce)
{
    const std::string dir = ScratchDir("convert");
    FillFolder(dir);
    const ProcessResult r = RunProcess({XMIMPORT_PATH, dir + "/song.xm", dir + "/o.mxm"});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(Lines(r.stderrText), std::vector<std::string>{std::string("xmimport: ") + SMALL_SONG_LOSS});
    const std::string module = ReadText(dir + "/o.mxm");
    EXPECT_TRUE(MxmValidate(reinterpret_cast<const uint8_t*>(module.data()), module.size()).valid);
    EXPECT_EQ(ListTree(dir).size(), 4u);  // the three inputs and o.mxm, no temporary
}

// Standard output for "-" and a device get the bytes a file gets; the device
// stays as it was. After "--", names that begin with '-' are files.
TEST(XmimportOutputFile, StandardOutputAndDevicesAreWrittenInPlace)
{
    const std::string dir = ScratchDir("inplace");
    FillFolder(dir);
    const std::vector<std::string> loss = {std::string("xmimport: ") + SMALL_SONG_LOSS};
    ProcessResult r = RunProcess({XMIMPORT_PATH, dir + "/song.xm", dir + "/o.mxm"});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string module = ReadText(dir + "/o.mxm");

    r = RunProcess({XMIMPORT_PATH, dir + "/song.xm", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(Lines(r.stderrText), loss);
    EXPECT_TRUE(r.stdoutText == module) << r.stdoutText.size() << " bytes on standard output, " << module.size()
                                        << " in the file";

    r = RunProcess({XMIMPORT_PATH, dir + "/song.xm", "/dev/null"});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(Lines(r.stderrText), loss);
    EXPECT_TRUE(IsCharacterDevice("/dev/null"));

    ProcessOptions inDir;
    inDir.workDir = dir;
    ASSERT_EQ(rename((dir + "/song.xm").c_str(), (dir + "/-song.xm").c_str()), 0);
    r = RunProcess({XMIMPORT_PATH, "--", "-song.xm", "-o.mxm"}, inDir);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(ReadText(dir + "/-o.mxm") == module);
}

// --help and -h print the usage on standard output and succeed; help that
// cannot be written is a failure in one line.
TEST(XmimportHelp, GoesToStandardOutputAndAFailedWriteIsOneLine)
{
    for (const char* flag : {"--help", "-h"}) {
        const ProcessResult r = RunProcess({XMIMPORT_PATH, "song.xm", flag});
        EXPECT_EQ(r.exitCode, 0) << flag << ": " << r.stderrText;
        EXPECT_EQ(r.stderrText, "") << flag;
        EXPECT_EQ(r.stdoutText.rfind("usage: xmimport SONG.xm OUT.mxm\n", 0), 0u) << flag << ": " << r.stdoutText;
    }
    if (!IsCharacterDevice("/dev/full")) GTEST_SKIP() << "/dev/full is not a device";
    const ProcessResult r = RunProcess({"/bin/sh", "-c", "exec \"$0\" --help >/dev/full", XMIMPORT_PATH});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Lines(r.stderrText), std::vector<std::string>{"xmimport: cannot write the help: No space left on device"});
}

// mxmplay takes the XM file itself and names the loss after its own name.
TEST(XmimportInMxmplay, PlaysTheXmFileAndSaysWhatItLost)
{
    const std::string dir = ScratchDir("mxmplay");
    FillFolder(dir);
    const ProcessResult r =
        RunProcess({MXMPLAY_PATH, dir + "/song.xm", "--wav", dir + "/o.wav", "--frames", "4410"});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(Lines(r.stderrText), std::vector<std::string>{std::string("mxmplay: ") + SMALL_SONG_LOSS});
    EXPECT_EQ(ReadText(dir + "/o.wav").size(), 44u + 4 * 4410);

    const ProcessResult bad = RunProcess({MXMPLAY_PATH, dir + "/cut.xm", "--wav", dir + "/p.wav"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(Lines(bad.stderrText),
              std::vector<std::string>{"mxmplay: " + dir + "/cut.xm: header size 276 runs past the end of the file"});
}

// A song of 16 MB of samples takes the importer long enough to be stopped
// on its way: it ends with 128 plus the signal and writes nothing.
class XmimportStop : public testing::TestWithParam<int> {};

TEST_P(XmimportStop, EndsWithoutWritingAnything)
{
    const int signal = GetParam();
    const std::string dir = ScratchDir("stop");
    XmWriterSample sample;
    sample.values.assign(2000000, 0);
    for (size_t i = 0; i < sample.values.size(); i += 7) sample.values[i] = static_cast<int32_t>(i % 200) - 100;
    XmWriterSong song;
    song.instruments.resize(8);
    for (XmWriterInstrument& instrument : song.instruments) instrument.samples = {sample};
    const std::vector<uint8_t> bytes = XmWriteSong(song);
    WriteText(dir + "/big.xm", std::string(bytes.begin(), bytes.end()));
    const std::string out = ScratchDir("stop-out");

    Process xmimport({XMIMPORT_PATH, dir + "/big.xm", out + "/o.mxm"});
    ASSERT_TRUE(xmimport.Started());
    // Its temporary output shows once the signals are caught.
    ASSERT_TRUE(WaitUntil(60, [&] { return !ListTree(out).empty(); })) << xmimport.Stderr();
    ExpectStopsCleanly(xmimport, signal, 5.0, "xmimport: interrupted; nothing was written", out);
}

INSTANTIATE_TEST_SUITE_P(Each, XmimportStop, testing::Values(SIGINT, SIGTERM, SIGHUP), SignalName);

// A FIFO nobody reads holds the output's open; a closed terminal ends the
// wait with the signal's exit code and the one line, and the FIFO stays.
TEST(XmimportStopWaiting, ForAFifoReaderEndsWithTheSignal)
{
    const std::string dir = ScratchDir("stop-fifo");
    FillFolder(dir);
    ASSERT_EQ(mkfifo((dir + "/o.mxm").c_str(), 0644), 0);
    const std::vector<std::string> before = ListTree(dir);
    Process xmimport({XMIMPORT_PATH, dir + "/song.xm", dir + "/o.mxm"});
    ASSERT_TRUE(xmimport.Started());
    ASSERT_TRUE(WaitUntil(60, [&] { return ToolSleeps(xmimport.Pid(), "xmimport"); })) << xmimport.Stderr();
    double took = 0;
    const ProcessResult r = StopWith(xmimport, SIGHUP, took);
    EXPECT_EQ(r.exitCode, 128 + SIGHUP);
    EXPECT_EQ(Lines(r.stderrText), std::vector<std::string>{"xmimport: interrupted; nothing was written"});
    EXPECT_EQ(ListTree(dir), before);
}

}  // namespace
