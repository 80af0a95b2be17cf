#pragma once
// A file the runner writes (a trace, a dump) that appears whole or not at all: the bytes go to a
// temporary file beside it, which commit() flushes to disk and renames over the path. Until then
// whatever was at the path stays as it was; an output dropped without commit() leaves no trace,
// and one cut short by a kill leaves only the hidden temporary file.
#include <cstdio>
#include <memory>
#include <string>

namespace rm {

class OutputFile {
public:
    // Null, with the reason in `error`, when the temporary file cannot be made.
    static std::unique_ptr<OutputFile> create(const std::string& path, std::string* error = nullptr);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* stream() { return out_; }
    const std::string& path() const { return path_; }
    const std::string& temporaryPath() const { return temp_; }
    // Flushes, syncs and renames into place; false (and the path untouched) if any write failed.
    bool commit();

    // Writes `text` to `path` the same way in one call.
    static bool write(const std::string& path, const std::string& text);

private:
    OutputFile(std::string path, std::string temp, std::FILE* out) : path_(std::move(path)), temp_(std::move(temp)), out_(out) {}
    std::string path_, temp_;
    std::FILE* out_;
    bool committed_ = false;
};

}  // namespace rm
