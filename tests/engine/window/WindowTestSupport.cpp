/*
 * Opens the hidden view that the window tests draw through, loads fixture scenes and builds mouse
 * events. The view is made at the first request and kept until the program ends, while each world
 * is new and belongs to its caller.
 */
#include "WindowTestSupport.h"

#include "engine/content/SceneLoader.h"
#include "engine/device/Device.h"
#include "engine/window/LeakSuppressions.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace rmtest {

rm::GameView* sharedView() {
    static std::unique_ptr<rm::GameView> view;
    // A null view cannot tell a failed attempt from none, so this flag keeps later tests from
    // opening and printing again.
    static bool tried = false;
    if (!tried) {
        tried = true;
        rm::WindowOptions o;
        o.width = kShotWidth;
        o.height = kShotHeight;
        o.offscreen = true;
        std::string error;
        view = rm::GameView::open(o, error);
        if (!view) std::fprintf(stderr, "no offscreen OpenGL: %s\n", error.c_str());
    }
    return view.get();
}

std::unique_ptr<rm::World> loadFixtureWorld(const std::string& scene) {
    auto world = std::make_unique<rm::World>();
    // Set before loading, so the scene's objects find the right screen size from the start.
    world->system<rm::Device>().setScreenSize(kShotWidth, kShotHeight);
    rm::SceneLoadResult r = rm::loadScene(*world, std::string(RM_FIXTURE_DIR) + "/window/" + scene);
    EXPECT_TRUE(r.ok) << r.diagnostics.text();
    return world;
}

SDL_Event mouseButton(bool down, int x, int y, Uint8 button, Uint32 which) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

}  // namespace rmtest

extern "C" const char* __lsan_default_suppressions() { return rm::kWindowLeakSuppressions; }
