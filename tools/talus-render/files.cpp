// The capture's outputs: checked against the module and each other before any
// work, written under temporary names (PNG frames one by one), and renamed or
// taken back at the end.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/talus-render/capture.h"

namespace {

namespace fs = std::filesystem;

// A name as the system resolves it, links followed as far as the name is
// there, for comparing names of folders that may not be made yet.
fs::path RealName(const fs::path& path)
{
    std::error_code ec;
    fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec).lexically_normal();
    if (real.has_relative_path() && real.filename().empty()) real = real.parent_path();
    return real;
}

// The first frame a folder holds, by name, or "" (also for a folder not there).
std::string FirstFrameIn(const std::string& dir)
{
    std::string first;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return first;
    while (const dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (CaptureIsPngName(name) && (first.empty() || name < first)) first = name;
    }
    closedir(d);
    return first;
}

}  // namespace

std::string CapturePngName(uint32_t frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame%05u.png", frame);
    return name;
}

bool CaptureIsPngName(const std::string& name)
{
    constexpr size_t PREFIX = 5, SUFFIX = 4;  // "frame", ".png"
    if (name.size() < PREFIX + 5 + SUFFIX || name.compare(0, PREFIX, "frame") != 0 ||
        name.compare(name.size() - SUFFIX, SUFFIX, ".png") != 0)
        return false;
    for (size_t i = PREFIX; i < name.size() - SUFFIX; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

bool CaptureCheckOutputs(const CaptureOptions& o, std::string& error)
{
    if (o.out == "-" || o.pngDir == "-") {
        error = "cannot write -: " + std::string(o.out == "-" ? "the video is written with seeks"
                                                                 : "PNG frames are files in a folder") +
                " and cannot go to standard output; name a " + (o.out == "-" ? "file" : "folder");
        return false;
    }
    std::vector<ToolNamedFile> files;
    if (!o.module.empty()) files.push_back({o.module, false, "the module"});
    if (!o.out.empty()) files.push_back({o.out, true, "the video"});
    if (!o.pngDir.empty()) files.push_back({o.pngDir, true, "--png-dir"});
    if (!o.pcm.empty()) files.push_back({o.pcm, true, "--pcm"});
    if (!o.log.empty()) files.push_back({o.log, true, "--log"});
    if (!ToolCheckDistinct(files, error)) return false;
    if (o.pngDir.empty()) return true;

    // A frame's name in the frame folder would be written over by that frame,
    // or the frame by it.
    const fs::path frameDir = RealName(o.pngDir);
    for (const std::string* named : {&o.pcm, &o.log}) {
        if (named->empty() || *named == "-") continue;
        const fs::path name = *named;
        const fs::path folder = name.has_parent_path() ? name.parent_path() : fs::path(".");
        if (CaptureIsPngName(name.filename().string()) && RealName(folder) == frameDir) {
            error = "cannot write " + *named + ": it is the name of a frame --png-dir " + o.pngDir + " writes";
            return false;
        }
    }
    struct stat info;
    if (stat(o.pngDir.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            error = "cannot write " + o.pngDir + ": it is " + ToolFileKind(info.st_mode) + ", not a folder";
            return false;
        }
        // Frames are never written over: a shorter capture would leave an
        // earlier one's frames after its own, and the user's files are theirs.
        const std::string held = FirstFrameIn(o.pngDir);
        if (!held.empty()) {
            error = "cannot write " + o.pngDir + ": it already holds frames (" + held +
                    "); remove them or name an empty folder";
            return false;
        }
    } else if (errno != ENOENT) {
        error = "cannot write " + o.pngDir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool CaptureCreateOutputs(const CaptureOptions& o, CaptureOutputs& out, std::string& error)
{
    // The video and ffmpeg's messages: files ffmpeg opens by name, so nothing
    // in place; the temporary's extension is the video's for anyone looking.
    const bool video = !o.out.empty();
    if (video && (!out.video.Create(o.out, error, {.regularOnly = true, .suffix = ".mp4"}) ||
                  !out.encoderLog.Create(o.out, error, {.regularOnly = true, .suffix = ".ffmpeg.txt"})))
        return false;
    if (!o.pngDir.empty()) {
        std::error_code ec;
        for (fs::path dir = o.pngDir; !dir.empty() && !fs::exists(fs::symlink_status(dir, ec));
             dir = dir.parent_path()) {
            out.madeDirs.push_back(dir.string());
            if (dir == dir.parent_path()) break;
        }
        fs::create_directories(o.pngDir, ec);
        if (ec || !fs::is_directory(o.pngDir, ec))
            error = "cannot write " + o.pngDir + ": " + (ec ? ec.message() : "not a folder");
        if (!error.empty()) return false;
    }
    if (!o.pcm.empty()) {
        if (!out.pcm.Create(o.pcm, error, {.stream = true, .suffix = ".pcm"})) return false;
        out.pcmFiles.push_back(&out.pcm);
    }
    // ffmpeg reads the PCM back by name: a device, a FIFO or standard output
    // gets its copy, and the encoder one of its own.
    if (video && (o.pcm.empty() || out.pcm.InPlace())) {
        if (!out.encoderPcm.Create(o.out, error, {.regularOnly = true, .suffix = ".pcm"})) return false;
        out.pcmFiles.push_back(&out.encoderPcm);
    }
    return o.log.empty() || out.log.Create(o.log, error, {.stream = true, .suffix = ".txt"});
}

bool CaptureWritePng(CaptureOutputs& out, const std::string& dir, uint32_t frame, const FrameImage& image,
                     std::string& error)
{
    std::vector<uint8_t> png;
    if (!FrameEncodePng(image, png, error)) return false;
    ToolOutputFile file;
    const std::string path = dir + "/" + CapturePngName(frame);
    if (!file.Create(path, error, {.regularOnly = true, .suffix = ".png"}) ||
        !file.Write(png.data(), png.size(), error) || !file.Commit(error))
        return false;
    out.frames.push_back(path);
    return true;
}

bool CaptureCommitOutputs(CaptureOutputs& out, std::string& error)
{
    // Every byte on disk first, then the names, one after the other.
    for (ToolOutputFile* f : {&out.video, &out.pcm, &out.log})
        if (!f->Path().empty() && !f->Finish(error)) return false;
    for (ToolOutputFile* f : {&out.video, &out.pcm, &out.log})
        if (!f->Path().empty() && !f->Commit(error)) return false;
    out.encoderLog.Discard();
    out.encoderPcm.Discard();
    out.frames.clear();
    out.madeDirs.clear();
    return true;
}

bool CaptureDiscardOutputs(CaptureOutputs& out)
{
    bool removed = !out.frames.empty() || !out.madeDirs.empty();
    for (ToolOutputFile* f : {&out.video, &out.encoderLog, &out.encoderPcm, &out.pcm, &out.log}) {
        if (!f->Temporary().empty()) removed = true;
        f->Discard();
    }
    for (const std::string& frame : out.frames) unlink(frame.c_str());
    out.frames.clear();
    // Deepest first, and only while empty: what others put there stays.
    for (const std::string& dir : out.madeDirs) rmdir(dir.c_str());
    out.madeDirs.clear();
    return removed;
}
