/*
 * Draws strings with SDL2_ttf into GL textures and keeps them under a hash of text, size and
 * weight. A lookup in text() stamps the entry with the current frame, and endFrame() advances that
 * frame and frees entries left unstamped too long. Fonts are opened on demand and kept until
 * destruction. If the library or the regular font fails to open, regular_ stays null and text()
 * returns the empty image.
 */
#include "engine/render/gl/TextRenderer.h"

#include "engine/render/gl/TextureCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace rm::gl {

namespace {
// Checked on every 60th frame, so a text goes after 301 to 360 idle frames: one last used at frame
// 10 survives frame 300 (age 290) and is dropped at 360 (age 350).
constexpr std::uint64_t kDropAfterFrames = 300;

// 64-bit FNV-1a over the bytes, then over size and weight packed as one number: 16 bold gives 33,
// 16 regular 32. Reading unsigned chars keeps UTF-8 bytes above 127 from being sign-extended.
std::uint64_t textKey(std::string_view s, int size, bool bold) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    h ^= static_cast<std::uint64_t>(size) * 2 + (bold ? 1 : 0);
    h *= 0x100000001b3ull;
    return h;
}
}  // namespace

std::string TextRenderer::fontDirectory() {
    if (const char* d = std::getenv("RAVENMOOR_FONT_DIR"); d && *d) return d;
    return "/usr/share/fonts/truetype/dejavu";
}

TextRenderer::TextRenderer(const Api& gl, TextureCache& textures) : gl_(gl), textures_(textures) {
    if (TTF_Init() != 0) {  // counted: every renderer has its own hold on the library
        std::fprintf(stderr, "ravenmoor: text: %s; texts are not drawn\n", TTF_GetError());
        return;
    }
    regular_ = font(16, false);
    if (!regular_)
        std::fprintf(stderr, "ravenmoor: text: cannot open %s/DejaVuSans.ttf (%s); texts are not drawn\n", fontDirectory().c_str(),
                     TTF_GetError());
}

// Needs the GL context current. Fonts must close before TTF_Quit ends the library they belong to;
// regular_ is also in fonts_, so it is not closed separately.
TextRenderer::~TextRenderer() {
    for (auto& [k, e] : entries_)
        if (e.image.texture) gl_.DeleteTextures(1, &e.image.texture);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    TTF_Quit();
}

TTF_Font* TextRenderer::font(int size, bool bold) {
    int key = size * 2 + (bold ? 1 : 0);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    std::string path = fontDirectory() + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f && bold) f = TTF_OpenFont((fontDirectory() + "/DejaVuSans.ttf").c_str(), size);
    // A null is stored too, so a font that failed to open is not tried again.
    fonts_.emplace(key, f);
    return f;
}

const TextImage& TextRenderer::text(std::string_view utf8, int pixelSize, bool bold) {
    if (!regular_ || utf8.empty() || pixelSize <= 0) return empty_;
    std::uint64_t key = textKey(utf8, pixelSize, bold);
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.image;
    }
    Entry e;
    e.lastUsed = frame_;
    if (TTF_Font* f = font(pixelSize, bold)) {
        // A string_view need not end in a NUL, which SDL2_ttf needs; the member string keeps its
        // capacity between texts.
        scratch_.assign(utf8);
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, scratch_.c_str(), SDL_Color{255, 255, 255, 255});
        if (s) {
            // Bytes in memory R, G, B, A whatever the machine, as GL_RGBA wants them.
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(s);
            if (rgba) {
                // Surface rows may be padded to pitch bytes, while the upload expects them tightly
                // packed.
                std::vector<unsigned char> rows(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
                for (int y = 0; y < rgba->h; ++y)
                    std::memcpy(&rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4],
                                static_cast<unsigned char*>(rgba->pixels) + y * rgba->pitch, static_cast<std::size_t>(rgba->w) * 4);
                e.image.texture = textures_.upload(rows.data(), rgba->w, rgba->h);
                e.image.width = rgba->w;
                e.image.height = rgba->h;
                SDL_FreeSurface(rgba);
            }
        }
    }
    // Stored even when rendering failed, with texture 0, so the attempt is not repeated on each
    // frame. The returned reference survives later insertions but not the entry's removal in
    // endFrame().
    return entries_.emplace(key, e).first->second.image;
}

void TextRenderer::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kDropAfterFrames) {
            if (it->second.image.texture) gl_.DeleteTextures(1, &it->second.image.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace rm::gl
