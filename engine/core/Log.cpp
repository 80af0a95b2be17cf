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
    std::string line(text);
    if (stdout_) {
        const char* prefix = level == LogLevel::Error ? "Error: " : level == LogLevel::Warning ? "Warning: " : "";
        std::fprintf(stdout, "%s%s\n", prefix, line.c_str());
    }
    // Copy first: a sink may add or remove sinks.
    auto sinks = sinks_;
    for (auto& e : sinks) e.sink(level, line);
}

int Log::addSink(Sink sink) {
    int id = nextId_++;
    sinks_.push_back({id, std::move(sink)});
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
