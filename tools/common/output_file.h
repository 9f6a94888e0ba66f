// Files a tool writes whole or not at all. The bytes go to a temporary file
// beside the final name, and a rename gives it the final name only once every
// byte is written, synced and closed; a failure removes the temporary, so that
// neither a partial file nor the temporary is left and the final name keeps
// what it held. A character device or a FIFO (/dev/null, /dev/stdout, a pipe)
// is written in place instead, never replaced, and so is standard output for
// "-" where the format can be streamed; a folder, a block device or a socket
// is refused before a byte is written. Linux; main thread.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What stat's st_mode names, for messages: "a folder", "a character device",
// "a FIFO", ... and "a regular file".
const char* ToolFileKind(mode_t mode);

// True for a regular file; otherwise false with "it is a FIFO, not a regular
// file" or the like in `reason`.
bool ToolIsRegularFile(mode_t mode, std::string& reason);

// How an output may be written.
struct ToolOutputRules {
    bool stream = false;       // "-" is standard output; else the format needs a file
    bool regularOnly = false;  // no device or FIFO either: the format seeks (MP4)
    const char* suffix = "";   // kept at the end of the temporary's name
};

// Checks the final name of an output before anything is written: a new name
// or a regular file, or a character device or FIFO unless the rules want a
// regular file. A symbolic link is followed, and `target` is then the name a
// rename must replace for the link to stay; `mode` gets the st_mode of the
// file there, or 0 for a new name. False with the reason alone in `reason`
// ("it is a block device, not a regular file"), for the caller's "cannot
// write PATH: ".
bool ToolCheckOutputName(const std::string& path, const ToolOutputRules& rules, std::string& target, mode_t& mode,
                         std::string& reason);

// The descriptor an output name stands for: 1 for "-" and /dev/stdout, 2 for
// /dev/stderr, N for /dev/fd/N and /proc/self/fd/N; -1 for any other name.
int ToolOutputDescriptor(const std::string& path);

// A file a tool names on its command line, to read or to write.
struct ToolNamedFile {
    std::string path;
    bool output;
    const char* role;  // "the module", "--pcm", ... for messages
};
// Refuses, before any work, an output that is the same file as an input or as
// another output: the same device and inode once links are followed, or for
// names not there yet the same folder and name; "-" and /dev/stdout are the
// file standard output holds, or the descriptor itself when it is a pipe.
// Character devices (/dev/null) may be named any number of times. False with
// one line: "cannot write OUT: it is the same file as the module IN".
bool ToolCheckDistinct(const std::vector<ToolNamedFile>& files, std::string& error);

// Checks a text input before it is opened: a regular file, a symbolic link
// followed. A FIFO would be waited on and a device such as /dev/zero read
// without end. False with the reason alone in `reason`, for the caller's
// "PATH: cannot be read: ".
bool ToolCheckInputName(const std::string& path, std::string& reason);

class ToolOutputFile {
public:
    ToolOutputFile() = default;
    ToolOutputFile(const ToolOutputFile&) = delete;
    ToolOutputFile& operator=(const ToolOutputFile&) = delete;
    ~ToolOutputFile() { Discard(); }

    // Checks the final name and creates the temporary beside it, or opens a
    // device, a FIFO or standard output to write in place. A symbolic link is
    // followed: the regular file it names is replaced, the link stays. Every
    // call below returns false with one line in `error`, "cannot write PATH:
    // reason", and has then removed the temporary.
    bool Create(const std::string& path, std::string& error, const ToolOutputRules& rules = {});
    // Appends; the first write that fails ends the file, with its reason.
    bool Write(const void* data, size_t size, std::string& error);
    // Overwrites bytes already written, such as a header that counts them,
    // at an offset from the output's first byte; only where Seekable().
    bool WriteAt(uint64_t offset, const void* data, size_t size, std::string& error);
    // Syncs and closes the temporary: every byte is on disk, nothing is named
    // yet. For a set of files that take their names together.
    bool Finish(std::string& error);
    // Finishes the temporary if need be and renames it to the final name.
    bool Commit(std::string& error);
    // Closes and removes the temporary, if there is one; the final name is
    // left as it was.
    void Discard();

    const std::string& Path() const { return path_; }       // the name given to Create
    const std::string& Temporary() const { return temp_; }  // empty once committed or discarded, or in place
    // Written in place (a device, a FIFO, standard output): nothing to rename,
    // and nothing that could be taken back. Stays so after a failure.
    bool InPlace() const { return inPlace_; }
    // The bytes can be rewritten: a temporary, or a device that seeks.
    bool Seekable() const;

private:
    bool Fail(const std::string& reason, std::string& error);

    std::string path_;    // as given
    std::string target_;  // the name the rename replaces: path_, or where its link leads
    std::string temp_;
    int fd_ = -1;
    bool finished_ = false;
    bool inPlace_ = false;
    off_t start_ = 0;  // where the output begins: 0, or an in-place file's offset (-1: none)
};
