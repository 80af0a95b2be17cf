#pragma once
// The desktop bindings of keys and mouse buttons to the game's named axes and buttons, read from
// the one text file a player can read and change (content/input/desktop-bindings.txt, which
// describes the format).
#include "engine/content/Diagnostics.h"

#include <optional>
#include <string>
#include <vector>

namespace rm {

struct KeyBinding {
    enum class Source { Key, Mouse } source = Source::Key;
    std::string key;   // canonical key name
    int mouseButton = 0;
    bool axis = false;  // an axis (with value) or a button
    std::string name;
    float value = 0;
};

struct KeyBindings {
    std::vector<KeyBinding> bindings;
    float look = 0.1f;
    float scroll = 1;

    // Null when any line is malformed; every bad line is reported as file:line:col.
    static std::optional<KeyBindings> parse(const std::string& text, const std::string& fileName, Diagnostics& out);
    static std::optional<KeyBindings> load(const std::string& path, Diagnostics& out, bool* unreadable = nullptr);
};

}  // namespace rm
