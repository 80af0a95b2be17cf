/*
 * Tests the immediate-mode Gui by giving GuiProbe components a draw callback and running frames.
 * Gui calls that callback once per frame, and the calls made inside it fill a draw list that the
 * next pass replaces. Clicks and drags come from scripted input set per frame number, so the
 * results can be compared frame by frame. Input positions have their origin at the bottom left and
 * GUI rectangles at the top left, so on the 720-pixel-high screen a touch at y lands at GUI y =
 * 720 - y.
 */
#include "GuiTestSupport.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Texture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace rm;
using rmtest::GuiProbe;

namespace {

GUISkin hudSkin() {
    GUISkin s;
    s.name = "hud";
    s.label.fontSize = 12;
    GUIStyle value;
    value.name = "value";
    value.fontSize = 20;
    value.textColor = {1, 1, 0, 1};
    value.alignment = TextAnchor::MiddleRight;
    s.customStyles.push_back(value);
    return s;
}

Texture texture(const char* name, int w, int h) {
    Texture t;
    t.name = name;
    t.width = w;
    t.height = h;
    return t;
}

class GuiTest : public ::testing::Test {
protected:
    // The callback is kept and run on later frames, so locals it captures by reference must live
    // until the last step.
    GuiProbe& probe(std::function<void(Gui&)> draw, const char* name = "HUD") {
        auto* p = world.createObject(name).addComponent<GuiProbe>();
        p->draw = std::move(draw);
        return *p;
    }
    World world;
    // Taken from world, which therefore has to be declared before it.
    Gui& gui = world.system<Gui>();
};

}  // namespace

TEST_F(GuiTest, DrawListHoldsLabelsTexturesAndTheGuiColourOfTheLastPass) {
    GUISkin skin = hudSkin();
    Texture marker = texture("hitMarker", 32, 16);
    float alpha = 0.25f;
    auto& hud = probe([&](Gui& g) {
        g.setSkin(&skin);
        g.label({40, 640, 100, 60}, " SCORE :");
        g.label({100, 640, 160, 60}, "42", g.customStyle(0));
        // Colours what is drawn after it: the two labels above stay white, and the texture gets
        // alpha 0.25.
        g.setColor({1, 1, 1, alpha});
        g.drawTexture({624, 352, 32, 16}, &marker);
        g.drawTexture({0, 0, 10, 10}, nullptr);  // an unset picture draws nothing
    });
    // A later entry starts from the built-in skin and a white GUI colour.
    probe([](Gui& g) { g.label({1, 2, 3, 4}, "plain"); }, "Other");

    world.step();
    const GuiDrawList& list = gui.drawList();
    // Five draw calls but four items, because the null texture adds none.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].kind, GuiItemKind::Label);
    EXPECT_EQ(list[0].text, " SCORE :");
    EXPECT_EQ(list[0].rect, (Rect{40, 640, 100, 60}));
    EXPECT_EQ(list[0].skin, "hud");
    EXPECT_EQ(list[0].style, "label");
    EXPECT_EQ(list[0].fontSize, 12);
    EXPECT_EQ(list[0].color, (Color{1, 1, 1, 1}));
    // The owner is the object's name and the component's class, joined by a colon.
    EXPECT_EQ(list[0].owner, "HUD:GuiProbe");
    EXPECT_EQ(list[1].text, "42");
    EXPECT_EQ(list[1].style, "value");
    EXPECT_EQ(list[1].fontSize, 20);
    EXPECT_EQ(list[1].textColor, (Color{1, 1, 0, 1}));
    EXPECT_EQ(list[1].alignment, TextAnchor::MiddleRight);
    EXPECT_EQ(list[2].kind, GuiItemKind::Texture);
    EXPECT_EQ(list[2].texture, &marker);
    EXPECT_EQ(list[2].rect, (Rect{624, 352, 32, 16}));
    EXPECT_EQ(list[2].color, (Color{1, 1, 1, 0.25f}));
    EXPECT_EQ(list[3].text, "plain");
    EXPECT_EQ(list[3].skin, "builtin");
    EXPECT_EQ(list[3].color, (Color{1, 1, 1, 1}));

    // The dump's form of the same list.
    Json::Value j = gui.drawListJson();
    ASSERT_EQ(j.size(), 4u);
    EXPECT_EQ(j[1]["style"].asString(), "value");
    EXPECT_EQ(j[2]["kind"].asString(), "texture");
    EXPECT_EQ(j[2]["texture"].asString(), "hitMarker");
    EXPECT_FLOAT_EQ(j[2]["color"][3].asFloat(), 0.25f);
    EXPECT_EQ(j[2]["rect"][0].asFloat(), 624.0f);

    // Each pass replaces the list: with the HUD switched off only the other entry draws.
    hud.setEnabled(false);
    world.step();
    ASSERT_EQ(gui.drawList().size(), 1u);
    EXPECT_EQ(gui.drawList()[0].text, "plain");
}

