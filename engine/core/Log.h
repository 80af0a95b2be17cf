#pragma once
// The game's log. Lines go to standard output exactly as the game spells them; warnings and errors
// carry a short prefix so they stand out. Tests capture lines with LogCapture.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rm {

enum class LogLevel { Info, Warning, Error };

const char* toString(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Standard output is the default destination; the runner and tests add sinks.
    int addSink(Sink sink);
    void removeSink(int id);
    void setStdout(bool on) { stdout_ = on; }
    bool stdoutEnabled() const { return stdout_; }

private:
    struct Entry {
        int id;
        std::shared_ptr<Sink> sink;
    };
    struct Dispatch {
        std::string line;
        std::vector<std::shared_ptr<Sink>> sinks;
    };
    std::vector<Entry> sinks_;
    std::deque<Dispatch> dispatch_;  // per depth of a line written from a sink
    std::size_t depth_ = 0;
    int nextId_ = 1;
    bool stdout_ = true;
};

Log& log();

// Collects every line written while it lives and keeps them off standard output.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    std::vector<std::string> texts(LogLevel level) const;
    std::vector<std::string> texts() const;
    bool contains(std::string_view fragment) const;
    std::size_t count(std::string_view fragment) const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    int sink_;
    bool wasStdout_;
};

}  // namespace rm
