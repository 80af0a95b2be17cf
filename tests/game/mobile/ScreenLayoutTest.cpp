// Screen layout: percent placement and the width clamp, the orientation watch and the delayed
// re-layout, the minimap square, the equal grid cells and the anchoring records.
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/GridLayout.h"
#include "engine/gui/Gui.h"
#include "engine/gui/ScreenTexture.h"
#include "engine/gui/Texture.h"
#include "engine/gui/UIRect.h"
#include "engine/render/Camera.h"
#include "game/mobile/DynamicGrid.h"
#include "game/mobile/Location.h"
#include "game/mobile/MinimapAdjustSize.h"
#include "game/mobile/OrientationChange.h"
#include "game/mobile/ScaleToScreenSize.h"
#include "game/mobile/SwitchGUI.h"
#include "game/mobile/TextureAnchor.h"
#include "game/mobile/TimerGUI.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

// Each test builds its own world around one shared picture. The device reference is taken from the
// world, so the world has to be declared ahead of it.
struct Layout {
    World world;
    Device& device = world.system<Device>();
    Texture picture;

    Layout(int w, int h, int textureW = 256, int textureH = 128) {
        device.setScreenSize(w, h);
        picture.name = "picture";
        picture.width = textureW;
        picture.height = textureH;
    }
    // Makes an object whose ScreenTexture holds the rectangle as drawn by hand, with the percent
    // settings beside it. Nothing is laid out here: the rectangle changes only once the world
    // steps, so a test can still alter the parts first.
    ScaleToScreenSize& scaler(Rect drawn, int x, int y, float minW, float maxW, const std::string& name = "Button") {
        auto& o = world.createObject(name);
        auto* screen = o.addComponent<ScreenTexture>();
        screen->texture = &picture;
        screen->pixelInset = drawn;
        auto* s = o.addComponent<ScaleToScreenSize>();
        s->xPosPercent = x;
        s->yPosPercent = y;
        s->minWidthPercent = minW;
        s->maxWidthPercent = maxW;
        return *s;
    }
    static Rect rectOf(const Component& c) { return c.getComponent<ScreenTexture>()->pixelInset; }
};