namespace {
enum class Via { Touch, Mouse };
struct PressCase {
    const char* name;
    Via via;
    Vec2 down, up;  // screen pixels, origin bottom left
    // Read for touches only; the mouse branch has no way to cancel.
    bool cancel;
    bool clicks;
};
}  // namespace

TEST_F(GuiTest, ButtonFiresOnceWhenAPressThatBeganOnItIsReleasedOnIt) {
    // GUI rectangle (100, 100, 200, 50) on a 720-pixel-high screen covers screen y 570..620.
    const PressCase cases[] = {
        {"inside, released inside", Via::Touch, {150, 600}, {290, 575}, false, true},
        {"mouse inside, released inside", Via::Mouse, {150, 600}, {150, 600}, false, true},
        {"on the corner edges", Via::Touch, {100, 620}, {300, 570}, false, true},
        {"inside, released outside", Via::Touch, {150, 600}, {150, 500}, false, false},
        {"outside, released inside", Via::Touch, {150, 500}, {150, 600}, false, false},
        {"inside, cancelled inside", Via::Touch, {150, 600}, {150, 600}, true, false},
        {"mouse outside, released inside", Via::Mouse, {350, 600}, {150, 600}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world per case, so that a press left over from one case cannot reach the next.
        World w;
        std::vector<int> clicksByFrame;
        auto* p = w.createObject("Menu").addComponent<GuiProbe>();
        // Adds a 0 or 1 for each GUI pass, so the index in the vector is the frame number.
        p->draw = [&](Gui& g) { clicksByFrame.push_back(g.button({100, 100, 200, 50}, "Go") ? 1 : 0); };
        auto s = rmtest::script(w);
        if (c.via == Via::Touch) {
            s->frames[1] = [&](Input& in) { in.touchDown(0, c.down); };
            // Moves halfway between press and release, so the button also sees a frame with the
            // press held.
            s->frames[2] = [&](Input& in) { in.touchMove(0, (c.down + c.up) * 0.5f); };
            s->frames[3] = [&](Input& in) { in.touchUp(0, c.up, c.cancel); };
        } else {
            s->frames[1] = [&](Input& in) { in.mouseMove(c.down), in.mouseButtonDown(0); };
            s->frames[2] = [&](Input& in) { in.mouseMove((c.down + c.up) * 0.5f); };
            s->frames[3] = [&](Input& in) { in.mouseMove(c.up), in.mouseButtonUp(0); };
        }
        w.run(6);
        // The click belongs to frame 3, where the release happens, and must not appear at the
        // press or be repeated later. Edges count as inside: releasing at (300, 570) is GUI (300,
        // 150), the far corner of the rectangle.
        std::vector<int> expected = {0, 0, 0, c.clicks ? 1 : 0, 0, 0};
        EXPECT_EQ(clicksByFrame, expected);
    }
}

TEST_F(GuiTest, OverlappingButtonsAndASecondFingerNeverFireTwice) {
    std::vector<std::string> clicks;
    probe([&](Gui& g) {
        if (g.button({0, 0, 100, 100}, "first")) clicks.push_back("first");
        if (g.button({50, 50, 100, 100}, "second")) clicks.push_back("second");
    });
    auto s = rmtest::script(world);
    // Finger 0 presses the overlap; finger 1 comes and goes on "second" meanwhile.
    s->frames[1] = [](Input& in) { in.touchDown(0, {75, 645}); };
    // GUI (140, 140) lies on "second" alone, but finger 0 still holds its press, so this finger
    // must not click.
    s->frames[2] = [](Input& in) { in.touchDown(1, {140, 580}); };
    s->frames[3] = [](Input& in) { in.touchUp(1, {140, 580}); };
    s->frames[4] = [](Input& in) { in.touchUp(0, {75, 645}); };
    world.run(6);
    EXPECT_EQ(clicks, (std::vector<std::string>{"first"}));
}

TEST_F(GuiTest, SliderFollowsADragThatBeganOnIt) {
    float volume = 0.5f;
    std::vector<float> seen;
    probe([&](Gui& g) {
        // The caller owns the value: it passes the current one in and stores what comes back.
        volume = g.horizontalSlider({390, 360, 500, 100}, volume, 0.0f, 1.0f);
        seen.push_back(volume);
    });
    auto s = rmtest::script(world);
    // (515 - 390) / 500 = 0.25, and 765 gives 0.75 in the same way. Screen y 300 is GUI y 420,
    // within the bar's 360 to 460.
    s->frames[1] = [](Input& in) { in.touchDown(0, {515, 300}); };  // a quarter across
    s->frames[2] = [](Input& in) { in.touchMove(0, {765, 300}); };  // three quarters
    // The drag stays with the slider after leaving the bar, and the value is held at the upper
    // limit of 1.
    s->frames[3] = [](Input& in) { in.touchMove(0, {2000, 200}); }; // off to the right, off the bar
    s->frames[4] = [](Input& in) { in.touchUp(0, {2000, 200}); };
    // The x would mean 0.25, but GUI y 20 is above the bar, so the value has to stay 1.
    s->frames[6] = [](Input& in) { in.touchDown(0, {515, 700}); };  // a press off the slider
    world.run(8);
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.25f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(gui.drawList()[0].kind == GuiItemKind::Slider && gui.drawList()[0].value == 1.0f);
}

TEST_F(GuiTest, LayoutAreaStacksAColumnOfButtons) {
    std::vector<std::string> levels = {"Fastest", "Fast", "Good"};
    int chosen = -1;
    probe([&](Gui& g) {
        int W = g.screenWidth(), H = g.screenHeight();
        // On the default 1280 by 720 screen the corner is ((1280 - 200) / 2, (720 - 200) / 2) =
        // (540, 260).
        g.beginArea({float((W - 200) / 2), float((H - 200) / 2), 200, 350});
        g.beginVertical();
        for (std::size_t i = 0; i < levels.size(); ++i)
            if (g.layoutButton(levels[i], nullptr, {0, 50})) chosen = static_cast<int>(i);
        g.endVertical();
        g.space(10);
        g.layoutLabel("below the column", nullptr, {0, 30});
        g.label({0, 200, 100, 20}, "in area");  // plain calls take the area's corner as origin
        g.endArea();
    });
    auto s = rmtest::script(world);
    // Written as 720 - 330 to aim at GUI y 330, inside the second button's 310 to 360; hence the
    // chosen index of 1.
    s->frames[1] = [](Input& in) { in.touchDown(0, {600, 720 - 330}); };
    s->frames[2] = [](Input& in) { in.touchUp(0, {600, 720 - 330}); };
    world.run(3);
    const auto& list = gui.drawList();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].rect, (Rect{540, 260, 200, 50}));
    EXPECT_EQ(list[1].rect, (Rect{540, 310, 200, 50}));
    EXPECT_EQ(list[2].rect, (Rect{540, 360, 200, 50}));
    // The column ends at 260 + 3 * 50 = 410, and the space of 10 puts the label at 420. A width of
    // 0 in the layout calls fills the area's 200.
    EXPECT_EQ(list[3].rect, (Rect{540, 420, 200, 30}));
    EXPECT_EQ(list[4].rect, (Rect{540, 460, 100, 20}));
    EXPECT_EQ(chosen, 1);
}

TEST_F(GuiTest, AnAreaLeftOpenIsClosedAndReported) {
    LogCapture logs;
    // The area is deliberately never ended. It must be closed before the next component draws, or
    // that one's label would land at (11, 11).
    probe([](Gui& g) { g.beginArea({10, 10, 100, 100}); }, "Leaky");
    probe([](Gui& g) { g.label({1, 1, 5, 5}, "x"); }, "Next");
    world.step();
    EXPECT_EQ(gui.drawList().back().rect, (Rect{1, 1, 5, 5}));  // not moved by the leaked area
    EXPECT_TRUE(logs.contains("left open by Leaky:GuiProbe"));
}
