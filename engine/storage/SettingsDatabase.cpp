#include "engine/storage/SettingsDatabase.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <system_error>

namespace rm {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),"
    " value ANY"
    ") STRICT";

// Runs one statement that returns at most one text row; the row (or "") goes to `out`.
int exec1(sqlite3* db, const char* sql, std::string* out = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && out) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        *out = t ? reinterpret_cast<const char*>(t) : "";
    }
    while (rc == SQLITE_ROW) rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void bindKey(sqlite3_stmt* st, std::string_view key) {
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// integrity_check lists every damaged cell; the log line names the first.
std::string firstProblem(const std::string& report) {
    std::size_t begin = 0;
    if (report.rfind("*** ", 0) == 0) {  // "*** in database main ***" heads the list
        std::size_t nl = report.find('\n');
        begin = nl == std::string::npos ? report.size() : nl + 1;
    }
    std::size_t end = report.find('\n', begin);
    if (end == std::string::npos) return report.substr(begin);
    return report.substr(begin, end - begin) + " and more";
}

// The first free "<file>.corrupt-N".
fs::path asideName(const fs::path& file) {
    for (int n = 1;; ++n) {
        fs::path p = file;
        p += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(p, ec)) return p;
    }
}

}  // namespace

SettingsDatabase::SettingsDatabase(fs::path file) : file_(std::move(file)) {
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    std::string reason = tryOpen(file_.string());
    if (reason.empty()) return;

    // Keep the unusable file for whoever wants to look at it; never overwrite or delete it.
    bool present = fs::exists(file_, ec);
    if (present) {
        fs::path aside = asideName(file_);
        fs::rename(file_, aside, ec);
        if (!ec) {
            for (const char* companion : {"-wal", "-shm"}) {
                fs::path from = file_, to = aside;
                from += companion;
                to += companion;
                std::error_code ignored;
                if (fs::exists(from, ignored)) fs::rename(from, to, ignored);
            }
            movedAside_ = aside;
            log().error("Stored settings '" + file_.string() + "' could not be used (" + reason + "); moved aside to '" +
                        aside.string() + "', starting with empty settings");
            reason = tryOpen(file_.string());
            if (reason.empty()) return;
        } else {
            reason += "; moving it aside failed: " + ec.message();
        }
    }
    log().error("Stored settings '" + file_.string() + "' cannot be used (" + reason + "); settings last only for this run");
    inMemory_ = true;
    tryOpen(":memory:");
}

SettingsDatabase::~SettingsDatabase() { close(); }

void SettingsDatabase::close() {
    for (sqlite3_stmt** st : {&upsert_, &select_, &remove_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

sqlite3_stmt* SettingsDatabase::prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) return nullptr;
    return st;
}

std::string SettingsDatabase::tryOpen(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string reason;
    auto failed = [&](const std::string& what) {
        reason = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        close();
        return reason;
    };
    if (rc != SQLITE_OK) return failed("open");
    sqlite3_busy_timeout(db_, 2000);
    // Check before changing anything, so that a file we refuse is moved aside as it was found;
    // nor may closing a refused file fold its write-ahead log into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::string check, tables;
    if (exec1(db_, "PRAGMA integrity_check", &check) != SQLITE_OK) return failed("integrity check");
    if (check != "ok") {
        close();
        return "integrity check: " + firstProblem(check);
    }
    if (exec1(db_, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'settings'", &tables) != SQLITE_OK)
        return failed("schema");
    if (tables != "0") {
        sqlite3_stmt* probe = prepare("SELECT key, kind, value FROM settings LIMIT 0");
        if (!probe) return failed("schema");
        sqlite3_finalize(probe);
    }

    std::string mode;
    if (exec1(db_, "PRAGMA journal_mode=WAL", &mode) != SQLITE_OK) return failed("journal mode");
    if (mode != "wal" && mode != "memory") return failed("journal mode " + mode);
    if (exec1(db_, "PRAGMA synchronous=FULL") != SQLITE_OK) return failed("synchronous");
    if (exec1(db_, kSchema) != SQLITE_OK) return failed("schema");
    upsert_ = prepare(
        "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3)"
        " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    select_ = prepare("SELECT kind, value FROM settings WHERE key = ?1");
    remove_ = prepare("DELETE FROM settings WHERE key = ?1");
    if (!upsert_ || !select_ || !remove_) return failed("statements");
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
}

void SettingsDatabase::fail(const char* what, std::string_view key) {
    log().error(std::string("Stored settings: ") + what + " '" + std::string(key) + "' failed: " + (db_ ? sqlite3_errmsg(db_) : "not open"));
}

bool SettingsDatabase::write(std::string_view key, Kind kind, const std::function<void(sqlite3_stmt*)>& bindValue) {
    if (!upsert_) return fail("writing", key), false;
    // One statement in autocommit mode: one transaction, committed (and synced) before we return.
    sqlite3_reset(upsert_);
    bindKey(upsert_, key);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(kind));
    bindValue(upsert_);
    int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc != SQLITE_DONE) return fail("writing", key), false;
    return true;
}

bool SettingsDatabase::setInt(std::string_view key, int value) {
    return write(key, Kind::Int, [value](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, value); });
}

bool SettingsDatabase::setFloat(std::string_view key, float value) {
    // Every float is exactly a double, and SQLite keeps doubles bit for bit (a NaN reads back as
    // NULL, which we turn back into a NaN).
    return write(key, Kind::Float, [value](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, static_cast<double>(value)); });
}

