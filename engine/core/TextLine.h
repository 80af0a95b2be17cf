#pragma once
// A line of text (a log line, a label) put together in storage kept from line to line: once the
// longest line of a kind has been written, making it again needs no heap. Lines nest (a line made
// while another is being made gets storage of its own) and live until the end of the statement
// that made them, which is how they are meant to be used:
//     log().info(TextLine() << name << " is down: score " << score);
#include <string>
#include <string_view>

namespace rm {

class TextLine {
public:
    TextLine();
    ~TextLine();
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    TextLine& operator<<(std::string_view s) {
        text_->append(s);
        return *this;
    }
    TextLine& operator<<(const char* s) { return *this << std::string_view(s); }
    TextLine& operator<<(const std::string& s) { return *this << std::string_view(s); }
    TextLine& operator<<(char c) {
        text_->push_back(c);
        return *this;
    }
    // Whole numbers as std::to_string writes them.
    TextLine& operator<<(long long v);
    TextLine& operator<<(int v) { return *this << static_cast<long long>(v); }
    TextLine& operator<<(unsigned v) { return *this << static_cast<long long>(v); }
    // A number with a fixed count of decimals, as printf's "%.*f" writes it: line << Fixed{v, 2}.
    struct Fixed {
        double value;
        int decimals;
    };
    TextLine& operator<<(Fixed f);

    const std::string& str() const { return *text_; }
    operator std::string_view() const { return *text_; }

private:
    std::string* text_;
};

}  // namespace rm
