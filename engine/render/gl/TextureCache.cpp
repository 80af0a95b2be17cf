/*
 * Uploads RGBA pixels as GL textures and remembers one id per texture asset, keyed by its address.
 * The destructor frees only ids made through get(); whoever calls upload() directly owns the
 * result.
 */
#include "engine/render/gl/TextureCache.h"

#include "engine/gui/Texture.h"


namespace rm::gl {

TextureCache::~TextureCache() {
    for (auto& [t, id] : textures_)
        if (id) gl_.DeleteTextures(1, &id);
}

GLuint TextureCache::upload(const unsigned char* rgba, int width, int height, GLuint reuse) {
    GLuint id = reuse;
    if (!id) gl_.GenTextures(1, &id);
    gl_.BindTexture(GL_TEXTURE_2D, id);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, without which
    // the texture would be incomplete.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

GLuint TextureCache::get(const Texture* t) {
    if (!t) return 0;
    if (auto it = textures_.find(t); it != textures_.end()) return it->second;
    // The manifest's loading decoded the picture (and refused a file that is missing or damaged).
    GLuint id = t->image ? upload(t->image->rgba.data(), t->image->width, t->image->height) : 0;
    // A 0 is remembered as well, so a picture added later is not noticed.
    textures_.emplace(t, id);
    return id;
}

}  // namespace rm::gl
