#include "GuiTestSupport.h"
#include "engine/gui/AspectRatioFitter.h"
#include "engine/gui/GridLayout.h"
#include "engine/gui/RetainedUi.h"
#include "engine/gui/UIButton.h"
#include "engine/gui/UIRect.h"
#include "engine/content/SceneLoader.h"

#include <gtest/gtest.h>

#include <vector>

using namespace rm;
using rmtest::GuiProbe;

namespace {

class Unlocker : public Component {
    RM_COMPONENT_CLASS(Unlocker)
public:
    std::vector<int> requested;
    int aims = 0;
    void requestUnlockItem(int id) { requested.push_back(id); }
    void Aim() { ++aims; }
    void Named(std::string) {}
};

}  // namespace

RM_DESCRIBE(Unlocker, "Unlocker") {
    c.method<&Unlocker::requestUnlockItem>("requestUnlockItem");
    c.method<&Unlocker::Aim>("Aim");
    c.method<&Unlocker::Named>("Named");
}

namespace {

class RetainedUiTest : public ::testing::Test {
protected:
    // A grid at (100, 100, 330, 220) of 100 x 100 cells with 10 pixels between them: three
    // columns, two rows. Cell i's button asks for weapon i.
    void SetUp() override {
        auto& manager = world.createObject("UnlockManager");
        unlocker = manager.addComponent<Unlocker>();
        grid = &world.createObject("Grid");
        grid->addComponent<UIRect>()->rect = {100, 100, 330, 220};
        auto* layout = grid->addComponent<GridLayout>();
        layout->cellSize = {100, 100};
        layout->spacing = {10, 10};
        for (int i = 0; i < 5; ++i) {
            auto& cell = world.createObject("Cell" + std::to_string(i), grid);
            cell.addComponent<UIRect>();
            auto* b = cell.addComponent<UIButton>();
            b->target = manager.ref();
            b->targetComponent = "Unlocker";
            b->method = "requestUnlockItem";
            b->argument = i;
        }
    }
    // A tap: down in frame `frame`, up two frames later at `up`.
    void tap(std::uint64_t frame, Vec2 down, Vec2 up) {
        input->frames[frame] = [down](Input& in) { in.touchDown(0, down); };
        input->frames[frame + 2] = [up](Input& in) { in.touchUp(0, up); };
    }
    World world;
    std::shared_ptr<rmtest::FrameScript> input = rmtest::script(world);
    Unlocker* unlocker = nullptr;
    SceneObject* grid = nullptr;
};

}  // namespace

TEST_F(RetainedUiTest, GridPlacesCellsRowByRowFromTheTopLeft) {
    grid->child(1)->setActive(false);  // inactive cells take no place
    world.step();
    auto rectOf = [&](int i) { return grid->child(static_cast<std::size_t>(i))->getComponent<UIRect>()->rect; };
    EXPECT_EQ(rectOf(0), (Rect{100, 220, 100, 100}));
    EXPECT_EQ(rectOf(2), (Rect{210, 220, 100, 100}));
    EXPECT_EQ(rectOf(3), (Rect{320, 220, 100, 100}));
    EXPECT_EQ(rectOf(4), (Rect{100, 110, 100, 100}));
}

TEST_F(RetainedUiTest, ClickRunsTheBoundMethodWithItsArgument) {
    tap(1, {260, 270}, {300, 300});   // cell 1, released inside it
    tap(5, {150, 150}, {150, 150});   // cell 3
    tap(9, {370, 270}, {150, 150});   // cell 2, released on cell 3: no click
    tap(13, {95, 150}, {150, 150});   // began outside every cell
    tap(17, {310, 210}, {310, 210});  // the upper-right corner of cell 4: edges count
    world.run(21);
    EXPECT_EQ(unlocker->requested, (std::vector<int>{1, 3, 4}));

    // A button switched to not interactable ignores presses.
    grid->child(0)->getComponent<UIButton>()->interactable = false;
    tap(21, {150, 270}, {150, 270});
    world.run(4);
    EXPECT_EQ(unlocker->requested.size(), 3u);
}

TEST_F(RetainedUiTest, GuiControlsOfTheLastPassGetThePressFirst) {
    // A GUI button over cell 0 (screen 100..200 x 220..320 is GUI y 400..500).
    int guiClicks = 0;
    bool drawGuiButton = true;
    world.createObject("Menu").addComponent<GuiProbe>()->draw = [&](Gui& g) {
        if (drawGuiButton && g.button({100, 400, 50, 100}, "over")) ++guiClicks;
    };
    tap(1, {120, 270}, {120, 270});  // on both: the GUI's
    tap(5, {180, 270}, {180, 270});  // on the cell only
    world.run(9);
    EXPECT_EQ(guiClicks, 1);
    EXPECT_EQ(unlocker->requested, (std::vector<int>{0}));

    // A GUI control that first appears in the frame of the press was not on screen when the
    // finger came down: the retained UI takes the press.
    drawGuiButton = false;
    world.step();
    drawGuiButton = true;
    tap(world.time().frameCount, {120, 270}, {120, 270});
    world.run(4);
    EXPECT_EQ(guiClicks, 1);
    EXPECT_EQ(unlocker->requested, (std::vector<int>{0, 0}));
}

