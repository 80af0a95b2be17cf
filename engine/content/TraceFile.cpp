#include "engine/content/TraceFile.h"

#include "engine/core/World.h"

namespace rm {

std::unique_ptr<TraceFile> TraceFile::open(World& world, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    return std::make_unique<TraceFile>(world, f, true);
}

TraceFile::TraceFile(World& world, std::FILE* out, bool owned) : world_(world), out_(out), owned_(owned) {
    world_.setTraceSink([this](const std::string& kind, const std::vector<TraceField>& fields) {
        std::string line = "{";
        // The world puts frame and time first; the kind follows them.
        std::size_t i = 0;
        for (; i < fields.size() && i < 2; ++i) line += jsonString(fields[i].key) + ":" + fields[i].json + ",";
        line += "\"kind\":" + jsonString(kind);
        for (; i < fields.size(); ++i) line += "," + jsonString(fields[i].key) + ":" + fields[i].json;
        line += "}\n";
        std::fwrite(line.data(), 1, line.size(), out_);
    });
    logSink_ = log().addSink([this](LogLevel level, const std::string& text) {
        world_.trace("log", {{"level", jsonString(toString(level))}, {"text", jsonString(text)}});
    });
}

TraceFile::~TraceFile() {
    log().removeSink(logSink_);
    world_.setTraceSink(nullptr);
    if (owned_) std::fclose(out_);
    else std::fflush(out_);
}

bool TraceFile::finish() { return std::fflush(out_) == 0 && std::ferror(out_) == 0; }

}  // namespace rm
