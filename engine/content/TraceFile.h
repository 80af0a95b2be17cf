#pragma once
// A run's trace: one JSON object a line for everything the world traces (named messages,
// notifications, spawns, destroys, sounds, scene loads) and for every log line, each with its
// frame and game time:
//   {"frame":12,"time":0.2,"kind":"message","name":"ApplyDamage","target":"Zombie/Head",...}
//
// A trace starts in memory, so that the runner can read every input (a scene load is traced too)
// before it opens any output; openFile() then writes what was kept and goes on writing to the file.
// The file is an OutputFile: it takes the path only at finish(), and only whole lines.
#include <cstdio>
#include <memory>
#include <string>

namespace rm {

class OutputFile;
class World;

class TraceFile {
public:
    // Keeps the lines in memory until openFile().
    explicit TraceFile(World& world);
    // Writes to a stream the caller keeps open (tests).
    TraceFile(World& world, std::FILE* out);
    ~TraceFile();  // detaches from the world and the log; an unfinished file never reaches its path
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // False, with the reason in `error`, when the file cannot be made.
    bool openFile(const std::string& path, std::string* error = nullptr);
    const std::string& kept() const { return kept_; }  // lines not yet in a file
    // Flushes what was written (and puts an opened file at its path); false if any of it could not
    // be written.
    bool finish();

private:
    void write(const std::string& line);

    World& world_;
    std::FILE* out_ = nullptr;
    std::unique_ptr<OutputFile> file_;
    std::string kept_;
    int logSink_ = 0;
};

}  // namespace rm
