/*
 * Collects content errors, orders them by place and formats them as lines of text.
 */
#include "engine/content/Diagnostics.h"

#include <algorithm>
#include <map>

namespace rm {

std::string Diagnostic::text() const {
    std::string s = file;
    if (line > 0) s += ":" + std::to_string(line) + ":" + std::to_string(column);
    return s + ": error: " + message;
}

void Diagnostics::error(std::string file, int line, int column, std::string message) {
    list_.push_back({std::move(file), line, column, std::move(message)});
}

void Diagnostics::append(const Diagnostics& other) {
    list_.insert(list_.end(), other.list_.begin(), other.list_.end());
}

void Diagnostics::sort() {
    std::map<std::string, std::size_t> fileOrder;
    // emplace leaves a file already listed alone, so each keeps the rank of its first appearance:
    // b, a, b gives b 0 and a 1. Errors without a line (0) come first within their file.
    for (auto& d : list_) fileOrder.emplace(d.file, fileOrder.size());
    std::stable_sort(list_.begin(), list_.end(), [&](const Diagnostic& a, const Diagnostic& b) {
        std::size_t fa = fileOrder[a.file], fb = fileOrder[b.file];
        if (fa != fb) return fa < fb;
        if (a.line != b.line) return a.line < b.line;
        return a.column < b.column;
    });
}

std::string Diagnostics::text() const {
    std::string s;
    for (auto& d : list_) s += d.text() + "\n";
    return s;
}

}  // namespace rm
