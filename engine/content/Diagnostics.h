#pragma once
// Errors found in content files (scenes, templates, manifests, input timelines). Each is printed
// as "file:line:col: error: message" so editors can jump to it; every error of a file is kept, not
// just the first.
#include <string>
#include <vector>

namespace rm {

struct Diagnostic {
    std::string file;
    int line = 0;    // 1-based; 0 when the problem has no place in the file (it cannot be read)
    int column = 0;  // 1-based, in bytes
    std::string message;

    std::string text() const;  // "file:line:col: error: message"
};

class Diagnostics {
public:
    void error(std::string file, int line, int column, std::string message);
    void add(Diagnostic d) { list_.push_back(std::move(d)); }
    void append(const Diagnostics& other);

    bool empty() const { return list_.empty(); }
    std::size_t size() const { return list_.size(); }
    const std::vector<Diagnostic>& all() const { return list_; }
    const Diagnostic& operator[](std::size_t i) const { return list_[i]; }

    // Orders the errors as a reader meets them: files in the order they first appear, then by line
    // and column; equal places keep the order they were found in.
    void sort();
    std::string text() const;  // one line each, every line ending in '\n'

private:
    std::vector<Diagnostic> list_;
};

}  // namespace rm
