/*
 * Turns a manifest entry into a Mesh in load, then checks in readFiles that its file exists; both
 * append to a problem list instead of stopping.
 */
#include "engine/render/Mesh.h"

#include "engine/content/AssetFiles.h"
#include "engine/gui/ManifestFields.h"

namespace rm {

bool Mesh::isBuiltIn(std::string_view n) {
    return n == "box" || n == "sphere" || n == "capsule" || n == "cylinder" || n == "plane" || n == "quad";
}

std::unique_ptr<Asset> Mesh::load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems) {
    auto m = std::make_unique<Mesh>();
    m->name = name;
    manifest::checkKeys(entry, {"type", "file"}, "", problems);
    if (!entry.isMember("file")) problems.push_back({"", "a mesh needs the glTF \"file\" it is read from"});
    manifest::readString(entry, "file", m->file, "", problems);
    if (isBuiltIn(name)) problems.push_back({"", "\"" + name + "\" is a built-in mesh; give the model another name"});
    // The mesh is returned even when problems were found, so callers must look at the list.
    return m;
}

void Mesh::readFiles(const std::string& folder, std::vector<AssetProblem>& problems) {
    // Without a file name there is no path to check.
    if (!file.empty()) assetFileExists(assetFilePath(folder, file), file, "file", problems);
}

RM_ASSET_KIND(Mesh::kAssetKind, &Mesh::load);

}  // namespace rm
