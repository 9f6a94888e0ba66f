// The help text, written and checked.
#include "tools/common/help.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool ToolIsHelp(const char* arg)
{
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

int ToolPrintHelp(const char* tool, const char* text)
{
    errno = 0;
    const bool written = std::fputs(text, stdout) >= 0 && std::fputc('\n', stdout) != EOF;
    if (written && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "%s: cannot write the help: %s\n", tool, std::strerror(errno != 0 ? errno : EIO));
    return 1;
}
