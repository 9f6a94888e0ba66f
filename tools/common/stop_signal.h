// SIGINT and SIGTERM as requests to stop. A tool that catches them stops at its
// next check, removes what it has not completed and exits with 128 plus the
// signal's number, as talus-render does. Linux.
#pragma once

// Installs the handlers, without SA_RESTART. Main thread, before any other
// thread is started, so that no library's own handler comes first.
void ToolCatchStopSignals();
// 0 until SIGINT or SIGTERM arrives, then the number of the first. Any thread.
int ToolStopSignal();
// A descriptor that turns readable when a stop signal arrives, for waiting in
// poll() instead of sleeping; -1 before ToolCatchStopSignals.
int ToolStopSignalFd();
