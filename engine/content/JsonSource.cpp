#include "engine/content/JsonSource.h"

#include <algorithm>
#include <exception>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace rm {

namespace {

// jsoncpp reports syntax errors as text: "* Line 3, Column 5\n  message\n[See Line .., Column .. for detail.\n]".
void parseReaderErrors(const std::string& file, const std::string& errs, Diagnostics& out) {
    std::istringstream in(errs);
    std::string line;
    int l = 0, c = 0;
    bool pending = false;
    while (std::getline(in, line)) {
        int pl, pc;
        if (std::sscanf(line.c_str(), "* Line %d, Column %d", &pl, &pc) == 2) {
            l = pl, c = pc;
            pending = true;
        } else if (pending && line.size() > 2 && line.compare(0, 2, "  ") == 0) {
            out.error(file, l, c, "syntax: " + line.substr(2));
            pending = false;
        }
    }
    if (pending) out.error(file, l, c, "syntax error");
}

}  // namespace

JsonSource::JsonSource(std::string name, std::string text, Diagnostics& out) : name_(std::move(name)), text_(std::move(text)) {
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (text_[i] == '\n') lineStarts_.push_back(static_cast<std::uint32_t>(i + 1));

    // jsoncpp takes a NUL byte for the end of the text and would quietly drop what follows.
    if (auto nul = text_.find('\0'); nul != std::string::npos) {
        SourcePos p = at(static_cast<std::ptrdiff_t>(nul));
        out.error(name_, p.line, p.column, "syntax: a NUL byte; a JSON file is text");
        return;
    }

    Json::CharReaderBuilder b;
    Json::CharReaderBuilder::strictMode(&b.settings_);
    // Designers keep notes in their scenes; a dump never writes comments.
    b.settings_["allowComments"] = true;
    b.settings_["stackLimit"] = kMaxDepth;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    std::string errs;
    const char* begin = text_.data();
    try {
        ok_ = reader->parse(begin, begin + text_.size(), &root_, &errs);
    } catch (const std::exception&) {
        // jsoncpp throws, rather than reports, a document nested past its limit.
        out.error(name_, 1, 1, "syntax: the file nests lists and objects more than " + std::to_string(kMaxDepth) + " deep");
        ok_ = false;
        return;
    }
    if (!ok_) {
        std::size_t before = out.size();
        parseReaderErrors(name_, errs, out);
        if (out.size() == before) out.error(name_, 1, 1, "syntax: " + (errs.empty() ? std::string("not JSON") : errs));
        return;
    }
    if (!root_.isObject()) {
        out.error(name_, 1, 1, "expected a JSON object at the top of the file");
        ok_ = false;
    }
}

SourcePos JsonSource::at(std::ptrdiff_t offset) const {
    if (offset < 0) offset = 0;
    auto off = static_cast<std::uint32_t>(std::min<std::size_t>(static_cast<std::size_t>(offset), text_.size()));
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), off);
    std::size_t line = static_cast<std::size_t>(it - lineStarts_.begin());  // 1-based
    return {static_cast<int>(line), static_cast<int>(off - lineStarts_[line - 1] + 1)};
}

SourcePos JsonSource::keyOf(const Json::Value& v) const {
    // Walk back from the value over blanks, the colon and blanks to the key's closing quote, then to
    // its opening quote. Anything unexpected (a comment in between) falls back to the value.
    std::ptrdiff_t i = v.getOffsetStart() - 1;
    auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    while (i >= 0 && blank(text_[static_cast<std::size_t>(i)])) --i;
    if (i < 0 || text_[static_cast<std::size_t>(i)] != ':') return at(v);
    --i;
    while (i >= 0 && blank(text_[static_cast<std::size_t>(i)])) --i;
    if (i < 0 || text_[static_cast<std::size_t>(i)] != '"') return at(v);
    --i;
    while (i >= 0) {
        if (text_[static_cast<std::size_t>(i)] == '"') {
            // An escaped quote has an odd number of backslashes before it.
            std::ptrdiff_t k = i - 1;
            int slashes = 0;
            while (k >= 0 && text_[static_cast<std::size_t>(k)] == '\\') ++slashes, --k;
            if (slashes % 2 == 0) return at(i);
        }
        --i;
    }
    return at(v);
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    if (f.bad()) return false;
    out = ss.str();
    return true;
}

}  // namespace rm
