// xmimport SONG.xm OUT.mxm: converts an XM file into the player's module
// format. What the module cannot say is reported, one line per kind of loss;
// every failure is one line on stderr and exit code 1, bad arguments exit 2.
// SIGINT and SIGTERM stop it with 128 plus the signal's number, and the output
// is written whole or not at all.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "tools/common/module_file.h"
#include "tools/common/output_file.h"
#include "tools/common/stop_signal.h"
#include "tools/xmimport/xm_import.h"

static const char USAGE[] = "usage: xmimport SONG.xm OUT.mxm";

static int BadArguments(const std::string& what)
{
    std::fprintf(stderr, "xmimport: %s; %s\n", what.c_str(), USAGE);
    return 2;
}

static int Fail(const std::string& line)
{
    std::fprintf(stderr, "xmimport: %s\n", line.c_str());
    return 1;
}

static int Stopped(ToolOutputFile& out, int signal)
{
    out.Discard();
    std::fprintf(stderr, "xmimport: interrupted; nothing was written\n");
    return 128 + signal;
}

static int Run(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg.empty()) return BadArguments("a file name is empty");
        if (arg[0] == '-' && arg.size() > 1) return BadArguments("unknown option " + arg);
        if (i > 2) return BadArguments("unexpected argument \"" + arg + "\"");
    }
    if (argc < 3) return BadArguments("a song and an output file are needed");
    const std::string input = argv[1];
    const std::string output = argv[2];
    ToolCatchStopSignals();

    // The output is refused or created before any work is done; from here on
    // every return removes it unless the module was written whole.
    ToolOutputFile out;
    std::string error;
    if (!out.Create(output, error)) return Fail(error);
    std::vector<uint8_t> xm;
    if (!ToolReadModuleFile(input, xm, error)) return Fail(error);
    if (const int signal = ToolStopSignal(); signal != 0) return Stopped(out, signal);

    std::vector<uint8_t> module;
    std::vector<std::string> losses;
    if (!XmImport(xm.data(), xm.size(), module, losses, error)) return Fail(input + ": " + error);
    if (const int signal = ToolStopSignal(); signal != 0) return Stopped(out, signal);

    if (!out.Write(module.data(), module.size(), error)) return Fail(error);
    if (const int signal = ToolStopSignal(); signal != 0) return Stopped(out, signal);
    if (!out.Commit(error)) return Fail(error);
    // Said once the module is there: a failure above is the one line.
    for (const std::string& line : losses) std::fprintf(stderr, "xmimport: %s\n", line.c_str());
    return 0;
}

// No exception ends xmimport through std::terminate: it unwinds to here, which
// removes an unfinished output on the way, and ends in one line.
int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    } catch (const std::exception& e) {
        return Fail(e.what());
    } catch (...) {
        return Fail("an unknown exception ended it");
    }
}
