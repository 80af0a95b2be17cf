#pragma once
// A model named in an asset manifest: a glTF file (.gltf with its buffers, or .glb) that a
// MeshRenderer names in its `mesh` field. Loading the manifest checks that the file is there;
// headless runs never parse it, the window build reads it the first time it draws the model.
//
// Built-in meshes need no manifest entry: "box" (a unit cube), "sphere" (diameter 1), "capsule"
// and "cylinder" (height 2, diameter 1, along y), "plane" (10 x 10 on the ground, facing up) and
// "quad" (1 x 1, facing -z, towards a camera that looks along +z at it).
#include "engine/content/AssetStore.h"

#include <string>
#include <string_view>

namespace rm {

class Mesh : public Asset {
public:
    static constexpr const char* kAssetKind = "Mesh";
    const char* assetKind() const override { return kAssetKind; }

    std::string file;  // relative to the manifest

    static bool isBuiltIn(std::string_view name);
    // The file must be there; it is read only by the window build, the first time it is drawn.
    void readFiles(const std::string& folder, std::vector<AssetProblem>& problems) override;

    // Manifest entry: {"type": "Mesh", "file": "zombie.gltf"}.
    static std::unique_ptr<Asset> load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems);
};

}  // namespace rm
