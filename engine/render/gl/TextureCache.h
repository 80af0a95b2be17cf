#pragma once
// Pictures on the GPU: texture assets read from their PNG (stb_image) the first time something
// draws them, and the white texel that untextured draws sample. A texture without a file, or one
// that cannot be read (reported once on standard error), draws as a plain rectangle in its
// colour, so a missing picture shows where it would be.
#include "engine/render/gl/GlApi.h"

#include <unordered_map>

namespace rm {
class Texture;
}

namespace rm::gl {

class TextureCache {
public:
    explicit TextureCache(const Api& gl) : gl_(gl) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // 0 when the texture has no picture to show.
    GLuint get(const Texture* t);
    // Uploads RGBA pixels, top row first.
    GLuint upload(const unsigned char* rgba, int width, int height, GLuint reuse = 0);

private:
    const Api& gl_;
    std::unordered_map<const Texture*, GLuint> textures_;
};

}  // namespace rm::gl
