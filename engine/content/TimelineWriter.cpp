/*
 * Turns one input event into one line of text: a frame stamp, words for the kind of event, then
 * its operands split by single blanks. Numbers and free text each go through a helper of their
 * own, so that every operand stays one token for the reader.
 */
#include "engine/content/TimelineWriter.h"

#include <cstdio>

namespace rm {

namespace {

// Nine significant digits are enough to bring any 32-bit float back exactly. The longest finite
// result, such as -1.23456789e-308, takes 16 characters, well inside the buffer.
std::string number(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

// A name as one token: quoted when it holds blanks, quotes, backslashes or a comment sign.
std::string word(const std::string& s) {
    // An empty name is quoted too: written bare it would vanish and the next operand would take
    // its place.
    bool plain = !s.empty() && s.find_first_of(" \t\"\\#") == std::string::npos;
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        // The escape keeps a quote inside the name from ending the token: a"b becomes "a\"b".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string at(Vec2 p) { return number(p.x) + " " + number(p.y); }

}  // namespace

std::string timelineEventText(const TimelineEvent& e) {
    using K = TimelineEvent::Kind;
    std::string id = std::to_string(e.id);
    switch (e.kind) {
        case K::TouchDown: return "touch down " + id + " " + at(e.position);
        case K::TouchMove: return "touch move " + id + " " + at(e.position);
        // An up or cancel may come without a position; then the operands are left out rather than
        // written as a made-up point.
        case K::TouchUp: return "touch up " + id + (e.hasPosition ? " " + at(e.position) : "");
        case K::TouchCancel: return "touch cancel " + id + (e.hasPosition ? " " + at(e.position) : "");
        case K::Axis: return "axis " + word(e.name) + " " + number(e.value);
        case K::ButtonDown: return "button down " + word(e.name);
        case K::ButtonUp: return "button up " + word(e.name);
        case K::KeyDown: return "key down " + word(e.name);
        case K::KeyUp: return "key up " + word(e.name);
        case K::MouseDown: return "mouse down " + id;
        case K::MouseUp: return "mouse up " + id;
        case K::MouseMove: return "mouse move " + at(e.position);
        case K::MouseMotion: return "mouse motion " + at(e.position);
        case K::Scroll: return "scroll " + number(e.value);
        // The kind is written as it stands, unquoted, so it must already read as plain words; only
        // the arguments are quoted at need.
        case K::External: {
            std::string s = e.external.kind;
            for (const auto& a : e.external.args) s += " " + word(a);
            return s;
        }
    }
    return "";
}

std::string timelineLine(std::uint64_t frame, const TimelineEvent& e) { return std::to_string(frame) + "f " + timelineEventText(e); }

}  // namespace rm
