#pragma once
// A picture named in an asset manifest. Layout code (the screen scaler, the HUD) works from the
// manifest's size; the file (a PNG, relative to the manifest's folder) is decoded when the manifest
// loads, so a missing or damaged picture is an error at its line, and its size must be the manifest's.
#include "engine/content/AssetStore.h"
#include "engine/gui/ImageFile.h"

#include <memory>

#include <string>

namespace rm {

class Texture : public Asset {
public:
    static constexpr const char* kAssetKind = "Texture";
    const char* assetKind() const override { return kAssetKind; }

    int width = 0;   // pixels
    int height = 0;
    std::string file;  // optional, relative to the manifest's folder
    std::shared_ptr<const Image> image;  // the file's pixels; null without a file

    void readFiles(const std::string& folder, std::vector<AssetProblem>& problems) override;

    // Manifest entry: {"type": "Texture", "width": 64, "height": 32, "file": "fire.png"}.
    static std::unique_ptr<Asset> load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems);
};

}  // namespace rm
