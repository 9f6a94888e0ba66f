// One row of a table of hostile input for a tool: what is set up, the command
// line, and what must come of it. Every row runs the tool once and checks its
// exit code, its one line on stderr, and that it left the scratch folder as it
// found it: no output, partial or whole, and no temporary.
#pragma once
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <ostream>
#include <string>

#include "tests/tools/tool_process.h"

// Sets the row's case up in `dir`; `note` then stands for '$' in the message.
// False skips the row, with the reason in `note`.
using HostilePrepare = bool (*)(const std::string& dir, ProcessOptions& options, std::string& note);
// Checks what the row leaves, beyond the scratch folder's listing.
using HostileCheck = void (*)(const std::string& dir, const ProcessResult& result);

struct HostileCase {
    const char* name;
    HostilePrepare prepare;  // or nullptr
    const char* arguments;   // split at spaces; '@' is the scratch folder, '' an empty argument
    int exitCode;
    const char* message;     // the line after "TOOL: "; '@' the scratch folder, '$' the note, '*' any text
    HostileCheck check;      // or nullptr
};

inline std::string HostileCaseName(const testing::TestParamInfo<HostileCase>& info)
{
    return info.param.name;
}

// A signal by name (SIGHUP), for tests run once per stop signal.
inline std::string SignalName(const testing::TestParamInfo<int>& info)
{
    const char* name = sigabbrev_np(info.param);
    return name != nullptr ? std::string("SIG") + name : std::to_string(info.param);
}

// For GoogleTest's messages: the row's name, not its bytes.
inline void PrintTo(const HostileCase& row, std::ostream* out)
{
    *out << row.name;
}

// '*' matches any run of characters, everything else itself.
bool MatchesPattern(const std::string& pattern, const std::string& text);

// Runs the tool at `tool` for the row in a fresh scratch folder that `setUp`
// fills first (before the row's own preparation) and checks it.
void RunHostileCase(const char* tool, const HostileCase& row, void (*setUp)(const std::string& dir));

// Stops a running tool with `signal` and checks that it ended within
// `seconds` with exit 128 + signal, `line` alone on stderr, and `dir` as empty
// as it was; the result is returned for the caller's own checks.
ProcessResult ExpectStopsCleanly(Process& process, int signal, double seconds, const std::string& line,
                                 const std::string& dir);

// Whether this build runs under a sanitizer, where RLIMIT_AS does not apply:
// the sanitizers reserve terabytes of address space and never throw bad_alloc.
constexpr bool SANITIZED =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// A full disk: a small tmpfs at `dir` where this process may mount one (the
// note is then ENOSPC's text), else a file size limit of `bytes` on the tool
// (a tool ignores SIGXFSZ, so that its writes fail with EFBIG, "File too large").
void FullDisk(const std::string& dir, uint64_t bytes, ProcessOptions& options, std::string& note);

// For a tool that draws: Mesa's software rasteriser whatever the machine has,
// no leak report for what the GL driver keeps to the end, and no race report
// from the driver's own threads.
void PinSoftwareGl(ProcessOptions& options);