bool SettingsDatabase::setString(std::string_view key, std::string_view value) {
    return write(key, Kind::String, [value](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

bool SettingsDatabase::deleteKey(std::string_view key) {
    if (!remove_) return fail("deleting", key), false;
    sqlite3_reset(remove_);
    bindKey(remove_, key);
    int rc = sqlite3_step(remove_);
    sqlite3_reset(remove_);
    if (rc != SQLITE_DONE) return fail("deleting", key), false;
    return true;
}

bool SettingsDatabase::deleteAll() {
    if (!db_ || exec1(db_, "DELETE FROM settings") != SQLITE_OK) return fail("deleting", "*"), false;
    return true;
}

sqlite3_stmt* SettingsDatabase::readRow(std::string_view key, Kind kind) {
    if (!select_) return nullptr;
    sqlite3_reset(select_);
    bindKey(select_, key);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW && sqlite3_column_int(select_, 0) == static_cast<int>(kind)) return select_;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail("reading", key);
    sqlite3_reset(select_);
    return nullptr;
}

std::optional<int> SettingsDatabase::getInt(std::string_view key) {
    sqlite3_stmt* st = readRow(key, Kind::Int);
    if (!st) return std::nullopt;
    int v = sqlite3_column_int(st, 1);
    sqlite3_reset(st);
    return v;
}

std::optional<float> SettingsDatabase::getFloat(std::string_view key) {
    sqlite3_stmt* st = readRow(key, Kind::Float);
    if (!st) return std::nullopt;
    float v = sqlite3_column_type(st, 1) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                        : static_cast<float>(sqlite3_column_double(st, 1));
    sqlite3_reset(st);
    return v;
}

std::optional<std::string> SettingsDatabase::getString(std::string_view key) {
    sqlite3_stmt* st = readRow(key, Kind::String);
    if (!st) return std::nullopt;
    const unsigned char* t = sqlite3_column_text(st, 1);
    std::string v(t ? reinterpret_cast<const char*>(t) : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
    sqlite3_reset(st);
    return v;
}

bool SettingsDatabase::hasKey(std::string_view key) {
    if (!select_) return false;
    sqlite3_reset(select_);
    bindKey(select_, key);
    int rc = sqlite3_step(select_);
    sqlite3_reset(select_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail("reading", key);
    return rc == SQLITE_ROW;
}

bool SettingsDatabase::integrityOk() {
    std::string check;
    return db_ && exec1(db_, "PRAGMA integrity_check", &check) == SQLITE_OK && check == "ok";
}

}  // namespace rm