// The limits are tested against the drawn width as a share of the screen width, not against the
// picture's width. In the second case the drawn 150 is 15 % and passes, so the result is the
// picture's 256, although that is 25.6 % of the screen and above the limit of 20. Outside the
// limits the width becomes the limit itself and the height follows at 2 to 1.
TEST(ScaleToScreenSize, PlacesByPercentAndKeepsTheWidthWithinItsLimits) {
    struct Case {
        const char* what;
        int screenW, screenH;
        Rect drawn;
        int x, y;
        float minW, maxW;
        Rect expected;
    } cases[] = {
        {"drawn 300 wide on 1000: 30 % > 20 %, cut to 200 by 100", 1000, 600, {0, 0, 300, 150}, 0, 0, 10, 20, {0, 0, 200, 100}},
        {"drawn 150 wide on 1000: 15 % within, the picture's own 256 by 128", 1000, 600, {0, 0, 150, 75}, 0, 0, 10, 20, {0, 0, 256, 128}},
        {"drawn 50 wide on 1000: 5 % < 10 %, raised to 100 by 50", 1000, 600, {0, 0, 50, 25}, 0, 0, 10, 20, {0, 0, 100, 50}},
        {"5 % and 10 % of 1280 by 720: the corner at (64, 72)", 1280, 720, {0, 0, 128, 64}, 5, 10, 5, 30, {64, 72, 256, 128}},
        {"the products are whole, the divisions by 100 are not", 1281, 721, {0, 0, 128, 64}, 33, 7, 5, 30, {422.73f, 50.47f, 256, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout l(c.screenW, c.screenH);
        auto& s = l.scaler(c.drawn, c.x, c.y, c.minW, c.maxW);
        l.world.step();
        Rect r = Layout::rectOf(s);
        // The last case gives 33 * 1281 = 42273 and 7 * 721 = 5047, then 422.73 and 50.47 after
        // the division, so the corner needs a tolerance while the sizes can be compared as floats.
        EXPECT_NEAR(r.x, c.expected.x, 1e-3);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3);
        EXPECT_FLOAT_EQ(r.width, c.expected.width);
        EXPECT_FLOAT_EQ(r.height, c.expected.height);
        EXPECT_EQ(s.screenWidth, c.screenW);
        EXPECT_EQ(s.screenHeight, c.screenH);
    }
}

// One zero side is enough to skip the placement, since no proportion can be taken from it. The
// rectangle then keeps its position as well as its size.
TEST(ScaleToScreenSize, APictureWithoutASizeIsLeftWhereItIs) {
    for (auto [w, h] : {std::pair{0, 128}, std::pair{256, 0}, std::pair{0, 0}}) {
        Layout l(1280, 720, w, h);
        auto& s = l.scaler({10, 20, 30, 40}, 50, 50, 10, 20);
        l.world.step();
        EXPECT_EQ(Layout::rectOf(s), (Rect{10, 20, 30, 40}));
        // The screen size is recorded even when the placement is skipped.
        EXPECT_EQ(s.screenWidth, 1280);
    }
    Layout unset(1280, 720);
    auto& s = unset.scaler({10, 20, 30, 40}, 50, 50, 10, 20);
    // The texture is taken away before the first step, so the layout meets a missing picture from
    // the start.
    s.getComponent<ScreenTexture>()->texture = nullptr;
    unset.world.step();
    EXPECT_EQ(Layout::rectOf(s), (Rect{10, 20, 30, 40}));
}

// Two waits follow each other: the watch notices the turn within half a second, and the layout
// runs 1.5 s after that report. The test measures the second wait from the report's own time,
// because the first one varies with the moment of the turn.
TEST(ScaleToScreenSize, LaysOutAgainOneAndAHalfSecondsAfterATurnToPortrait) {
    Layout l(1280, 720);
    l.device.setOrientation(DeviceOrientation::LandscapeLeft);
    l.world.createObject("Orientation").addComponent<OrientationChange>();
    auto& s = l.scaler({0, 0, 256, 128}, 50, 50, 10, 30);
    std::vector<std::pair<double, DeviceOrientation>> reports;
    std::vector<Vec2> sizes;
    // A subscription is tied to a component, so the lambdas need one as their owner.
    auto& watcher = *l.world.createObject("Watcher").addComponent<Camera>();  // any component will do
    OrientationChange::of(l.world).OnOrientationChange.subscribe(
        watcher, [&](DeviceOrientation o) { reports.emplace_back(l.world.time().time, o); });
    OrientationChange::of(l.world).OnResolutionChange.subscribe(watcher, [&](Vec2 v) { sizes.push_back(v); });
    l.world.runSeconds(1.0);
    // 256 of 1280 is 20 %, inside 10 to 30, so the picture keeps its own size with its corner at
    // half of each side.
    EXPECT_EQ(Layout::rectOf(s), (Rect{640, 360, 256, 128}));

    // The phone turns at 1 s: the screen and the orientation change together.
    l.device.setScreenSize(720, 1280);
    l.device.setOrientation(DeviceOrientation::Portrait);
    const double turned = l.world.time().time;
    // Slightly more than the half second the watch may take, and far less than the 1.5 s delay, so
    // the report has arrived but the layout has not moved.
    l.world.runSeconds(0.55);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].second, DeviceOrientation::Portrait);
    EXPECT_LE(reports[0].first - turned, 0.5 + 1e-6);
    EXPECT_EQ(sizes, (std::vector<Vec2>{{720, 1280}}));
    EXPECT_EQ(Layout::rectOf(s), (Rect{640, 360, 256, 128}));  // not yet

    const double reported = reports[0].first;
    while (l.world.time().time < reported + 1.4) l.world.step();
    // At 1.4 s after the report the corner is still at half of the old 1280. Together with the
    // check past 1.6 s this pins the delay from both sides.
    EXPECT_EQ(Layout::rectOf(s).x, 640);
    while (l.world.time().time < reported + 1.6) l.world.step();
    // 256 of 720 is 35.6 %, above 30 %: 216 wide, placed at half of the portrait screen.
    EXPECT_EQ(Layout::rectOf(s), (Rect{360, 640, 216, 108}));
}

