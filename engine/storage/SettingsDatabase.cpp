/*
 * Keeps a map of settings in memory in step with one SQLite table. The constructor fills the map
 * through tryOpen and settles on a mode; after each change to the map, that mode decides whether
 * the change is written at once, queued, or left in memory. Queued changes sit in waiting_ and
 * waitingClear_ until writeWaiting commits them together and returns to Disk mode. The getters
 * look only at the map, so they work alike in every mode. The two prepared statements belong to
 * db_ and are released with it in close.
 */
#include "engine/storage/SettingsDatabase.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include <unistd.h>

namespace rm {

namespace fs = std::filesystem;

namespace {

// The kind numbers are those of the Kind enum and are stored in files, so renumbering the enum
// would misread existing rows. In a STRICT table an ANY column keeps a value as it was bound, with
// no conversion between numbers and text.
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
    // Only a row writes to `out`; a statement without one leaves the caller's string alone. The
    // text is copied before the next step, which may free SQLite's own buffer.
    if (rc == SQLITE_ROW && out) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        *out = t ? reinterpret_cast<const char*>(t) : "";
    }
    while (rc == SQLITE_ROW) rc = sqlite3_step(st);
    sqlite3_finalize(st);
    // A finished statement is reported as SQLITE_OK, so callers have a single success code to
    // compare with. This differs from writeOne, which passes SQLITE_DONE through.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Another connection holds the file: nothing is wrong with it.
bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// The key is parameter 1 in both prepared statements. Its length is passed because a string_view
// need not end in a zero, and SQLITE_TRANSIENT makes SQLite take its own copy.
void bindKey(sqlite3_stmt* st, std::string_view key) {
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// integrity_check lists every damaged cell; the log line names the first.
std::string firstProblem(const std::string& report) {
    // A heading followed by the lines A and B gives "A and more"; a single line comes back as it
    // is.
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
    // Files set aside earlier keep their names: with .corrupt-1 and .corrupt-2 present, the result
    // ends in .corrupt-3.
    for (int n = 1;; ++n) {
        fs::path p = file;
        p += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(p, ec)) return p;
    }
}

// A path as an SQLite URI path: every byte but the plainest percent-encoded.
std::string uriPath(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the closing zero. A '?' becomes %3F;
            // left plain, it would end the path and begin the URI's parameters.
            char b[4];
            std::snprintf(b, sizeof b, "%%%02X", c);
            out += b;
        }
    }
    return out;
}

// Asks the system rather than reading permission bits, so a file system mounted read-only counts
// as unwritable too.
bool writable(const fs::path& p) { return ::access(p.c_str(), W_OK) == 0; }

}  // namespace

SettingsDatabase::SettingsDatabase(fs::path file) : file_(std::move(file)) {
    std::error_code ec;
    // A bare file name has no parent path; its folder is the current one.
    fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    fs::create_directories(folder, ec);
    // Asked before tryOpen, which creates a missing file. Only a file that was already there can
    // be read-only or be moved aside.
    bool present = fs::exists(file_, ec);
    // The write-ahead log lives beside the file: a folder we cannot write is as read-only as a
    // file we cannot write. Either is read as it is.
    bool readOnly = present && (!writable(file_) || !writable(folder));
    std::string reason;
    Map read;
    Opened r = tryOpen(file_.string(), readOnly, kBusyWait, read, reason);
    if (r == Opened::Ok) {
        values_ = std::move(read);
        if (readOnly) {
            mode_ = Mode::ReadOnly;
            log().warning("Stored settings '" + file_.string() + "' cannot be written (a read-only file or folder); read as it is, changes last only for this run");
        }
        return;
    }
    // tryOpen has closed the connection, so db_ is null and values_ is empty. The null db_ later
    // tells writeWaiting that the file's own values still have to be read.
    if (r == Opened::Busy) {
        becomeBusy(reason);
        return;
    }

    // Keep the unusable file for whoever wants to look at it; never overwrite or delete it.
    if (present && !readOnly) {
        fs::path aside = asideName(file_);
        fs::rename(file_, aside, ec);
        if (!ec) {
            // A write-ahead log left behind would lie beside the fresh file under the very name
            // SQLite looks for. It also holds changes that belong to the old file.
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
            r = tryOpen(file_.string(), false, kBusyWait, read, reason);
            // The fresh file has no values, so values_ stays empty, and mode_ is still at its
            // default, Disk.
            if (r == Opened::Ok) return;
        } else {
            reason += "; moving it aside failed: " + ec.message();
        }
    }
    // Reached when a new file cannot be created, a read-only one is unusable, the move fails, or
    // the fresh file does not open either. The object stays usable, with db_ null.
    log().error("Stored settings '" + file_.string() + "' cannot be used (" + reason + "); settings last only for this run");
    mode_ = Mode::Memory;
}

