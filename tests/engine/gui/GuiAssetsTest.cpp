/*
 * Checks how GUI assets are read from JSON manifest entries. Each entry is parsed from text and
 * given to GUISkin::load or to the reader registered for its kind, which returns the asset and
 * adds any faults to a list of problems. Good entries must leave that list empty; bad ones must
 * add one problem with the right field and message.
 */
#include "engine/gui/GUISkin.h"
#include "engine/gui/Texture.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <sstream>

using namespace rm;

namespace {
Json::Value parse(const char* text) {
    Json::Value v;
    std::istringstream in(text);
    in >> v;
    return v;
}
// Puts the problems into the failure message, one per line.
std::string joined(const std::vector<AssetProblem>& ps) {
    std::string out;
    for (const auto& p : ps) out += p.field + ": " + p.message + "\n";
    return out;
}
}  // namespace

TEST(GuiAssetsTest, KindsAreRegisteredForManifests) {
    for (const char* kind : {"Texture", "GUISkin", "GUIStyle"}) EXPECT_NE(AssetKinds::find(kind), nullptr) << kind;
}

TEST(GuiAssetsTest, SkinReadsItsLabelStyleAndCustomStylesByName) {
    std::vector<AssetProblem> problems;
    auto asset = GUISkin::load("hud", parse(R"({"type": "GUISkin",
        "label": {"fontSize": 16, "textColor": [1, 1, 1, 0.5]},
        "customStyles": [{"name": "value", "fontSize": 22, "alignment": "MiddleRight", "fontStyle": "Bold"},
                         {"name": "hint", "wordWrap": true}]})"),
                                 problems);
    ASSERT_TRUE(problems.empty()) << joined(problems);
    // The reference form of the cast throws if the loader returned another type of asset.
    auto& skin = dynamic_cast<GUISkin&>(*asset);
    EXPECT_EQ(skin.label.fontSize, 16);
    EXPECT_EQ(skin.label.textColor, (Color{1, 1, 1, 0.5f}));
    ASSERT_EQ(skin.customStyles.size(), 2u);
    EXPECT_EQ(skin.customStyle(0)->fontSize, 22);
    EXPECT_EQ(skin.customStyle(0)->alignment, TextAnchor::MiddleRight);
    EXPECT_EQ(skin.customStyle(0)->fontStyle, FontStyle::Bold);
    EXPECT_EQ(skin.findStyle("hint"), skin.customStyle(1));
    // The built-in label style is found by name just like a custom one.
    EXPECT_EQ(skin.findStyle("label"), &skin.label);
    // Two custom styles mean indexes 0 and 1; past the end the result is null.
    EXPECT_EQ(skin.customStyle(2), nullptr);
    EXPECT_EQ(skin.findStyle("missing"), nullptr);
}

TEST(GuiAssetsTest, BadEntriesNameTheKeyAndWhatWasExpected) {
    struct Case {
        const char* kind;
        const char* entry;
        // A path into the entry: "customStyles/1/name" is the name of the second custom style.
        const char* field;
        const char* fragment;
    };
    const Case cases[] = {
        {"Texture", R"({"type": "Texture", "width": 64})", "height", "size in pixels"},
        {"Texture", R"({"type": "Texture", "width": 0, "height": 8})", "width", "at least 1"},
        {"Texture", R"({"type": "Texture", "width": 8, "height": 8, "flie": "a.png"})", "flie", "did you mean 'file'"},
        {"GUISkin", R"({"type": "GUISkin", "label": {"fontsize": 3}})", "label/fontsize", "did you mean 'fontSize'"},
        {"GUISkin", R"({"type": "GUISkin", "customStyles": [{"name": "v", "textColor": [2, 0, 0]}]})", "customStyles/0/textColor",
         "parts from 0 to 1"},
        {"GUISkin", R"({"type": "GUISkin", "customStyles": [{"fontSize": 3}]})", "customStyles/0/name", "needs a name"},
        {"GUISkin", R"({"type": "GUISkin", "customStyles": [{"name": "v"}, {"name": "v"}]})", "customStyles/1/name", "second custom style"},
        {"GUIStyle", R"({"type": "GUIStyle", "alignment": "middle"})", "alignment", "expected one of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        std::vector<AssetProblem> problems;
        (*AssetKinds::find(c.kind))("x", parse(c.entry), problems);
        // Exactly one problem, so a single mistake must not be reported twice.
        ASSERT_EQ(problems.size(), 1u) << joined(problems);
        EXPECT_EQ(problems[0].field, c.field);
        EXPECT_NE(problems[0].message.find(c.fragment), std::string::npos) << problems[0].message;
    }
}
