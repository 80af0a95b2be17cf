/*
 * Decodes PNG files to RGBA pixels and encodes them back with the stb libraries, whose code is
 * compiled here by the implementation macros; defining those in a second source file would clash
 * at link time. Reading takes the whole file into memory and checks it before decoding, and
 * writing streams the encoder's output into the file.
 */
#include "engine/gui/ImageFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace rm {

std::shared_ptr<const Image> readPngFile(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        why = "not a PNG file";
        return nullptr;
    }
    // The decoder takes the length as an int, so the cast below must not overflow.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        why = "too large";
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    // The final 4 makes the decoder deliver four channels whatever the file holds; n receives the
    // file's own count and is not used.
    unsigned char* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!px) {
        why = std::string("the picture data is damaged (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    auto img = std::make_shared<Image>();
    img->width = w;
    img->height = h;
    // The pixels are copied because the decoder's buffer has to go back through stbi_image_free().
    img->rgba.assign(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return img;
}

// An existing file is emptied on opening, even if encoding then fails. The image must hold width x
// height x 4 bytes, as the encoder reads that many.
bool writePngFile(const std::string& path, const Image& image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    auto sink = [](void* context, void* data, int size) { static_cast<std::ofstream*>(context)->write(static_cast<const char*>(data), size); };
    int ok = stbi_write_png_to_func(sink, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4);
    // Closing flushes the buffered bytes, so a late write error shows in the fail() test only
    // after this.
    out.close();
    return ok != 0 && !out.fail();
}

}  // namespace rm
