/*
 * Resolves a manifest's file name to a path and reports a problem when no regular file is there.
 */
#include "engine/content/AssetFiles.h"

#include <filesystem>

namespace rm {

namespace fs = std::filesystem;

std::string assetFilePath(const std::string& folder, const std::string& file) {
    // An absolute name ignores the folder. Folder "snd" with "../a.wav" gives "a.wav", worked out
    // on the text alone.
    fs::path p(file);
    return (p.is_absolute() || folder.empty() ? p : fs::path(folder) / p).lexically_normal().string();
}

bool assetFileExists(const std::string& path, const std::string& file, const std::string& key, std::vector<AssetProblem>& problems) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return true;
    std::string what = fs::exists(path, ec) ? "is not a file" : "not found";
    problems.push_back({key, "\"" + file + "\": " + what + " (looked for " + path + ")"});
    return false;
}

}  // namespace rm
