#pragma once
// The settings file: one SQLite database of typed values by key. A phone kills apps without
// warning, so every write is its own transaction, written through the write-ahead log with
// synchronous FULL: when a set call returns true, the value is on disk. The values are read once,
// when the file opens, and kept in memory; reads never touch the file again.
//
// Opening never fails the game, and only a file that is really unusable is given up:
// - A file that cannot be opened, is not a database, has the wrong shape or fails its integrity
//   check is moved aside (to "<file>.corrupt-N", with its -wal and -shm companions) with an error
//   line naming both paths, and a fresh file takes its place. When even that is impossible (an
//   unwritable folder), the settings live in memory for this run, again with an error line.
// - A file another program holds (locked, or in the middle of a write) is not damaged: we wait for
//   it up to kBusyWait, then go on with the values read so far (none, if it was held from the
//   start) and say so in one warning line. Changes made meanwhile are kept in memory and written,
//   in one transaction, as soon as a later change finds the file free, or when the settings close
//   (waiting kBusyWait once more); what still cannot be written then is reported as lost.
// - A file in a folder we cannot write, or a file we cannot write, is read as it is; changes last
//   for this run only, which one warning line says when it opens.
// Nothing is ever deleted.
//
// Keys and values only ever reach SQL as bound parameters.
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace rm {

class SettingsDatabase {
public:
    static constexpr std::chrono::milliseconds kBusyWait{500};

    explicit SettingsDatabase(std::filesystem::path file);
    ~SettingsDatabase();
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    // Each returns true when the change is on disk; false when it waits for a busy file, lasts
    // only for this run (a read-only file), or failed (with an error line). Reads see it at once.
    bool setInt(std::string_view key, int value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);
    bool deleteKey(std::string_view key);
    bool deleteAll();

    // A value of another type under the key reads as absent.
    std::optional<int> getInt(std::string_view key) const;
    std::optional<float> getFloat(std::string_view key) const;
    std::optional<std::string> getString(std::string_view key) const;
    bool hasKey(std::string_view key) const;

    // PRAGMA integrity_check says "ok".
    bool integrityOk();
    const std::filesystem::path& file() const { return file_; }
    bool inMemory() const { return mode_ == Mode::Memory; }
    bool readOnly() const { return mode_ == Mode::ReadOnly; }
    bool busy() const { return mode_ == Mode::Busy; }
    std::size_t waitingChanges() const { return waiting_.size() + (waitingClear_ ? 1 : 0); }
    // Where an unusable file was moved when this one was opened; empty if nothing was moved.
    const std::filesystem::path& movedAside() const { return movedAside_; }

private:
    enum class Kind { Int = 0, Float = 1, String = 2 };
    struct Entry {
        Kind kind = Kind::Int;
        long long i = 0;
        double d = 0;
        std::string s;
    };
    enum class Mode { Disk, Busy, ReadOnly, Memory };
    enum class Opened { Ok, Busy, Unusable };
    using Map = std::map<std::string, Entry, std::less<>>;

    // Opens `path` and reads every value into `out`; on anything but Ok leaves nothing open and
    // puts the reason in `why`.
    Opened tryOpen(const std::string& path, bool readOnly, std::chrono::milliseconds wait, Map& out, std::string& why);
    void close();
    sqlite3_stmt* prepare(const char* sql);
    bool change(std::string_view key, std::optional<Entry> value);
    // Writes every waiting change in one transaction; false while the file is still busy.
    bool writeWaiting(std::chrono::milliseconds wait);
    int writeOne(const std::string& key, const std::optional<Entry>& value);  // SQLite's result code
    void becomeBusy(const std::string& why);
    void fail(const char* what, std::string_view key);
    const Entry* find(std::string_view key, Kind kind) const;

    std::filesystem::path file_;
    std::filesystem::path movedAside_;
    Mode mode_ = Mode::Disk;
    Map values_;
    std::map<std::string, std::optional<Entry>, std::less<>> waiting_;  // empty: deleted
    bool waitingClear_ = false;  // deleteAll before the waiting changes
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
};

}  // namespace rm
