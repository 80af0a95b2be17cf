#pragma once
// Assets named in manifests (sound clips, textures, GUI skins, animation clips, ...). Each asset
// kind registers a loader once, in its own source file, with RM_ASSET_KIND; the scene loader
// looks the kind up by the manifest entry's "type" and the world's store keeps what was loaded.
#include "engine/core/System.h"
#include "engine/core/Value.h"

#include <json/json.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rm {

struct AssetProblem {
    std::string field;    // the manifest key at fault ("length", "styles/0/name"), or empty
    std::string message;  // what was expected
};

// Builds one asset from its manifest entry; reports problems instead of throwing.
using AssetLoader =
    std::function<std::unique_ptr<Asset>(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems)>;

class AssetKinds {
public:
    static void add(const std::string& kind, AssetLoader loader);
    static const AssetLoader* find(std::string_view kind);
    static std::vector<std::string> names();
};

struct AssetKindRegistrar {
    AssetKindRegistrar(const char* kind, AssetLoader loader) { AssetKinds::add(kind, std::move(loader)); }
};

#define RM_ASSET_KIND_CONCAT2(a, b) a##b
#define RM_ASSET_KIND_CONCAT(a, b) RM_ASSET_KIND_CONCAT2(a, b)
// RM_ASSET_KIND("AudioClip", &AudioClip::load);
#define RM_ASSET_KIND(kind, loader) \
    [[maybe_unused]] static const ::rm::AssetKindRegistrar RM_ASSET_KIND_CONCAT(rmAssetKind_, __LINE__)(kind, loader)

// The assets of one world.
class AssetStore : public System {
public:
    explicit AssetStore(World& w) : System(w) {}
    // Takes the asset; a second asset of the same kind and name replaces nothing and returns false.
    bool add(std::unique_ptr<Asset> asset);
    const Asset* find(std::string_view kind, std::string_view name) const;
    template <class A>
    const A* find(std::string_view name) const {
        return static_cast<const A*>(find(A::kAssetKind, name));
    }
    std::vector<const Asset*> all() const;

private:
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Asset>, std::less<>> assets_;
};

}  // namespace rm
