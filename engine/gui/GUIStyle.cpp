/*
 * Reads a GUI style from a JSON entry, either as an asset of its own or as one part of a skin.
 * Both ways go through the same reader, which collects problems in a list instead of failing.
 */
#include "engine/gui/GUIStyle.h"

#include "engine/gui/ManifestFields.h"

namespace rm {

void GUIStyle::read(GUIStyle& s, const Json::Value& entry, const std::string& prefix, std::vector<AssetProblem>& problems,
                    bool allowName) {
    if (!entry.isObject()) {
        // The prefix ends in a slash, which is cut off to name the element itself:
        // "customStyles/0/" is reported as "customStyles/0".
        problems.push_back({prefix.empty() ? prefix : prefix.substr(0, prefix.size() - 1), "expected a style object"});
        return;
    }
    std::vector<std::string> keys = {"fontSize", "textColor", "alignment", "fontStyle", "wordWrap", "font", "fixedWidth", "fixedHeight"};
    if (allowName) keys.push_back("name");
    // An empty prefix marks a manifest entry of its own, which carries a type; a style nested in a
    // skin does not.
    if (prefix.empty()) keys.push_back("type");
    manifest::checkKeys(entry, keys, prefix, problems);
    if (allowName) manifest::readString(entry, "name", s.name, prefix, problems);
    manifest::readInt(entry, "fontSize", 0, s.fontSize, prefix, problems);
    manifest::readColor(entry, "textColor", s.textColor, prefix, problems);
    // The enum passes through an int that starts at the style's present value, so the defaults a
    // skin set beforehand serve as the starting point.
    int align = static_cast<int>(s.alignment);
    manifest::readChoice(entry, "alignment", EnumTraits<TextAnchor>::info().values, align, prefix, problems);
    s.alignment = static_cast<TextAnchor>(align);
    int fs = static_cast<int>(s.fontStyle);
    manifest::readChoice(entry, "fontStyle", EnumTraits<FontStyle>::info().values, fs, prefix, problems);
    s.fontStyle = static_cast<FontStyle>(fs);
    manifest::readBool(entry, "wordWrap", s.wordWrap, prefix, problems);
    manifest::readString(entry, "font", s.font, prefix, problems);
    manifest::readFloat(entry, "fixedWidth", 0, s.fixedWidth, prefix, problems);
    manifest::readFloat(entry, "fixedHeight", 0, s.fixedHeight, prefix, problems);
}

std::unique_ptr<Asset> GUIStyle::load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems) {
    auto s = std::make_unique<GUIStyle>();
    read(*s, entry, "", problems, false);
    s->name = name;
    return s;
}

RM_ASSET_KIND(GUIStyle::kAssetKind, &GUIStyle::load);

}  // namespace rm