TEST_F(RetainedUiTest, BrokenBindingsAreReportedAndRunNothing) {
    auto* b = grid->child(0)->getComponent<UIButton>();
    struct Case {
        const char* component;
        const char* method;
        bool clearTarget;
        const char* logged;
    };
    const Case cases[] = {
        {"Unlocker", "requestUnlockItem", true, "UIButton on 'Grid/Cell0': the target object of Unlocker.requestUnlockItem is missing"},
        {"GuiProbe", "requestUnlockItem", false, "UIButton on 'Grid/Cell0': 'UnlockManager' has no component GuiProbe"},
        {"Unlocker", "requestUnlock", false, "UIButton on 'Grid/Cell0': Unlocker has no method requestUnlock"},
        {"Unlocker", "Named", false, "UIButton on 'Grid/Cell0': Unlocker.Named takes string, not an int"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        LogCapture logs;
        b->targetComponent = c.component;
        b->method = c.method;
        b->target = c.clearTarget ? ObjectRef() : world.find("UnlockManager")->ref();
        b->click();
        EXPECT_EQ(logs.texts(LogLevel::Error), (std::vector<std::string>{c.logged}));
    }
    EXPECT_TRUE(unlocker->requested.empty());

    // The same faults are caught when a scene is loaded, with the nearest known name.
    std::vector<FieldProblem> problems;
    b->target = world.find("UnlockManager")->ref();
    b->targetComponent = "Unlockr";
    UIButton::staticClass().validate(*b, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "targetComponent");
    EXPECT_NE(problems[0].message.find("did you mean 'Unlocker'"), std::string::npos);
    b->targetComponent = "Unlocker";
    b->method = "Named";
    problems.clear();
    UIButton::staticClass().validate(*b, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field, "method");
}

TEST(UIButtonTest, ABoundButtonLoadsFromASceneAndItsClickReachesTheTarget) {
    World world;
    // The target is a reference: the scene's checks cannot see it wired, so they must not ask.
    const char* scene = R"({"objects": [
        {"name": "UnlockManager", "id": "um", "components": [{"type": "Unlocker"}]},
        {"name": "Buy", "components": [{"type": "UIButton", "target": "um", "targetComponent": "Unlocker",
                                         "method": "requestUnlockItem", "argument": 4}]}
    ]})";
    SceneLoadResult r = loadSceneText(world, scene, "ui-button.json");
    ASSERT_TRUE(r.ok);
    world.find("Buy")->getComponent<UIButton>()->click();
    EXPECT_EQ(world.find("UnlockManager")->getComponent<Unlocker>()->requested, (std::vector<int>{4}));
}

TEST(AspectRatioFitterTest, ShapesTheRectangleByItsMode) {
    const Rect screen{0, 0, 1280, 720};
    struct Case {
        AspectMode mode;
        float ratio;
        Rect own, expected;
    };
    const Case cases[] = {
        {AspectMode::FitInParent, 1280.0f / 720.0f, {5, 5, 10, 10}, {0, 0, 1280, 720}},
        {AspectMode::FitInParent, 4.0f / 3.0f, {5, 5, 10, 10}, {160, 0, 960, 720}},
        {AspectMode::EnvelopeParent, 4.0f / 3.0f, {5, 5, 10, 10}, {0, -120, 1280, 960}},
        {AspectMode::WidthControlsHeight, 2.0f, {100, 100, 200, 50}, {100, 75, 200, 100}},
        {AspectMode::HeightControlsWidth, 2.0f, {100, 100, 200, 50}, {150, 100, 100, 50}},
        {AspectMode::FitInParent, 0.0f, {5, 5, 10, 10}, {5, 5, 10, 10}},  // no picture size yet
        {AspectMode::None, 2.0f, {5, 5, 10, 10}, {5, 5, 10, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AspectRatioFitter::fit(c.own, screen, c.mode, c.ratio), c.expected) << rmEnumName(c.mode) << " " << c.ratio;

    // Applied every frame before the GUI pass, after the game set the ratio.
    World world;
    auto& background = world.createObject("Background");
    background.addComponent<UIRect>();
    auto* fit = background.addComponent<AspectRatioFitter>();
    fit->aspectMode = AspectMode::FitInParent;
    fit->aspectRatio = 4.0f / 3.0f;
    world.step();
    EXPECT_EQ(background.getComponent<UIRect>()->rect, (Rect{160, 0, 960, 720}));
}
