// SIGINT, SIGTERM, SIGHUP (a closed terminal) and SIGQUIT as requests to stop.
// A tool that catches them stops at its next check, ends its children,
// removes what it has not completed and exits with 128 plus the signal's
// number. Linux.
#pragma once

// Installs the handlers, without SA_RESTART (a stop signal ignored when the
// tool started, as under nohup, stays ignored), and ignores SIGPIPE and SIGXFSZ,
// so that a closed pipe or a file-size limit fails the write ("Broken pipe",
// "File too large") and the tool cleans up as for any failed write. Standard
// input, output and error that are closed are first opened on /dev/null, so
// that no file the tool opens takes their numbers. Main thread, before any
// other thread is started, so that no library's own handler comes first.
void ToolCatchStopSignals();
// 0 until a stop signal arrives, then the number of the first. Any thread.
int ToolStopSignal();
// A descriptor that turns readable when a stop signal arrives, for waiting in
// poll() instead of sleeping; -1 before ToolCatchStopSignals.
int ToolStopSignalFd();
