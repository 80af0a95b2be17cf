#include "engine/window/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

namespace rm {

namespace {
void* procAddress(const char* name) { return SDL_GL_GetProcAddress(name); }
}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
    if (o.offscreen) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!driver || !*driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    }
    // Real touches still reach us as touches; the mouse is made a finger by the input layer, so
    // SDL's own mouse-to-touch copies would count twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL's video: ") + SDL_GetError();
        return nullptr;
    }
    static const bool glHeld = SDL_GL_LoadLibrary(nullptr) == 0;  // one hold for the whole process
    (void)glHeld;
    std::unique_ptr<Window> w(new Window());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, o.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, o.es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!o.offscreen) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("cannot create an OpenGL ") + (o.es ? "ES 3.0" : "3.3 core") + " context: " + SDL_GetError();
        return nullptr;
    }
    const char* missing = nullptr;
    if (!w->gl_.load(&procAddress, &missing)) {
        error = std::string("the OpenGL context lacks ") + (missing ? missing : "a function");
        return nullptr;
    }
    w->gl_.es = o.es;
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    return w;
}

// SDL's video and its GL library stay loaded until the process ends: unloading them unloads the
// GL driver, and a driver unloaded takes the names of its own never-freed allocations with it,
// which leaves the leak checker of a sanitizer build unable to tell them from ours
// (LeakSuppressions.h).
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w;
}
int Window::height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return h;
}
int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}
int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

std::string Window::glVersion() const {
    const GLubyte* s = gl_.GetString(GL_VERSION);
    return s ? reinterpret_cast<const char*>(s) : "";
}
std::string Window::glRenderer() const {
    const GLubyte* s = gl_.GetString(GL_RENDERER);
    return s ? reinterpret_cast<const char*>(s) : "";
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::show() { SDL_ShowWindow(window_); }

void Window::makeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

Image Window::readPixels() const {
    Image img;
    img.width = drawableWidth();
    img.height = drawableHeight();
    std::size_t stride = static_cast<std::size_t>(img.width) * 4;
    std::vector<unsigned char> rows(stride * static_cast<std::size_t>(img.height));
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.ReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    img.rgba.resize(rows.size());
    for (int y = 0; y < img.height; ++y)
        std::memcpy(&img.rgba[static_cast<std::size_t>(y) * stride], &rows[static_cast<std::size_t>(img.height - 1 - y) * stride], stride);
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

}  // namespace rm
