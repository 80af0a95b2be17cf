// Pictures of small scenes at 640 x 360, compared with the expected pictures beside the fixtures
// (tests/fixtures/window/expected). llvmpipe draws the same bits every run, so while the Mesa
// build that made them is the one here (its version is recorded beside them) and the build is a g++
// one, as theirs was, the comparison is
// exact, whether the context is OpenGL or OpenGL ES; under another Mesa it allows small
// differences: no channel off by more than 24 in more than 1 % of the pixels.
// RM_UPDATE_PICTURES=1 writes the pictures anew (look at them before committing them).
#include "WindowTestSupport.h"

#include "engine/core/ClassInfo.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/content/AssetStore.h"
#include "engine/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace rmtest {

// A GUI entry that runs the test's drawing.
class HudProbe : public rm::Component {
    RM_COMPONENT_CLASS(HudProbe)
public:
    std::function<void(rm::Gui&)> draw;
    void onGUI() override {
        if (draw) draw(world().system<rm::Gui>());
    }
};
RM_DESCRIBE(HudProbe, "HudProbe") {}

namespace {

const std::string kExpected = std::string(RM_FIXTURE_DIR) + "/window/expected/";

// "Mesa 22.3.6" out of a GL version string, core or ES alike.
std::string mesaOf(const std::string& glVersion) {
    auto at = glVersion.find("Mesa ");
    return at == std::string::npos ? glVersion : glVersion.substr(at);
}

std::string recordedMesa() {
    std::ifstream f(kExpected + "MESA_VERSION");
    std::string line;
    std::getline(f, line);
    return mesaOf(line);
}

void expectPicture(rm::GameView& view, rm::World& world, const std::string& name) {
    view.draw(world);
    rm::Image got = view.window().readPixels();
    ASSERT_EQ(got.width, kShotWidth);
    ASSERT_EQ(got.height, kShotHeight);
    std::string expectedFile = kExpected + name + ".png";
    const char* update = std::getenv("RM_UPDATE_PICTURES");
    if (update && *update == '1') {
        ASSERT_TRUE(rm::writePngFile(expectedFile, got));
        std::ofstream(kExpected + "MESA_VERSION") << view.window().glVersion() << "\n" << view.window().glRenderer() << "\n";
        return;
    }
    std::string why;
    auto want = rm::readPngFile(expectedFile, why);
    ASSERT_TRUE(want) << "no expected picture " << expectedFile << ": " << why;
    ASSERT_EQ(want->width, got.width);
    ASSERT_EQ(want->height, got.height);
    // The pictures come from the g++ build: another compiler rounds the scene's own arithmetic (the
    // smoke's particles, the matrices) a little differently, so it gets the tolerance mode too.
#if defined(__clang__)
    constexpr bool madeByThisCompiler = false;
#else
    constexpr bool madeByThisCompiler = true;
#endif
    bool exact = madeByThisCompiler && recordedMesa() == mesaOf(view.window().glVersion());
    std::size_t off = 0, pixels = static_cast<std::size_t>(got.width) * static_cast<std::size_t>(got.height);
    int worst = 0;
    for (std::size_t p = 0; p < pixels; ++p) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(got.rgba[p * 4 + k]) - int(want->rgba[p * 4 + k])));
        worst = std::max(worst, d);
        if (exact ? d > 0 : d > 24) ++off;
    }
    std::string actualFile = ::testing::TempDir() + name + "-actual.png";
    rm::writePngFile(actualFile, got);
    if (exact) EXPECT_EQ(off, 0u) << name << ": " << off << " pixels differ (worst by " << worst << "); this run's picture: " << actualFile;
    else EXPECT_LE(off, pixels / 100) << name << " under " << view.window().glVersion() << " (pictures made with " << recordedMesa()
                                      << "): " << off << " pixels differ by more than 24; this run's picture: " << actualFile;
}

#define RM_NEED_VIEW(v)                                  \
    rm::GameView* v = sharedView();                      \
    if (!v) GTEST_SKIP() << "no offscreen OpenGL here"

}  // namespace

TEST(Screenshot, LitPrimitivesModelTextAndSmoke) {
    RM_NEED_VIEW(view);
    auto world = loadFixtureWorld("lit-primitives.json");
    // A few frames, drawn every frame as a window does, so the smoke has risen.
    for (int i = 0; i < 30; ++i) {
        world->step();
        view->draw(*world);
    }
    expectPicture(*view, *world, "lit-primitives");
    EXPECT_EQ(view->renderer().lastFrame().lights, 3);  // the switched-off lamp does not light
}

TEST(Screenshot, WeaponCameraDrawsOverTheWorldAfterADepthClearAndTheMinimapInItsRectangle) {
    RM_NEED_VIEW(view);
    auto world = loadFixtureWorld("weapon-view.json");
    world->step();
    expectPicture(*view, *world, "weapon-view");
    EXPECT_EQ(view->renderer().lastFrame().cameras, 3);
}

TEST(Screenshot, HudButtonsRussianTextRetainedUiAndTheGuiPass) {
    RM_NEED_VIEW(view);
    auto world = loadFixtureWorld("hud.json");
    auto* assets = world->findSystem<rm::AssetStore>();
    const rm::GUISkin* skin = assets->find<rm::GUISkin>("hudSkin");
    const rm::Texture* aim = assets->find<rm::Texture>("aimIdle");
    auto* probe = world->createObject("Probe").addComponent<HudProbe>();
    probe->draw = [&](rm::Gui& gui) {
        gui.setSkin(skin);
        gui.label({20, 290, 100, 30}, " SCORE :");
        gui.label({110, 288, 100, 30}, "120", gui.customStyle(0));
        gui.label({20, 320, 200, 30}, "Здоровье: 75");
        gui.box({220, 175, 200, 36}, "Пауза");
        gui.button({240, 225, 160, 36}, "Новая игра");
        gui.horizontalSlider({20, 20, 200, 20}, 0.3f, 0, 1);
        gui.setColor({1, 1, 1, 0.6f});
        gui.drawTexture({250, 40, 64, 64}, aim);
    };
    world->step();
    expectPicture(*view, *world, "hud");
}

TEST(Shaders, AnOpenGlEs3ContextDrawsTheSamePicture) {
    if (!sharedView()) GTEST_SKIP() << "no offscreen OpenGL here";
    rm::WindowOptions o;
    o.width = kShotWidth;
    o.height = kShotHeight;
    o.offscreen = true;
    o.es = true;
    std::string error;
    auto es = rm::GameView::open(o, error);
    ASSERT_TRUE(es) << error;
    EXPECT_NE(es->window().glVersion().find("OpenGL ES"), std::string::npos) << es->window().glVersion();
    auto world = loadFixtureWorld("weapon-view.json");
    world->step();
    expectPicture(*es, *world, "weapon-view");  // llvmpipe draws ES and core alike, bit for bit
}

}  // namespace rmtest
