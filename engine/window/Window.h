#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (or OpenGL ES 3.0 when asked, as a
// phone has), the GL functions loaded through it, swapping and reading the picture back.
//
// Headless pictures use SDL's "offscreen" driver (EGL, no display at all); `offscreen` picks it
// unless SDL_VIDEODRIVER names another. Pictures are pinned to Mesa's llvmpipe rasteriser
// (GALLIUM_DRIVER, unless set) because its output is the same bit for bit from run to run.
#include "engine/gui/ImageFile.h"
#include "engine/render/gl/GlApi.h"

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace rm {

struct WindowOptions {
    std::string title = "Ravenmoor";
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool offscreen = false;  // no display: SDL's offscreen driver and llvmpipe
    bool es = false;         // an OpenGL ES 3.0 context instead of OpenGL 3.3 core
    bool vsync = false;
    bool hidden = false;     // shown later with show() (a game shows its window once its scene runs)
};

class Window {
public:
    // Null with `error` set when SDL, the window or the context cannot be had.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const gl::Api& gl() const { return gl_; }
    SDL_Window* sdl() const { return window_; }
    // Window size in its own coordinates (what mouse events use) and the drawable in pixels.
    int width() const;
    int height() const;
    int drawableWidth() const;
    int drawableHeight() const;
    std::string glVersion() const;  // "4.5 (Core Profile) Mesa 22.3.6"
    std::string glRenderer() const;  // "llvmpipe (LLVM 15.0.6, 256 bits)"
    void swap();
    void show();
    // Makes this window's context the current one (another window may have taken it).
    void makeCurrent();

    // The drawable, rows top first (GL reads them bottom up); opaque, as the window has no alpha.
    Image readPixels() const;

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    gl::Api gl_;
};

}  // namespace rm
