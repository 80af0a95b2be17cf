#pragma once
// Files that asset manifests name: found relative to the manifest's own folder (the way includes
// are), read whole, and any fault reported against the manifest key that names the file.
#include "engine/content/AssetStore.h"

#include <string>
#include <utility>
#include <vector>

namespace rm {

// The path to open for `file` named in a manifest in `folder`.
std::string assetFilePath(const std::string& folder, const std::string& file);

// True if the file is there and is a regular file; otherwise adds "…: not found (looked for PATH)"
// under `key`.
bool assetFileExists(const std::string& path, const std::string& file, const std::string& key, std::vector<AssetProblem>& problems);

// Finds and reads `file` with `read(path, why)`, which returns a pointer (null on failure, with a
// reason in `why`); every fault becomes a problem under "file". Returns what `read` returned.
template <class Read>
auto readAssetFile(const std::string& folder, const std::string& file, Read read, std::vector<AssetProblem>& problems)
    -> decltype(read(std::string(), std::declval<std::string&>())) {
    std::string path = assetFilePath(folder, file);
    if (!assetFileExists(path, file, "file", problems)) return nullptr;
    std::string why;
    auto got = read(path, why);
    if (!got) problems.push_back({"file", "\"" + file + "\": " + why});
    return got;
}

}  // namespace rm
