/*
 * Builds JSON lines from what the world traces and passes them to one writer, which appends to
 * memory or to a stream depending on whether a stream is set. Log lines take the same path by way
 * of the world's trace.
 */
#include "engine/content/TraceFile.h"

#include "engine/content/OutputFile.h"
#include "engine/core/World.h"

namespace rm {

TraceFile::TraceFile(World& world, std::FILE* out) : TraceFile(world) { out_ = out; }

TraceFile::TraceFile(World& world) : world_(world) {
    // Both sinks capture this, so the object must stay at one address until the destructor
    // detaches them.
    world_.setTraceSink([this](const std::string& kind, const std::vector<TraceField>& fields) {
        std::string line = "{";
        // The world puts frame and time first; the kind follows them.
        std::size_t i = 0;
        // Keys are quoted here, but a field's json is already JSON text and goes in untouched.
        // Each leading field brings its own comma, so fewer than two still give a valid object.
        for (; i < fields.size() && i < 2; ++i) line += jsonString(fields[i].key) + ":" + fields[i].json + ",";
        line += "\"kind\":" + jsonString(kind);
        for (; i < fields.size(); ++i) line += "," + jsonString(fields[i].key) + ":" + fields[i].json;
        line += "}\n";
        write(line);
    });
    logSink_ = log().addSink([this](LogLevel level, const std::string& text) {
        world_.trace("log", {{"level", jsonString(toString(level))}, {"text", jsonString(text)}});
    });
}

TraceFile::~TraceFile() {
    log().removeSink(logSink_);
    world_.setTraceSink(nullptr);
    if (out_ && !file_) std::fflush(out_);
}

void TraceFile::write(const std::string& line) {
    if (out_) std::fwrite(line.data(), 1, line.size(), out_);
    else kept_ += line;
}

// On failure the stream is unchanged and the kept lines stay. On success they are written first,
// which keeps the trace in order.
bool TraceFile::openFile(const std::string& path, std::string* error) {
    file_ = OutputFile::create(path, error);
    if (!file_) return false;
    out_ = file_->stream();
    std::fwrite(kept_.data(), 1, kept_.size(), out_);
    kept_.clear();
    kept_.shrink_to_fit();
    return true;
}

bool TraceFile::finish() {
    if (file_) {
        bool ok = file_->commit();
        // The stream belongs to the file, so the pointer is dropped before the file goes; lines
        // traced later collect in memory again.
        out_ = nullptr;
        file_.reset();
        return ok;
    }
    return !out_ || (std::fflush(out_) == 0 && std::ferror(out_) == 0);
}

}  // namespace rm
