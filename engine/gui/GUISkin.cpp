/*
 * Ties the built-in styles to their manifest keys through one table, which the constructor, the
 * lookup by name and the manifest loader all walk. A loaded skin starts from the constructor's
 * defaults and has the entry's styles read over them. Mistakes are added to the problem list, and
 * the skin is returned all the same.
 */
#include "engine/gui/GUISkin.h"

#include "engine/gui/ManifestFields.h"

namespace rm {

namespace {
struct BuiltInSlot {
    const char* key;
    GUIStyle GUISkin::*style;
};
const BuiltInSlot kSlots[] = {
    {"label", &GUISkin::label},
    {"box", &GUISkin::box},
    {"button", &GUISkin::button},
    {"horizontalslider", &GUISkin::horizontalSlider},
    {"horizontalsliderthumb", &GUISkin::horizontalSliderThumb},
};
}  // namespace

GUISkin::GUISkin() {
    for (const auto& slot : kSlots) (this->*slot.style).name = slot.key;
    box.alignment = TextAnchor::UpperCenter;
    button.alignment = TextAnchor::MiddleCenter;
}

const GUIStyle* GUISkin::findStyle(std::string_view n) const {
    // Built-in keys are tried first, so a custom style named "label" is reachable only by its
    // position.
    for (const auto& slot : kSlots)
        if (n == slot.key) return &(this->*slot.style);
    for (const auto& s : customStyles)
        if (s.name == n) return &s;
    return nullptr;
}

const GUISkin& GUISkin::builtIn() {
    static const GUISkin skin = [] {
        GUISkin s;
        s.name = "builtin";
        return s;
    }();
    return skin;
}

std::unique_ptr<Asset> GUISkin::load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems) {
    auto skin = std::make_unique<GUISkin>();
    skin->name = name;
    std::vector<std::string> keys = {"type", "customStyles"};
    for (const auto& slot : kSlots) keys.push_back(slot.key);
    manifest::checkKeys(entry, keys, "", problems);
    // The last argument keeps a built-in style from reading a name, so it keeps the key the
    // constructor gave it.
    for (const auto& slot : kSlots)
        if (entry.isMember(slot.key)) GUIStyle::read(skin.get()->*slot.style, entry[slot.key], std::string(slot.key) + "/", problems, false);
    if (entry.isMember("customStyles")) {
        const Json::Value& list = entry["customStyles"];
        if (!list.isArray()) {
            problems.push_back({"customStyles", "expected a list of styles"});
        } else {
            for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
                std::string prefix = "customStyles/" + std::to_string(i) + "/";
                GUIStyle s;
                GUIStyle::read(s, list[i], prefix, problems, true);
                if (s.name.empty()) problems.push_back({prefix + "name", "a custom style needs a name"});
                // The check runs before the append, so a style is not compared with itself. A
                // duplicate is still appended, which keeps positions equal to those in the
                // manifest; findStyle then returns the first of the two.
                for (const auto& other : skin->customStyles)
                    if (!s.name.empty() && other.name == s.name)
                        problems.push_back({prefix + "name", "a second custom style named '" + s.name + "'"});
                skin->customStyles.push_back(std::move(s));
            }
        }
    }
    return skin;
}

RM_ASSET_KIND(GUISkin::kAssetKind, &GUISkin::load);

}  // namespace rm
