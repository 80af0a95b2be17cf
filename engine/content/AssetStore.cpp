/*
 * Holds a process-wide table of loaders by kind, and in each store the loaded assets it owns,
 * keyed by kind and name.
 */
#include "engine/content/AssetStore.h"

namespace rm {

namespace {
// A local static is built on first use, so registrars running during static initialization of
// other source files find it ready.
std::map<std::string, AssetLoader, std::less<>>& kinds() {
    static std::map<std::string, AssetLoader, std::less<>> k;
    return k;
}
}  // namespace

void AssetKinds::add(const std::string& kind, AssetLoader loader) { kinds()[kind] = std::move(loader); }

const AssetLoader* AssetKinds::find(std::string_view kind) {
    auto it = kinds().find(kind);
    return it == kinds().end() ? nullptr : &it->second;
}

std::vector<std::string> AssetKinds::names() {
    std::vector<std::string> out;
    for (auto& [k, v] : kinds()) out.push_back(k);
    return out;
}

bool AssetStore::add(std::unique_ptr<Asset> asset) {
    auto key = std::make_pair(std::string(asset->assetKind()), asset->name);
    // Checked before anything is moved into the map; a rejected asset is destroyed when the call
    // ends.
    if (assets_.count(key)) return false;
    assets_.emplace(std::move(key), std::move(asset));
    return true;
}

const Asset* AssetStore::find(std::string_view kind, std::string_view name) const {
    auto it = assets_.find(std::make_pair(std::string(kind), std::string(name)));
    return it == assets_.end() ? nullptr : it->second.get();
}

std::vector<const Asset*> AssetStore::all() const {
    std::vector<const Asset*> out;
    for (auto& [k, a] : assets_) out.push_back(a.get());
    return out;
}

}  // namespace rm
