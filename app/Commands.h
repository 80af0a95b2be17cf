#pragma once
// The subcommands of the ravenmoor executable. Each returns a sysexits exit code.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rm::app {

struct RunOptions {
    std::string scene;
    std::optional<double> seconds;
    std::optional<std::uint64_t> frames;
    double fps = 60;
    std::uint64_t seed = 1;
    std::string input;
    int screenWidth = 1280, screenHeight = 720;
    std::string dataDir;
    std::string trace;
    std::string dump;
    std::string audioOut;  // the run's sound mix as a WAV file
};

int runScene(const RunOptions& options);
int validateFiles(const std::vector<std::string>& files);
// The component catalogue: every type with a line on it, or the named types' fields.
int listComponents(const std::vector<std::string>& types, bool json);
// A JSON Schema of scene, template and manifest files, for editors.
int printSchema();

}  // namespace rm::app
