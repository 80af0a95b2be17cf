#pragma once
// A run's trace: one JSON object a line for everything the world traces (named messages,
// notifications, spawns, destroys, sounds, scene loads) and for every log line, each with its
// frame and game time:
//   {"frame":12,"time":0.2,"kind":"message","name":"ApplyDamage","target":"Zombie/Head",...}
#include <cstdio>
#include <memory>
#include <string>

namespace rm {

class World;

class TraceFile {
public:
    // Null when the file cannot be created.
    static std::unique_ptr<TraceFile> open(World& world, const std::string& path);
    // Writes to a stream the caller keeps open (tests).
    TraceFile(World& world, std::FILE* out, bool owned);
    ~TraceFile();  // detaches from the world and the log, and closes its file
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Flushes what was written; false if any of it could not be written.
    bool finish();

private:
    World& world_;
    std::FILE* out_;
    bool owned_;
    int logSink_ = 0;
};

}  // namespace rm
