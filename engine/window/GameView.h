#pragma once
// A window with the renderer on its context: what `play` shows and what screenshots are taken
// from. The renderer goes before the window, as its GL objects live in the window's context.
#include "engine/render/gl/GlRenderer.h"
#include "engine/window/Window.h"

#include <memory>
#include <string>

namespace rm {

class World;

class GameView {
public:
    // Null with `error` set when the window, the context or the shaders cannot be had.
    static std::unique_ptr<GameView> open(const WindowOptions& options, std::string& error);

    Window& window() { return *window_; }
    gl::GlRenderer& renderer() { return *renderer_; }
    // Draws the world into the whole drawable (no swap).
    void draw(World& world) {
        window_->makeCurrent();
        renderer_->render(world, window_->drawableWidth(), window_->drawableHeight());
    }

private:
    std::unique_ptr<Window> window_;
    std::unique_ptr<gl::GlRenderer> renderer_;
};

}  // namespace rm
