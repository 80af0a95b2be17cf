#pragma once
// The scene table of a folder of scenes: the names that scenes can be loaded by, in order, the
// first of them the scene a game starts on. It is a text file, kSceneTableFile, beside the scenes:
// one scene name a line (the scene file is NAME.json in the same folder); blank lines and lines
// starting with '#' are skipped. Names are plain file names: no folders, no "..", no extension.
#include "engine/content/Diagnostics.h"

#include <string>
#include <vector>

namespace rm {

inline constexpr const char* kSceneTableFile = "scene-table.txt";

// Reads the table of `folder` into `names`. A folder without the file gives true and no names.
// Every bad line is reported (a name that is not plain, a name twice, a name without its scene
// file); `unreadable` is set when the file is there but cannot be read.
bool readSceneTable(const std::string& folder, std::vector<std::string>& names, Diagnostics& d, bool& unreadable);

}  // namespace rm
