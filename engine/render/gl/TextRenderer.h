#pragma once
// Text as textures: SDL2_ttf renders a line in DejaVu Sans (Cyrillic included) once, and the
// texture is kept while the text is drawn. A text that has not been drawn for a few seconds of
// frames is dropped, so a counting score does not pile up textures. Looking a text up allocates
// nothing; only a new text does.
#include "engine/render/gl/GlApi.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace rm::gl {

class TextureCache;

struct TextImage {
    GLuint texture = 0;
    int width = 0, height = 0;  // pixels
};

class TextRenderer {
public:
    TextRenderer(const Api& gl, TextureCache& textures);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The fonts' folder; DejaVuSans.ttf and DejaVuSans-Bold.ttf are read from it.
    static std::string fontDirectory();
    bool ready() const { return regular_ != nullptr; }

    // White text (tint it when drawing); an empty text or size 0 gives an empty image.
    const TextImage& text(std::string_view utf8, int pixelSize, bool bold);
    // Advances the frame count and drops texts unused for a while.
    void endFrame();

private:
    TTF_Font* font(int size, bool bold);
    const Api& gl_;
    TextureCache& textures_;
    TTF_Font* regular_ = nullptr;  // probe at size 16, also proves the font can be opened
    std::unordered_map<int, TTF_Font*> fonts_;  // size * 2 + bold
    struct Entry {
        TextImage image;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<std::uint64_t, Entry> entries_;  // by a hash of (text, size, bold)
    std::uint64_t frame_ = 0;
    TextImage empty_;
    std::string scratch_;
};

}  // namespace rm::gl
