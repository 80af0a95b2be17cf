#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace rm {

const char* toString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view text) {
    if (stdout_) {
        const char* prefix = level == LogLevel::Error ? "Error: " : level == LogLevel::Warning ? "Warning: " : "";
        std::fprintf(stdout, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    if (sinks_.empty()) return;
    // The sinks as they are now: a sink may add or remove sinks, and one removed meanwhile is still
    // called with this line. The list and the line's text keep their storage per depth, as a sink
    // may write a line of its own.
    if (depth_ == dispatch_.size()) dispatch_.emplace_back();
    Dispatch& d = dispatch_[depth_++];
    d.line.assign(text);
    d.sinks.clear();
    for (auto& e : sinks_) d.sinks.push_back(e.sink);
    for (auto& sink : d.sinks) (*sink)(level, d.line);
    d.sinks.clear();
    --depth_;
}

int Log::addSink(Sink sink) {
    int id = nextId_++;
    sinks_.push_back({id, std::make_shared<Sink>(std::move(sink))});
    return id;
}

void Log::removeSink(int id) {
    sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(), [id](const Entry& e) { return e.id == id; }),
                 sinks_.end());
}

Log& log() {
    static Log instance;
    return instance;
}

LogCapture::LogCapture() : wasStdout_(log().stdoutEnabled()) {
    log().setStdout(false);
    sink_ = log().addSink([this](LogLevel l, const std::string& t) { lines_.push_back({l, t}); });
}

LogCapture::~LogCapture() {
    log().removeSink(sink_);
    log().setStdout(wasStdout_);
}

std::vector<std::string> LogCapture::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    for (auto& l : lines_) out.push_back(l.text);
    return out;
}

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

std::size_t LogCapture::count(std::string_view fragment) const {
    std::size_t n = 0;
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace rm
