/*
 * Turns the text of a bindings file into a KeyBindings, one line at a time. A bad line is reported
 * and skipped so that the later ones are still checked, but a single report makes the whole result
 * null. Loading reads the file in one go and hands its text to the same parser, with the path as
 * the name in the messages.
 */
#include "engine/window/KeyBindings.h"

#include "engine/content/LineParser.h"
#include "engine/input/Input.h"

#include <fstream>
#include <sstream>

namespace rm {

std::optional<KeyBindings> KeyBindings::parse(const std::string& text, const std::string& fileName, Diagnostics& out) {
    KeyBindings kb;
    // `out` may already hold messages from elsewhere, so failure is judged by its growth, not by
    // its being empty.
    std::size_t before = out.size();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        LineParser p(fileName, lineNo, out);
        std::vector<LineToken> tok;
        if (!p.split(line, tok) || tok.empty()) continue;
        const std::string& what = tok[0].text;
        // The column just past the line's last character, where a missing word is reported: 6 for
        // the five characters of "key w".
        auto end = static_cast<int>(line.size()) + 1;
        if (what == "look" || what == "scroll") {
            double v = 0;
            if (tok.size() != 2) {
                p.error(tok.size() > 2 ? tok[2].column : end, "expected: " + what + " SCALE");
                continue;
            }
            if (!p.number(tok[1], v, "a scale")) continue;
            (what == "look" ? kb.look : kb.scroll) = static_cast<float>(v);
            continue;
        }
        if (what != "key" && what != "mouse") {
            p.error(tok[0].column, "expected a binding (key, mouse, look or scroll), got \"" + what + "\"");
            continue;
        }
        KeyBinding b;
        // Both forms have at least four words, so tok[1] to tok[3] can be read freely after this
        // check.
        if (tok.size() < 4) {
            p.error(end, "expected: " + what + (what == "key" ? " KEY" : " BUTTON") + " axis NAME VALUE, or button NAME");
            continue;
        }
        if (what == "key") {
            KeyCode k = keyCodeFromName(tok[1].text);
            bool single = tok[1].text.size() == 1;  // any character key the game may read by name
            if (k == KeyCode::None && !single) {
                p.error(tok[1].column, "unknown key \"" + tok[1].text + "\"");
                continue;
            }
            // A known key is stored under its canonical name, whichever name the file used;
            // WindowInput compares this string with the name of the pressed key.
            b.key = k != KeyCode::None ? keyName(k) : tok[1].text;
        } else {
            long m = 0;
            if (!p.integer(tok[1], 0, 7, m, "a mouse button 0..7")) continue;
            b.source = KeyBinding::Source::Mouse;
            b.mouseButton = static_cast<int>(m);
        }
        b.name = tok[3].text;
        if (tok[2].text == "axis") {
            if (tok.size() != 5) {
                p.error(tok.size() > 5 ? tok[5].column : end, "expected: axis NAME VALUE");
                continue;
            }
            double v = 0;
            if (!p.number(tok[4], v, "the axis value, -1..1")) continue;
            // Out of range is an error here, not clamped; WindowInput clamps only the sum of the
            // held keys.
            if (v < -1 || v > 1) {
                p.error(tok[4].column, "expected the axis value, -1..1, got \"" + tok[4].text + "\"");
                continue;
            }
            b.axis = true;
            b.value = static_cast<float>(v);
        } else if (tok[2].text == "button") {
            if (tok.size() != 4) {
                // tok[4] exists here: there are at least four words and not exactly four.
                p.error(tok[4].column, "expected: button NAME");
                continue;
            }
        } else {
            p.error(tok[2].column, "expected axis or button, got \"" + tok[2].text + "\"");
            continue;
        }
        // Bindings are kept in file order and duplicates stay, so one key can drive several names.
        kb.bindings.push_back(std::move(b));
    }
    if (out.size() != before) return std::nullopt;
    return kb;
}

std::optional<KeyBindings> KeyBindings::load(const std::string& path, Diagnostics& out, bool* unreadable) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        // Tells a file that cannot be opened from a malformed one. It is not set to false
        // otherwise, so the caller must initialise it.
        if (unreadable) *unreadable = true;
        out.error(path, 0, 0, "cannot read the key bindings");
        return std::nullopt;
    }
    std::ostringstream s;
    s << f.rdbuf();
    return parse(s.str(), path, out);
}

}  // namespace rm
