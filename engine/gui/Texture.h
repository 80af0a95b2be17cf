#pragma once
// A picture named in an asset manifest. Headless runs only need its size (layout code such as
// the screen scaler reads it); the file is kept for the window back end that draws it.
#include "engine/content/AssetStore.h"

#include <string>

namespace rm {

class Texture : public Asset {
public:
    static constexpr const char* kAssetKind = "Texture";
    const char* assetKind() const override { return kAssetKind; }

    int width = 0;   // pixels
    int height = 0;
    std::string file;  // optional, relative to the manifest

    // Manifest entry: {"type": "Texture", "width": 64, "height": 32, "file": "fire.png"}.
    static std::unique_ptr<Asset> load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems);
};

}  // namespace rm
