// Reading, validating and loading a module for the tools.
#include "tools/common/module_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "data/embedded.h"
#include "tools/common/output_file.h"
#include "tools/xmimport/xm_import.h"

namespace {

std::string CannotRead(const std::string& path, const std::string& reason)
{
    return "cannot read " + path + ": " + reason;
}

// A regular file of at most TOOL_MODULE_MAX_BYTES, or a refusal: a device, a
// FIFO or a folder is refused by its kind before it is opened, so that an
// endless stream is never read and a FIFO never waited on.
bool CheckModuleFile(const std::string& path, const struct stat& info, std::string& error)
{
    std::string reason;
    if (!ToolIsRegularFile(info.st_mode, reason)) {
        error = CannotRead(path, reason);
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) > TOOL_MODULE_MAX_BYTES) {
        error = CannotRead(path, std::to_string(info.st_size) + " bytes, more than the " +
                                     std::to_string(TOOL_MODULE_MAX_BYTES) +
                                     " of the largest module the format can describe");
        return false;
    }
    return true;
}

bool ReadAll(int fd, const std::string& path, uint64_t size, std::vector<uint8_t>& bytes, std::string& error)
{
    try {
        // The whole file at once, and one byte more, so that the read that
        // finds the end needs no larger vector: growing it would copy the
        // whole file at its last step.
        bytes.resize(static_cast<size_t>(size) + 1);
        uint64_t done = 0;
        for (;;) {
            // A file that grows while it is read is followed up to the limit.
            if (done == bytes.size()) {
                if (done > TOOL_MODULE_MAX_BYTES) break;
                bytes.resize(bytes.size() + 65536);
            }
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = CannotRead(path, std::strerror(errno));
                return false;
            }
            if (n == 0) break;
            done += static_cast<uint64_t>(n);
        }
        if (done > TOOL_MODULE_MAX_BYTES) {
            error = CannotRead(path, "it grew past the " + std::to_string(TOOL_MODULE_MAX_BYTES) +
                                         " bytes of the largest module the format can describe");
            return false;
        }
        bytes.resize(static_cast<size_t>(done));
        return true;
    } catch (const std::bad_alloc&) {
        bytes.clear();
        bytes.shrink_to_fit();
        error = CannotRead(path, "not enough memory for its " + std::to_string(size) + " bytes");
        return false;
    }
}

}  // namespace

bool ToolReadModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        error = CannotRead(path, std::strerror(errno));
        return false;
    }
    if (!CheckModuleFile(path, info, error)) return false;
    // O_NONBLOCK: should the name have become a FIFO since, the open does not
    // wait for a writer; the check below then refuses it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = CannotRead(path, std::strerror(errno));
        return false;
    }
    bool ok = fstat(fd, &info) == 0;
    if (!ok) error = CannotRead(path, std::strerror(errno));
    ok = ok && CheckModuleFile(path, info, error) && ReadAll(fd, path, static_cast<uint64_t>(info.st_size), bytes, error);
    close(fd);
    return ok;
}

namespace {

// Converts an XM file in `bytes` into the module it becomes, in place.
bool ImportXm(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    std::vector<uint8_t> module;
    std::vector<std::string> losses;
    if (!XmImport(bytes.data(), bytes.size(), module, losses, error)) {
        error = path + ": " + error;
        return false;
    }
    for (const std::string& line : losses) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
    bytes = std::move(module);
    return true;
}

}  // namespace

bool ToolLoadModule(const std::string& path, std::vector<uint8_t>& bytes, PlayerState& state, std::string& error)
{
    uint8_t* module = g_embeddedModule;  // trusted: built into the program
    if (!path.empty()) {
        bytes.clear();
        if (!ToolReadModuleFile(path, bytes, error)) return false;
        if (XmIsXm(bytes.data(), bytes.size()) && !ImportXm(path, bytes, error)) return false;
        const MxmCheck check = MxmValidate(bytes.data(), bytes.size());
        if (!check.valid) {
            error = path + ": " + check.message;
            return false;
        }
        module = bytes.data();
    }
    if (MxmLoad(module, &state) == 0) {
        error = "the module does not load";
        return false;
    }
    return true;
}
