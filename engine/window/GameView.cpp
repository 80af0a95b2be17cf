/*
 * Opens the window first, then builds the renderer on its GL functions, turning an exception from
 * that into a null result with `error` set.
 */
#include "engine/window/GameView.h"

#include <stdexcept>

namespace rm {

std::unique_ptr<GameView> GameView::open(const WindowOptions& options, std::string& error) {
    auto v = std::make_unique<GameView>();
    v->window_ = Window::open(options, error);
    if (!v->window_) return nullptr;
    try {
        v->renderer_ = std::make_unique<gl::GlRenderer>(v->window_->gl());
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    return v;
}

}  // namespace rm