// The watch compares with the last upright or sideways orientation it saw. If a flat report
// replaced that value, laying the phone on a table and picking it up again would count as a turn.
TEST(OrientationChange, AFlatDeviceIsNoTurnAndTheLastRealOrientationStays) {
    Layout l(1280, 720);
    l.device.setOrientation(DeviceOrientation::Portrait);
    l.world.createObject("Orientation").addComponent<OrientationChange>();
    int reports = 0;
    auto& watcher = *l.world.createObject("Watcher").addComponent<Camera>();
    OrientationChange::of(l.world).OnOrientationChange.subscribe(watcher, [&](DeviceOrientation) { ++reports; });
    // Gives the watch time to start with Portrait before the flat values arrive.
    l.world.runSeconds(0.2);
    for (auto flat : {DeviceOrientation::FaceUp, DeviceOrientation::FaceDown, DeviceOrientation::Unknown}) {
        l.device.setOrientation(flat);
        // Each flat value lasts a full second, longer than the half second the watch may need to
        // notice a change.
        l.world.runSeconds(1.0);
    }
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(OrientationChange::of(l.world).orientation, DeviceOrientation::Portrait);
    l.device.setOrientation(DeviceOrientation::LandscapeRight);
    // LandscapeRight differs from the kept Portrait, so this one change is reported, and exactly
    // once.
    l.world.runSeconds(0.6);
    EXPECT_EQ(reports, 1);
}

// The scalers subscribe themselves, which is why two subscribers are counted after the first step
// without any call from the test.
TEST(OrientationChange, ADestroyedSubscriberIsDroppedAndNeverCalled) {
    Layout l(1280, 720);
    l.device.setOrientation(DeviceOrientation::Portrait);
    l.world.createObject("Orientation").addComponent<OrientationChange>();
    auto& gone = l.scaler({0, 0, 256, 128}, 50, 50, 10, 30, "Gone");
    auto& kept = l.scaler({0, 0, 256, 128}, 10, 10, 10, 30, "Kept");
    l.world.step();
    EXPECT_EQ(OrientationChange::of(l.world).OnOrientationChange.size(), 2u);
    l.world.destroy(gone.object());
    l.world.step();
    // The report would reach the destroyed one here (the sanitiser build sees any such call).
    l.device.setOrientation(DeviceOrientation::LandscapeLeft);
    l.device.setScreenSize(720, 1280);
    // Covers both waits at their longest: 0.5 s for the watch and 1.5 s for the delayed layout.
    l.world.runSeconds(2.2);
    EXPECT_EQ(OrientationChange::of(l.world).OnOrientationChange.size(), 1u);
    // 10 % of the new width of 720. On the old 1280 it was 128, so the remaining subscriber did
    // receive the report.
    EXPECT_EQ(Layout::rectOf(kept).x, 72);
}

// The alive flag belongs to the state reached through the world, not to one object. It can
// therefore still be read after the object is gone, and a new OrientationChange does not raise it
// again.
TEST(OrientationChange, OnceAnOrientationObjectIsDestroyedTheRunReportsNothingMore) {
    Layout l(1280, 720);
    l.device.setOrientation(DeviceOrientation::Portrait);
    auto& first = l.world.createObject("Orientation");
    first.addComponent<OrientationChange>();
    l.world.step();
    l.world.destroy(first);
    l.world.step();
    EXPECT_FALSE(OrientationChange::of(l.world).isAlive);
    // The next scene brings its own watcher; the class-wide flag stays down for the run.
    l.world.createObject("Orientation").addComponent<OrientationChange>();
    int reports = 0;
    auto& watcher = *l.world.createObject("Watcher").addComponent<Camera>();
    OrientationChange::of(l.world).OnOrientationChange.subscribe(watcher, [&](DeviceOrientation) { ++reports; });
    OrientationChange::of(l.world).OnResolutionChange.subscribe(watcher, [&](Vec2) { ++reports; });
    l.world.step();
    l.device.setOrientation(DeviceOrientation::LandscapeLeft);
    l.device.setScreenSize(720, 1280);
    // Long enough for several looks at the device, so the silence comes from the flag and not from
    // a report still on its way.
    l.world.runSeconds(2);
    EXPECT_EQ(reports, 0);
}

