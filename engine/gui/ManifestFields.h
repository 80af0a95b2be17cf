#pragma once
// Readers for the values of manifest entries that the GUI's asset kinds share (sizes, colours,
// enumerations). Each reports what it expected instead of throwing, under the key at fault.
#include "engine/content/AssetStore.h"
#include "engine/core/Math.h"

#include <json/json.h>

#include <string>
#include <vector>

namespace rm::manifest {

// Fails with a problem naming the first key of `entry` that is not in `known` (with the nearest
// known key), so a misspelt "fontsize" is not silently ignored.
void checkKeys(const Json::Value& entry, const std::vector<std::string>& known, const std::string& prefix,
               std::vector<AssetProblem>& problems);
// Whole number >= `min`; `out` is left alone when the key is absent.
void readInt(const Json::Value& entry, const char* key, int min, int& out, const std::string& prefix,
             std::vector<AssetProblem>& problems);
void readFloat(const Json::Value& entry, const char* key, float min, float& out, const std::string& prefix,
               std::vector<AssetProblem>& problems);
void readBool(const Json::Value& entry, const char* key, bool& out, const std::string& prefix,
              std::vector<AssetProblem>& problems);
void readString(const Json::Value& entry, const char* key, std::string& out, const std::string& prefix,
                std::vector<AssetProblem>& problems);
// [r, g, b] or [r, g, b, a], each 0..1.
void readColor(const Json::Value& entry, const char* key, Color& out, const std::string& prefix,
               std::vector<AssetProblem>& problems);
// One of `names`; `out` becomes its index.
void readChoice(const Json::Value& entry, const char* key, const std::vector<std::string>& names, int& out,
                const std::string& prefix, std::vector<AssetProblem>& problems);

}  // namespace rm::manifest
