/*
 * Cuts one line of text into tokens and turns tokens into checked numbers. A caller makes a
 * LineParser for one line, calls split first, then number or integer on the tokens it got.
 * Failures go through error, which reports them and returns false, so the result can be returned
 * or tested directly.
 */
#pragma once
// Reading line-based text files (input timelines, key bindings): a line split into tokens with
// their columns, and numbers read with an error at the token at fault.
#include "engine/content/Diagnostics.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace rm {

struct LineToken {
    std::string text;
    int column;  // 1-based
};

class LineParser {
public:
    LineParser(const std::string& file, int line, Diagnostics& out) : file_(file), line_(line), out_(out) {}

    // Splits on blanks; "double quotes" keep blanks inside a token (\" and \\ escape); an unquoted
    // # starts a comment.
    bool split(const std::string& s, std::vector<LineToken>& out) {
        std::size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
            // A # inside a token is plain text: a#b is one token.
            if (i >= s.size() || s[i] == '#') break;
            int col = static_cast<int>(i) + 1;
            std::string t;
            if (s[i] == '"') {
                ++i;
                bool closed = false;
                while (i < s.size()) {
                    // A backslash before any other character stays in the token as it is.
                    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
                        t += s[i + 1];
                        i += 2;
                    } else if (s[i] == '"') {
                        closed = true;
                        ++i;
                        break;
                    } else {
                        t += s[i++];
                    }
                }
                if (!closed) return error(col, "unclosed quote");
                if (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r')
                    return error(static_cast<int>(i) + 1, "expected a blank after the closing quote");
            } else {
                while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') t += s[i++];
            }
            // Quotes around nothing give an empty token, so callers must be ready for one.
            out.push_back({t, col});
        }
        return true;
    }

    bool error(int col, const std::string& message) {
        out_.error(file_, line_, col, message);
        return false;
    }

    // strtod leaves errno alone on success, so it is cleared first. The whole token must be used
    // up: 1.5m fails. v is overwritten even on failure.
    bool number(const LineToken& t, double& v, const char* what) {
        const char* b = t.text.c_str();
        char* end = nullptr;
        errno = 0;
        v = std::strtod(b, &end);
        if (t.text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v) ||
            t.text.find_first_of("xXnN") != std::string::npos)  // no hex, nan or inf
            return error(t.column, std::string("expected ") + what + ", got \"" + t.text + "\"");
        return true;
    }
    // Reading goes through double, so 2.0 and 1e3 count as whole numbers and 2.5 does not; lo and
    // hi are inclusive. On failure v is left untouched.
    bool integer(const LineToken& t, long lo, long hi, long& v, const char* what) {
        double d;
        if (!number(t, d, what)) return false;
        if (std::floor(d) != d || d < static_cast<double>(lo) || d > static_cast<double>(hi))
            return error(t.column, std::string("expected ") + what + ", got \"" + t.text + "\"");
        v = static_cast<long>(d);
        return true;
    }

private:
    // Held by reference, like the Diagnostics: both must outlive the parser.
    const std::string& file_;
    int line_;
    Diagnostics& out_;
};


}  // namespace rm
