// Running one row of a table of hostile input.
#include "tests/tools/hostile_case.h"

#include <filesystem>

bool MatchesPattern(const std::string& pattern, const std::string& text)
{
    const size_t star = pattern.find('*');
    if (star == std::string::npos) return pattern == text;
    if (text.compare(0, star, pattern, 0, star) != 0) return false;
    const std::string rest = pattern.substr(star + 1);
    for (size_t at = star; at <= text.size(); ++at)
        if (MatchesPattern(rest, text.substr(at))) return true;
    return false;
}

void RunHostileCase(const char* tool, const HostileCase& row, void (*setUp)(const std::string& dir))
{
    const std::string dir = ScratchDir(row.name);
    if (setUp != nullptr) setUp(dir);
    ProcessOptions options;
    options.timeoutSeconds = 60;
    std::string note;
    if (row.prepare != nullptr && !row.prepare(dir, options, note)) GTEST_SKIP() << note;
    const std::vector<std::string> before = ListTree(dir);

    std::vector<std::string> argv = {tool};
    for (const std::string& a : Arguments(row.arguments, dir)) argv.push_back(a);
    const ProcessResult r = RunProcess(argv, options);

    ASSERT_FALSE(r.timedOut) << "still running after " << r.seconds << " s";
    EXPECT_EQ(r.exitCode, row.exitCode) << r.stderrText;
    const std::string name = std::filesystem::path(tool).filename().string();
    const std::string expected = name + ": " + InDir(row.message, dir);
    size_t at = expected.find('$');
    const std::string pattern = at == std::string::npos ? expected : expected.substr(0, at) + note + expected.substr(at + 1);
    const std::vector<std::string> lines = Lines(r.stderrText);
    ASSERT_EQ(lines.size(), 1u) << r.stderrText;
    EXPECT_TRUE(MatchesPattern(pattern, lines[0])) << "expected: " << pattern << "\n     got: " << lines[0];
    EXPECT_EQ(r.stdoutText, "");
    // Nothing left behind, nothing taken away.
    EXPECT_EQ(ListTree(dir), before);
    if (row.check != nullptr) row.check(dir, r);
}

void FullDisk(const std::string& dir, uint64_t bytes, ProcessOptions& options, std::string& note)
{
    if (MountSmallDisk(dir, bytes)) {
        note = "No space left on device";
    } else {
        options.fileSizeLimit = bytes;
        note = "File too large";
    }
}

void PinSoftwareGl(ProcessOptions& options)
{
    options.environment.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    options.environment.push_back("GALLIUM_DRIVER=llvmpipe");
    options.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    options.environment.push_back("TSAN_OPTIONS=suppressions=" GL_DRIVER_TSAN_SUPPRESSIONS);
}

ProcessResult ExpectStopsCleanly(Process& process, int signal, double seconds, const std::string& line,
                                 const std::string& dir)
{
    double took = 0;
    const ProcessResult r = StopWith(process, signal, took);
    EXPECT_FALSE(r.timedOut);
    EXPECT_LT(took, seconds);
    EXPECT_EQ(r.exitCode, 128 + signal);
    EXPECT_EQ(Lines(r.stderrText), std::vector<std::string>{line});
    EXPECT_EQ(ListTree(dir), std::vector<std::string>{});
    return r;
}
