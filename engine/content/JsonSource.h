#pragma once
// A JSON content file as read: its text, its parsed value (jsoncpp keeps every value's byte offset)
// and a table of line starts, so any value can be placed as line and column for an error.
#include "engine/content/Diagnostics.h"

#include <json/json.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rm {

struct SourcePos {
    int line = 0, column = 0;
};

class JsonSource {
public:
    static constexpr int kMaxDepth = 400;  // lists and objects inside each other


    // Parses `text`; syntax errors (and duplicate keys) go to `out` with their places. The file is
    // usable only when ok().
    JsonSource(std::string name, std::string text, Diagnostics& out);

    bool ok() const { return ok_; }
    const std::string& name() const { return name_; }
    const std::string& text() const { return text_; }
    const Json::Value& root() const { return root_; }

    SourcePos at(std::ptrdiff_t offset) const;
    SourcePos at(const Json::Value& v) const { return at(v.getOffsetStart()); }
    // The place of the key whose value is `v` in its object ("damage" in "damage": 5): errors about a
    // name point at the name, errors about a value at the value.
    SourcePos keyOf(const Json::Value& v) const;

    void error(Diagnostics& out, SourcePos p, std::string message) const {
        out.error(name_, p.line, p.column, std::move(message));
    }
    void error(Diagnostics& out, const Json::Value& v, std::string message) const { error(out, at(v), std::move(message)); }

private:
    std::string name_;
    std::string text_;
    Json::Value root_;
    std::vector<std::uint32_t> lineStarts_;
    bool ok_ = false;
};

// Reads a whole file; false when it cannot be read.
bool readFile(const std::string& path, std::string& out);

}  // namespace rm
