/*
 * Reads a folder's scene list line by line, testing each name against the folder and the names
 * taken so far. A bad line is reported with its position and left out, and the scan goes on, so
 * one call gathers the problems of the whole table.
 */
#include "engine/content/SceneTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace rm {

namespace fs = std::filesystem;

bool readSceneTable(const std::string& folder, std::vector<std::string>& names, Diagnostics& d, bool& unreadable) {
    names.clear();
    unreadable = false;
    const fs::path file = fs::path(folder) / kSceneTableFile;
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;
    std::ifstream in(file);
    if (!in) {
        d.error(file.string(), 0, 0, "cannot read the scene table");
        unreadable = true;
        return false;
    }
    // The diagnostics may already hold entries from earlier work, so success is judged by growth
    // from this count.
    const std::size_t before = d.size();
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        // Trimming '\r' as well lets a table with Windows line ends give the same names.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        const auto last = line.find_last_not_of(" \t\r");
        const std::string name = line.substr(first, last - first + 1);
        // Columns count from 1: after two leading blanks, first is 2 and the column is 3.
        const int col = static_cast<int>(first) + 1;
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would compare as
        // negative and be refused as control characters.
        const bool plain = name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
                           std::all_of(name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x20; });
        if (!plain) {
            d.error(file.string(), n, col, "scene name \"" + name + "\" is not a plain file name (no folders, no \"..\")");
        } else if (name.ends_with(".json")) {
            d.error(file.string(), n, col, "scene name \"" + name + "\": write the name without \".json\"");
        } else if (std::find(names.begin(), names.end(), name) != names.end()) {
            d.error(file.string(), n, col, "scene \"" + name + "\" is listed twice");
        } else if (!fs::is_regular_file(fs::path(folder) / (name + ".json"), ec)) {
            d.error(file.string(), n, col, "scene \"" + name + "\" has no scene file " + name + ".json beside the table");
        } else {
            names.push_back(name);
        }
    }
    // Said only when no line was reported, so a table of nothing but bad lines gets no second
    // complaint.
    if (d.size() == before && names.empty()) d.error(file.string(), 0, 0, "the scene table names no scene");
    return d.size() == before;
}

}  // namespace rm
