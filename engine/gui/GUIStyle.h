#pragma once
// How a GUI call looks: font size, text colour, alignment and the rest. A style is an asset of its
// own ("GUIStyle" in a manifest, for components that name one style such as the menu's buttons)
// and every skin holds a set of them (see GUISkin.h).
#include "engine/content/AssetStore.h"
#include "engine/core/Math.h"

#include <string>

namespace rm {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

}  // namespace rm

RM_ENUM(rm::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
        "LowerCenter", "LowerRight")
RM_ENUM(rm::FontStyle, "Normal", "Bold", "Italic", "BoldAndItalic")

namespace rm {

class GUIStyle : public Asset {
public:
    static constexpr const char* kAssetKind = "GUIStyle";
    const char* assetKind() const override { return kAssetKind; }

    // `name` (from Asset) is what the draw list shows and what custom styles are found by.
    int fontSize = 14;
    Color textColor{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    bool wordWrap = false;
    std::string font;       // empty: the default font
    float fixedWidth = 0;   // 0: as the layout gives
    float fixedHeight = 0;  // 0: as the layout gives

    // Reads the style keys of `entry` over the values already in `style`; `prefix` goes before
    // every key named in a problem ("customStyles/0/").
    static void read(GUIStyle& style, const Json::Value& entry, const std::string& prefix, std::vector<AssetProblem>& problems,
                     bool allowName);
    // Manifest entry: {"type": "GUIStyle", "fontSize": 20, "textColor": [1, 0.8, 0], "alignment": "MiddleCenter"}.
    static std::unique_ptr<Asset> load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems);
};

}  // namespace rm
