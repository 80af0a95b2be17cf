/*
 * Replaces a file in one step, so that a reader of the path meets either the old content or the
 * finished new one. create() opens a uniquely named sibling, the caller fills it through stream(),
 * and commit() syncs it before the rename gives it the real name. The destructor cleans up
 * whenever commit() has not succeeded.
 */
#include "engine/content/OutputFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rm {

namespace fs = std::filesystem;

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path, std::string* error) {
    fs::path p(path);
    // Beside the target, so the rename stays on one file system and is atomic.
    fs::path temp = p.parent_path() / ("." + p.filename().string() + ".tmp-XXXXXX");
    std::string name = temp.string();
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return nullptr;
    }
    // mkstemp makes the file private; the output gets the mode a plain create would give it.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        // The message is taken first because close and unlink may change errno.
        if (error) *error = std::strerror(errno);
        ::close(fd);
        ::unlink(buf.data());
        return nullptr;
    }
    return std::unique_ptr<OutputFile>(new OutputFile(path, buf.data(), f));
}

OutputFile::~OutputFile() {
    if (committed_) return;
    if (out_) std::fclose(out_);
    ::unlink(temp_.c_str());
}

bool OutputFile::commit() {
    if (committed_) return true;
    bool ok = std::fflush(out_) == 0 && std::ferror(out_) == 0 && ::fsync(::fileno(out_)) == 0;
    // fclose stands left of && so that it runs even after a failed flush and the stream is not
    // leaked.
    ok = std::fclose(out_) == 0 && ok;
    // Keeps the destructor from closing the stream again after a failed commit.
    out_ = nullptr;
    if (!ok || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        ::unlink(temp_.c_str());
        return false;
    }
    committed_ = true;
    return true;
}

bool OutputFile::write(const std::string& path, const std::string& text) {
    auto f = create(path);
    if (!f) return false;
    return std::fwrite(text.data(), 1, text.size(), f->stream()) == text.size() && f->commit();
}

}  // namespace rm
