#pragma once
// One offscreen window for the window tests of a program (SDL's offscreen driver on llvmpipe, at
// the 640 x 360 of the expected pictures), and worlds set up the way a run sets them up.
#include "engine/core/World.h"
#include "engine/window/GameView.h"

#include <SDL2/SDL.h>

#include <memory>
#include <string>

namespace rmtest {

constexpr int kShotWidth = 640, kShotHeight = 360;

// Null (and the test skips) only when the machine has no OpenGL at all; the reason is printed.
rm::GameView* sharedView();

// A world on a 640 x 360 screen with `scene` (a file under tests/fixtures/window) loaded.
std::unique_ptr<rm::World> loadFixtureWorld(const std::string& scene);

// A mouse button event at window pixels (origin top left).
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0);

}  // namespace rmtest
