#pragma once
// What one GUI pass drew, in call order: the record that tests read and that the state dump
// carries. Rectangles are screen pixels with the origin at the top left, already moved by any
// layout area they were drawn in.
#include "engine/core/Math.h"
#include "engine/gui/GUIStyle.h"

#include <json/json.h>

#include <string>
#include <vector>

namespace rm {

class Texture;

enum class GuiItemKind { Label, Box, Button, Slider, Texture };
const char* toString(GuiItemKind k);

struct GuiDrawItem {
    GuiItemKind kind = GuiItemKind::Label;
    Rect rect;
    std::string text;
    const Texture* texture = nullptr;  // drawTexture, or a picture button
    Color color{1, 1, 1, 1};           // the GUI colour in force (alpha included)
    // The style it was drawn in, as it was at the call.
    std::string skin;
    std::string style;
    int fontSize = 0;
    Color textColor{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Controls.
    bool pressed = false;  // a button held down by the pointer, or a slider being dragged
    bool clicked = false;  // a button that returned true in this pass
    float value = 0, minValue = 0, maxValue = 0;  // sliders
    std::string owner;     // "Object/Path:Class" of the GUI entry that drew it
};

using GuiDrawList = std::vector<GuiDrawItem>;

// [{"kind": "label", "rect": [x, y, w, h], "text": ..., "color": [r, g, b, a], "style": ..., ...}, ...]
Json::Value toJson(const GuiDrawList& list);

}  // namespace rm
