/*
 * Builds a texture in two steps: load fills name, size and file name from the manifest entry, then
 * readFiles decodes the picture and compares it with that size. Both append to the problems list
 * and carry on, so one pass can report several mistakes.
 */
#include "engine/gui/Texture.h"

#include "engine/content/AssetFiles.h"
#include "engine/gui/ManifestFields.h"

namespace rm {

std::unique_ptr<Asset> Texture::load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems) {
    auto t = std::make_unique<Texture>();
    t->name = name;
    manifest::checkKeys(entry, {"type", "width", "height", "file"}, "", problems);
    for (const char* key : {"width", "height"})
        if (!entry.isMember(key)) problems.push_back({key, "a texture needs its size in pixels"});
    manifest::readInt(entry, "width", 1, t->width, "", problems);
    manifest::readInt(entry, "height", 1, t->height, "", problems);
    manifest::readString(entry, "file", t->file, "", problems);
    return t;
}

void Texture::readFiles(const std::string& folder, std::vector<AssetProblem>& problems) {
    // The file is optional: without one the image stays null and no problem is reported.
    if (file.empty()) return;
    image = readAssetFile(folder, file, readPngFile, problems);
    if (!image) return;
    // An entry of 64x32 whose picture is 64x64 is reported here, under the "file" key.
    if (image->width != width || image->height != height)
        problems.push_back({"file", "\"" + file + "\" is " + std::to_string(image->width) + "x" + std::to_string(image->height) +
                                        " pixels, but the texture's size says " + std::to_string(width) + "x" + std::to_string(height)});
}

RM_ASSET_KIND(Texture::kAssetKind, &Texture::load);

}  // namespace rm
