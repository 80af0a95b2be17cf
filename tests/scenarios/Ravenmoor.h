#pragma once
// Runs the ravenmoor executable as a person would, and collects what a run leaves behind: the exit
// code, standard output (the game's log), standard error, the trace (one JSON event a line) and
// the final state dump.
#include <json/json.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scenario {

struct Run {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<Json::Value> trace;
    Json::Value dump;  // null unless a dump was asked for and written
    std::vector<std::string> logLines() const;
    // The state hash from the closing summary line on standard error; empty if there is none.
    std::string stateHash() const;
};

// A fresh directory under the system's temporary folder, removed with everything in it when the
// object goes; a run's output files, or the data folder of a device that has never run the game.
struct ScratchDir {
    explicit ScratchDir(const std::string& prefix = "rm-scenario");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::filesystem::path path;
};

// `ravenmoor ARGS…`; with `trace`/`dump` set, adds --trace/--dump files in a fresh directory and
// reads them back. A `run` or `play` without a --data-dir in ARGS gets a fresh data folder of its
// own.
Run ravenmoor(const std::vector<std::string>& args, bool trace = false, bool dump = false);

// A fresh stored-settings folder for runs (`--data-dir`): a device that has never run the game.
struct DataDir : ScratchDir {
    DataDir() : ScratchDir("rm-data") {}
    // The unlocked weapons as the settings file holds them; nullopt when the key is absent.
    std::optional<std::vector<int>> unlocked() const;
};

// A whole file as text; empty when it cannot be read.
std::string readText(const std::string& path);

// Reads a JSON file (comments allowed), failing the calling test when it cannot.
Json::Value readJson(const std::string& path);

}  // namespace scenario
