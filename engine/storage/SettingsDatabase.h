#pragma once
// The settings file: one SQLite database of typed values by key. A phone kills apps without
// warning, so every write is its own transaction, written through the write-ahead log with
// synchronous FULL: when a set call returns, the value is on disk.
//
// Opening never fails the game. A file that cannot be opened, is not a database, has the wrong
// shape or fails its integrity check is moved aside (to "<file>.corrupt-N", with its -wal and
// -shm companions) with an error line naming both paths, and a fresh file takes its place. When
// even that is impossible (an unwritable folder), the settings live in memory for this run, again
// with an error line. Nothing is ever deleted.
//
// Keys and values only ever reach SQL as bound parameters.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace rm {

class SettingsDatabase {
public:
    explicit SettingsDatabase(std::filesystem::path file);
    ~SettingsDatabase();
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    // Each returns false, with an error line, when the value could not be written.
    bool setInt(std::string_view key, int value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);
    bool deleteKey(std::string_view key);
    bool deleteAll();

    // A value of another type under the key reads as absent.
    std::optional<int> getInt(std::string_view key);
    std::optional<float> getFloat(std::string_view key);
    std::optional<std::string> getString(std::string_view key);
    bool hasKey(std::string_view key);

    // PRAGMA integrity_check says "ok".
    bool integrityOk();
    const std::filesystem::path& file() const { return file_; }
    bool inMemory() const { return inMemory_; }
    // Where an unusable file was moved when this one was opened; empty if nothing was moved.
    const std::filesystem::path& movedAside() const { return movedAside_; }

private:
    enum class Kind { Int = 0, Float = 1, String = 2 };
    // Opens `path` and checks it; on failure returns the reason and leaves nothing open.
    std::string tryOpen(const std::string& path);
    void close();
    sqlite3_stmt* prepare(const char* sql);
    bool write(std::string_view key, Kind kind, const std::function<void(sqlite3_stmt*)>& bindValue);
    // Steps the read of `key`; returns the statement on a row of `kind`, nullptr otherwise.
    sqlite3_stmt* readRow(std::string_view key, Kind kind);
    void fail(const char* what, std::string_view key);

    std::filesystem::path file_;
    std::filesystem::path movedAside_;
    bool inMemory_ = false;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
};

}  // namespace rm
