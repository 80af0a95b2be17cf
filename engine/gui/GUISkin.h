#pragma once
// A GUI skin: the styles of the built-in controls (the label style above all) and a list of
// custom styles found by name or by position. HUD code draws its captions in the label style and
// its numbers in the first custom style.
#include "engine/gui/GUIStyle.h"

#include <string_view>
#include <vector>

namespace rm {

class GUISkin : public Asset {
public:
    static constexpr const char* kAssetKind = "GUISkin";
    const char* assetKind() const override { return kAssetKind; }

    GUISkin();

    GUIStyle label, box, button, horizontalSlider, horizontalSliderThumb;
    std::vector<GUIStyle> customStyles;

    // A built-in style by its name ("label", "box", "button", "horizontalslider",
    // "horizontalsliderthumb") or a custom style by its own; nullptr when there is none.
    const GUIStyle* findStyle(std::string_view name) const;
    const GUIStyle* customStyle(std::size_t i) const { return i < customStyles.size() ? &customStyles[i] : nullptr; }

    // The skin in force when a GUI entry has set none.
    static const GUISkin& builtIn();

    // Manifest entry: {"type": "GUISkin", "label": {style}, "button": {style}, ...,
    //                  "customStyles": [{"name": "value", style...}, ...]}.
    // Built-in styles not given keep their defaults; custom styles need unique names.
    static std::unique_ptr<Asset> load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems);
};

}  // namespace rm
