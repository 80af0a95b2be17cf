#include "engine/core/TextLine.h"

#include <charconv>
#include <cstdio>
#include <deque>

namespace rm {

namespace {
// One string per depth of nesting; a deque, so a deeper line never moves a shallower one's text.
std::deque<std::string>& lines() {
    static std::deque<std::string> kept;
    return kept;
}
std::size_t g_depth = 0;
}  // namespace

TextLine::TextLine() {
    auto& kept = lines();
    if (g_depth == kept.size()) kept.emplace_back();
    text_ = &kept[g_depth++];
    text_->clear();
}

TextLine::~TextLine() { --g_depth; }

TextLine& TextLine::operator<<(long long v) {
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    text_->append(buf, end);
    return *this;
}

TextLine& TextLine::operator<<(Fixed f) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%.*f", f.decimals, f.value);
    if (n > 0) text_->append(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
    return *this;
}

}  // namespace rm
