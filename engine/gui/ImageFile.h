#pragma once
// Pictures on disk: PNG files decoded to 8-bit RGBA, rows top first.
#include <memory>
#include <string>
#include <vector>

namespace rm {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // width x height x 4
};

// On failure returns nullptr and says why ("not a PNG file", "the picture data is damaged", ...).
std::shared_ptr<const Image> readPngFile(const std::string& path, std::string& why);

// Writes RGBA pixels (rows top first) as a PNG; false if the file cannot be written.
bool writePngFile(const std::string& path, const Image& image);

}  // namespace rm