// The same square is described twice: the camera rectangle counts y from the bottom of the screen,
// the drawn pictures count it from the top.
TEST(MinimapAdjustSize, TheDefaultSquareOnA1280By720Screen) {
    World w;
    w.system<Device>().setScreenSize(1280, 720);
    auto& cam = *w.createObject("MinimapCamera").addComponent<Camera>();
    auto& hud = *w.createObject("Hud").addComponent<MinimapAdjustSize>();
    Texture border, effect;
    border.name = "border";
    effect.name = "effect";
    hud.borderTexture = &border;
    hud.effectTexture = &effect;
    hud.minimapCamera = &cam;
    w.step();
    EXPECT_EQ(hud.adjustSize, 128);
    Rect vp = cam.pixelRect();
    EXPECT_NEAR(vp.x, 10, 1e-3);
    // 720 - 10 - 256 = 454, which leaves the same gap of 10 above the square as the drawn border
    // has.
    EXPECT_NEAR(vp.y, 454, 1e-3);
    EXPECT_NEAR(vp.width, 256, 1e-3);
    EXPECT_NEAR(vp.height, 256, 1e-3);
    const auto& list = w.system<Gui>().drawList();
    ASSERT_EQ(list.size(), 2u);
    // The effect comes ahead of the border in the list.
    EXPECT_EQ(list[0].texture, &effect);
    EXPECT_EQ(list[1].texture, &border);
    EXPECT_EQ(list[1].rect, (Rect{10, 10, 256, 256}));
    EXPECT_EQ(cam.renderRequests(), 1);

    // No frame, nothing drawn; no camera, nothing sized.
    hud.borderTexture = nullptr;
    w.step();
    EXPECT_TRUE(w.system<Gui>().drawList().empty());
    hud.minimapCamera = nullptr;
    // A larger screen would call for a new size, but without a camera the earlier 128 stays.
    w.system<Device>().setScreenSize(1920, 1080);
    w.step();
    EXPECT_EQ(hud.adjustSize, 128);
}

// The cell size is written to the GridLayout on the same object. Fractions are kept: 1000 / 3 is
// about 333.33 and 450 / 4 is 112.5.
TEST(DynamicGrid, DividesItsRectangleIntoEqualCells) {
    World w;
    auto& o = w.createObject("Grid");
    o.addComponent<UIRect>()->rect = {0, 0, 1000, 450};
    auto* grid = o.addComponent<GridLayout>();
    auto* dyn = o.addComponent<DynamicGrid>();
    dyn->columns = 3;
    dyn->rows = 4;
    w.step();
    EXPECT_FLOAT_EQ(grid->cellSize.x, 1000.0f / 3.0f);
    EXPECT_FLOAT_EQ(grid->cellSize.y, 112.5f);
}

// The scene text gives columns but leaves rows out, and the default for rows is refused like a
// written zero. Stopping at load keeps a zero divisor from reaching the cell division.
TEST(DynamicGrid, ZeroColumnsOrRowsAreRefusedWhenTheSceneLoads) {
    World w;
    LogCapture quiet;
    SceneLoadResult r = loadSceneText(w, R"({"objects": [{"name": "Grid", "components": [
        {"type": "UIRect"}, {"type": "GridLayout"}, {"type": "DynamicGrid", "columns": 3}]}]})",
                                      "grid.json");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.diagnostics.text().find("rows"), std::string::npos) << r.diagnostics.text();
    EXPECT_NE(r.diagnostics.text().find("must be above 0"), std::string::npos);
    // The valid field must not be named, so that the message points only at the one to correct.
    EXPECT_EQ(r.diagnostics.text().find("columns"), std::string::npos) << r.diagnostics.text();
}

