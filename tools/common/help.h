// What every tool does with its command line's common parts: --help and -h
// print the usage on standard output and end with 0, "--" ends the options,
// and a bad command line ends with EXIT_USAGE after one line on stderr.
#pragma once

constexpr int TOOL_EXIT_USAGE = 2;

// True for "--help" and "-h".
bool ToolIsHelp(const char* arg);
// Writes `text` and a newline to standard output: 0, or 1 with one line on
// stderr naming the tool when it could not be written (a full disk, a closed
// pipe): help that never arrived is not a success.
int ToolPrintHelp(const char* tool, const char* text);
