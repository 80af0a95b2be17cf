#pragma once
// Pictures on the GPU: a texture asset's pixels (decoded when its manifest loaded) uploaded the
// first time something draws it. A texture without a picture file draws as a plain patch in its
// colour, so it shows where it would be.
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