// Location and TextureAnchor give a point of the screen, while TextureGUI moves its own offset
// back by the picture's size. Halves are whole numbers: 1281 / 2 is 640 and 721 / 2 is 360. For
// the picture 65 / 2 is 32 and 33 / 2 is 16, so the centred offset is (100 - 32, 100 - 16) = (68,
// 84).
TEST(ScreenRecords, AnchorsOnTheScreenAndOnThePicture) {
    struct Case {
        Point point;
        Vec2 screen;   // Location on 1281 by 721
        Vec2 shifted;  // TextureGUI at (100, 100) with a 65 by 33 picture
    } cases[] = {
        {Point::TopLeft, {0, 0}, {100, 100}},
        {Point::TopRight, {1281, 0}, {35, 100}},
        {Point::BottomLeft, {0, 721}, {100, 67}},
        {Point::BottomRight, {1281, 721}, {35, 67}},
        {Point::Center, {640, 360}, {68, 84}},
    };
    Texture t;
    t.width = 65;
    t.height = 33;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.point));
        // Starts with an offset other than zero, so the TopLeft case shows that the old value is
        // replaced and not added to.
        Location loc{c.point, {5, 5}};
        loc.updateLocation(1281, 721);
        EXPECT_EQ(loc.offset, c.screen);
        TextureAnchor a{c.point, {}};
        a.update(1281, 721);
        EXPECT_EQ(a.offset, c.screen);
        TextureGUI g{&t, {100, 100}, {}, c.point};
        g.setAnchor();
        // The offset as given is kept apart from the shifted one.
        EXPECT_EQ(g.originalOffset, (Vec2{100, 100}));
        EXPECT_EQ(g.offset, c.shifted);
    }
    // Without a picture there is no size to subtract, so even a centred anchor leaves the offset
    // alone.
    TextureGUI none{nullptr, {100, 100}, {}, Point::Center};
    none.setAnchor();
    EXPECT_EQ(none.offset, (Vec2{100, 100}));
    TimerGUI timer;
    EXPECT_EQ(timer.timerPerct, 1);
    EXPECT_EQ(timer.desiredWidth, 403);
    // The value is stored as given, as a fraction where the initial 1 is the whole.
    timer.setTime(0.25f);
    EXPECT_EQ(timer.timerPerct, 0.25f);
}

// The index and the shown picture are separate: the index can stand outside the list, and the
// picture then stays as it was. Stepping up or down stops at the ends, and only nextTexture goes
// from the last entry to the first.
TEST(ScreenRecords, ASwitchPictureStepsWithinItsListAndWrapsOnlyOnNext) {
    Texture a, b, c;
    SwitchGUI s;
    s.nextTexture();  // an empty list: nothing happens
    s.up();
    s.down();
    s.changeTexture(0);
    s.start();
    EXPECT_EQ(s.texture, nullptr);
    EXPECT_EQ(s.currentTexture, 0);

    s.switchableTextures = {&a, &b, &c};
    s.currentTexture = 1;
    // Shows the entry at the index set beforehand, not the first one.
    s.start();
    EXPECT_EQ(s.texture, &b);
    s.up();
    EXPECT_EQ(s.texture, &c);
    s.up();  // already last
    EXPECT_EQ(s.currentTexture, 2);
    s.nextTexture();
    EXPECT_EQ(s.texture, &a);
    EXPECT_EQ(s.currentTexture, 0);
    s.down();  // already first
    EXPECT_EQ(s.currentTexture, 0);
    // 3 is one past the last index and -1 is one before the first. Both requests are ignored.
    s.changeTexture(3);
    s.changeTexture(-1);
    EXPECT_EQ(s.texture, &a);
    s.changeTexture(2);
    EXPECT_EQ(s.texture, &c);
    s.down();
    EXPECT_EQ(s.texture, &b);

    // An index set below the list: each step counts on from it and shows an entry only once inside.
    s.currentTexture = -2;
    s.up();
    EXPECT_EQ(s.currentTexture, -1);
    // -1 is still outside the list, so the entry shown earlier remains.
    EXPECT_EQ(s.texture, &b);
    s.nextTexture();
    EXPECT_EQ(s.texture, &a);
    s.currentTexture = -3;
    // Goes from -3 to -2 without wrapping, so the picture is unchanged.
    s.nextTexture();
    EXPECT_EQ(s.texture, &a);
    // The index is still -2 here, and start leaves the picture alone too.
    s.start();
    EXPECT_EQ(s.texture, &a);
}

}  // namespace