SettingsDatabase::~SettingsDatabase() {
    // The last chance for queued changes. It must come before close, because writeWaiting uses the
    // open connection or opens one itself.
    if (mode_ == Mode::Busy && waitingChanges() > 0 && !writeWaiting(kBusyWait))
        log().error("Stored settings '" + file_.string() + "' stayed busy; " + std::to_string(waitingChanges()) +
                    " changes of this run could not be written");
    close();
}

void SettingsDatabase::close() {
    // Statements go before their connection. Finalizing null does nothing and each pointer is
    // cleared, so close may run again, as it does when a failed tryOpen is followed by the
    // destructor.
    for (sqlite3_stmt** st : {&upsert_, &remove_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

sqlite3_stmt* SettingsDatabase::prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and reused for a long time.
    // A failure shows as null, which tryOpen checks for both statements at once.
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) return nullptr;
    return st;
}

SettingsDatabase::Opened SettingsDatabase::tryOpen(const std::string& path, bool readOnly, std::chrono::milliseconds wait,
                                                   Map& out, std::string& why) {
    // The work goes in stages: check the file, read its rows, and only then, for a writable file,
    // set the journal mode, create the table and prepare the statements. A read-only open leaves
    // upsert_ and remove_ null.
    out.clear();
    int lastCode = SQLITE_OK;
    auto failed = [&](int rc, const std::string& what) {
        lastCode = rc;
        // The message has to be built before close, since its text belongs to the connection. When
        // the connection holds no error, as with a code chosen here, the general text for that
        // code is used.
        why = what + ": " + (db_ && sqlite3_errcode(db_) != SQLITE_OK ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        close();
        return isBusy(rc) ? Opened::Busy : Opened::Unusable;
    };
    auto attempt = [&](const std::string& name, int flags) -> Opened {
        int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
        // SQLite usually hands back a handle even when opening fails, and that handle must be
        // closed too; failed does so.
        if (rc != SQLITE_OK) return failed(rc, "open");
        // Set before the first query, since that is where a lock held by another program is first
        // met.
        sqlite3_busy_timeout(db_, static_cast<int>(wait.count()));
        // Check before changing anything, so that a file we refuse is moved aside as it was found;
        // nor may closing a refused file fold its write-ahead log into it.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        std::string check, tables;
        if ((rc = exec1(db_, "PRAGMA integrity_check", &check)) != SQLITE_OK) return failed(rc, "integrity check");
        // The check ran but found damage, so there is no SQLite error code. lastCode stays
        // SQLITE_OK, which also keeps a damaged file from the second, immutable attempt below.
        if (check != "ok") {
            close();
            why = "integrity check: " + firstProblem(check);
            return Opened::Unusable;
        }
        // A count of "0" means a new or empty database: there is nothing to read, and the table is
        // created further down if the file may be written.
        if ((rc = exec1(db_, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'settings'", &tables)) != SQLITE_OK)
            return failed(rc, "schema");
        if (tables != "0") {
            sqlite3_stmt* all = nullptr;
            // Naming the three columns also tests the table's shape: if one is missing, the
            // statement cannot be prepared and the file is unusable.
            if ((rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM settings", -1, &all, nullptr)) != SQLITE_OK)
                return failed(rc, "schema");
            while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
                Entry e;
                e.kind = static_cast<Kind>(sqlite3_column_int(all, 1));
                if (e.kind == Kind::Int) e.i = sqlite3_column_int64(all, 2);
                // Every float is exactly a double, and SQLite keeps doubles bit for bit (a NaN is
                // stored as NULL, which we turn back into a NaN).
                else if (e.kind == Kind::Float)
                    e.d = sqlite3_column_type(all, 2) == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN() : sqlite3_column_double(all, 2);
                else if (const unsigned char* t = sqlite3_column_text(all, 2))
                    e.s.assign(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(all, 2)));
                // The text is fetched before its byte count, so the count is that of the UTF-8
                // form. Using the count rather than a closing zero keeps keys that contain a zero
                // byte whole.
                const unsigned char* k = sqlite3_column_text(all, 0);
                out[std::string(reinterpret_cast<const char*>(k), static_cast<std::size_t>(sqlite3_column_bytes(all, 0)))] = std::move(e);
            }
            // Finalized before rc is looked at, so that a read that broke off releases the
            // statement as well.
            sqlite3_finalize(all);
            if (rc != SQLITE_DONE) return failed(rc, "reading");
        }
        if (!readOnly) {
            std::string mode;
            if ((rc = exec1(db_, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return failed(rc, "journal mode");
            if (mode != "wal") return failed(SQLITE_ERROR, "journal mode " + mode);
            if ((rc = exec1(db_, "PRAGMA synchronous=FULL")) != SQLITE_OK) return failed(rc, "synchronous");
            if (tables == "0" && (rc = exec1(db_, kSchema)) != SQLITE_OK) return failed(rc, "schema");
        }
        if (!readOnly) {
            upsert_ = prepare(
                "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3)"
                " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
            remove_ = prepare("DELETE FROM settings WHERE key = ?1");
            if (!upsert_ || !remove_) return failed(sqlite3_errcode(db_), "statements");
            // The file is accepted now, so closing may again fold the log into it.
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        }
        return Opened::Ok;
    };
    Opened r = attempt(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // A file in write-ahead-log mode needs its shared-memory companion even to be read; in a folder
    // we cannot write it cannot be made. With no log waiting to be folded in, the file alone is
    // the whole of it: read it as one that nothing else changes.
    std::error_code ec;
    // The low byte is the primary result code; SQLite's extended codes add detail in the bits
    // above it.
    int code = lastCode & 0xff;
    if (r == Opened::Unusable && readOnly && (code == SQLITE_CANTOPEN || code == SQLITE_READONLY) && !fs::exists(path + "-wal", ec))
        r = attempt("file:" + uriPath(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    return r;
}

void SettingsDatabase::becomeBusy(const std::string& why) {
    mode_ = Mode::Busy;
    // db_ is null when the file was held from the start; otherwise the connection stays open for
    // the next try.
    if (db_) sqlite3_busy_timeout(db_, 0);  // from now on a change never waits; the next one tries again
    log().warning("Stored settings '" + file_.string() + "' is busy (" + why +
                  "): another program holds it; going on with the settings read so far, changes wait until it is free");
}

void SettingsDatabase::fail(const char* what, std::string_view key) {
    log().error(std::string("Stored settings: ") + what + " '" + std::string(key) + "' failed: " + (db_ ? sqlite3_errmsg(db_) : "not open"));
}

// An empty value means delete. Success is SQLITE_DONE, also when the deleted key was not in the
// table.
int SettingsDatabase::writeOne(const std::string& key, const std::optional<Entry>& value) {
    sqlite3_stmt* st = value ? upsert_ : remove_;
    if (!st) return SQLITE_MISUSE;
    // One statement in autocommit mode: one transaction, committed (and synced) before we return.
    sqlite3_reset(st);
    bindKey(st, key);
    if (value) {
        sqlite3_bind_int(st, 2, static_cast<int>(value->kind));
        if (value->kind == Kind::Int) sqlite3_bind_int64(st, 3, value->i);
        else if (value->kind == Kind::Float) sqlite3_bind_double(st, 3, value->d);
        else sqlite3_bind_text(st, 3, value->s.data(), static_cast<int>(value->s.size()), SQLITE_TRANSIENT);
    }
    int rc = sqlite3_step(st);
    // Leaves the statement ready for its next use and frees what a failed step still holds. The
    // result is the one from the step, taken before this call.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc;
}

bool SettingsDatabase::change(std::string_view key, std::optional<Entry> value) {
    std::string k(key);
    // The map changes first, whatever happens to the file, so the getters see the change in every
    // mode. The value is copied because the write or the queue below still needs it.
    if (value) {
        values_[k] = *value;
    } else if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
    }
    switch (mode_) {
        case Mode::Memory: return true;
        case Mode::ReadOnly: return false;
        case Mode::Busy:
            // One entry per key, and the latest change wins: setting a key to 1, then to 2, then
            // deleting it leaves a single waiting deletion.
            waiting_[k] = std::move(value);
            // With no wait, each later change is also a quick try at writing the whole queue, and
            // the caller is not held up by the other program.
            return writeWaiting(std::chrono::milliseconds(0));
        case Mode::Disk: break;
    }
    int rc = writeOne(k, value);
    if (rc == SQLITE_DONE) return true;
    if (isBusy(rc)) {
        // The change that met the lock becomes the first in the queue. Disk mode starts with the
        // queue empty, so nothing older can be waiting.
        waiting_[k] = std::move(value);
        becomeBusy(sqlite3_errmsg(db_));
        return false;
    }
    fail(value ? "writing" : "deleting", key);
    return false;
}

bool SettingsDatabase::writeWaiting(std::chrono::milliseconds wait) {
    if (!db_) {
        // Held from the start: open it now, and lay this run's changes over what it holds.
        Map read;
        std::string why;
        if (tryOpen(file_.string(), false, wait, read, why) != Opened::Ok) return false;
        // The clear goes before the overlay because the waiting changes were made after it. If the
        // file holds a=1 and b=2 and b=3 is waiting, the result is a=1, b=3 without a clear and
        // b=3 alone with one.
        if (waitingClear_) read.clear();
        for (auto& [k, v] : waiting_) {
            if (v) read[k] = *v;
            else read.erase(k);
        }
        // From here db_ is open, so if the write below fails, the next try skips this merge and
        // goes straight to the transaction.
        values_ = std::move(read);
    }
    sqlite3_busy_timeout(db_, static_cast<int>(wait.count()));
    // IMMEDIATE takes the write lock at the start, so a busy file shows here rather than halfway
    // through the rows.
    bool ok = exec1(db_, "BEGIN IMMEDIATE") == SQLITE_OK;
    if (ok) {
        if (waitingClear_) ok = exec1(db_, "DELETE FROM settings") == SQLITE_OK;
        // Stops at the first failure. The rollback then undoes the rows already written, and the
        // queue is still whole for the next try.
        for (auto it = waiting_.begin(); ok && it != waiting_.end(); ++it) ok = writeOne(it->first, it->second) == SQLITE_DONE;
        ok = ok && exec1(db_, "COMMIT") == SQLITE_OK;
        if (!ok) exec1(db_, "ROLLBACK");
    }
    if (!ok) {
        sqlite3_busy_timeout(db_, 0);
        return false;
    }
    // Counted before the queue is emptied, for the log line below.
    std::size_t n = waitingChanges();
    waiting_.clear();
    waitingClear_ = false;
    mode_ = Mode::Disk;
    // Back on Disk, a single write may again wait this long for a lock before it turns the mode to
    // Busy.
    sqlite3_busy_timeout(db_, static_cast<int>(kBusyWait.count()));
    log().info("Stored settings '" + file_.string() + "' is free again; " + std::to_string(n) + " waiting changes are written");
    return true;
}

bool SettingsDatabase::setInt(std::string_view key, int value) {
    Entry e;
    e.kind = Kind::Int;
    e.i = value;
    return change(key, std::move(e));
}

bool SettingsDatabase::setFloat(std::string_view key, float value) {
    Entry e;
    e.kind = Kind::Float;
    // Widening loses nothing, and getFloat's narrowing gives the same float back: 0.1f is kept as
    // about 0.100000001490116.
    e.d = static_cast<double>(value);
    return change(key, std::move(e));
}

bool SettingsDatabase::setString(std::string_view key, std::string_view value) {
    Entry e;
    e.kind = Kind::String;
    e.s = std::string(value);
    return change(key, std::move(e));
}

bool SettingsDatabase::deleteKey(std::string_view key) { return change(key, std::nullopt); }

bool SettingsDatabase::deleteAll() {
    values_.clear();
    switch (mode_) {
        case Mode::Memory: return true;
        case Mode::ReadOnly: return false;
        case Mode::Busy:
            // A clear overrides everything queued before it. Changes made later join the queue and
            // are written after the clear.
            waiting_.clear();
            waitingClear_ = true;
            return writeWaiting(std::chrono::milliseconds(0));
        case Mode::Disk: break;
    }
    int rc = exec1(db_, "DELETE FROM settings");
    if (rc == SQLITE_OK) return true;
    if (isBusy(rc)) {
        // The queue is empty in Disk mode, so the flag alone records this change; waitingChanges
        // counts it as one.
        waitingClear_ = true;
        becomeBusy(sqlite3_errmsg(db_));
        return false;
    }
    fail("deleting", "*");
    return false;
}

// The pointer leads into values_ and lasts only until that entry is erased or the map is replaced;
// the getters copy from it at once.
const SettingsDatabase::Entry* SettingsDatabase::find(std::string_view key, Kind kind) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == kind ? &it->second : nullptr;
}

std::optional<int> SettingsDatabase::getInt(std::string_view key) const {
    const Entry* e = find(key, Kind::Int);
    if (!e) return std::nullopt;
    return static_cast<int>(e->i);
}

std::optional<float> SettingsDatabase::getFloat(std::string_view key) const {
    const Entry* e = find(key, Kind::Float);
    if (!e) return std::nullopt;
    return static_cast<float>(e->d);
}

std::optional<std::string> SettingsDatabase::getString(std::string_view key) const {
    const Entry* e = find(key, Kind::String);
    if (!e) return std::nullopt;
    return e->s;
}

// The kind is not looked at, so this can be true for a key whose getter of another type returns
// nothing.
bool SettingsDatabase::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// False does not prove damage: it is also the answer when no connection is open, or when a lock
// stops the check.
bool SettingsDatabase::integrityOk() {
    std::string check;
    return db_ && exec1(db_, "PRAGMA integrity_check", &check) == SQLITE_OK && check == "ok";
}

}  // namespace rm
