/*
 * Chooses the folder of the settings file and opens the database there on first use. A folder set
 * on the object comes before the run's, which comes before the environment's. Every read and write
 * passes through database(), so the folder should be set before the first of them.
 */
#include "engine/storage/StoredSettings.h"

#include <cstdlib>

namespace rm {

namespace fs = std::filesystem;

namespace {
fs::path& runDir() {
    // A static inside the function is built on first call, so it is ready even for code that runs
    // during static initialization.
    static fs::path dir;
    return dir;
}
}  // namespace

void StoredSettings::setRunDataDirectory(fs::path dir) { runDir() = std::move(dir); }

fs::path StoredSettings::runDataDirectory() {
    if (!runDir().empty()) return runDir();
    // A variable that is set but empty counts as unset. With neither variable usable, the folder
    // is relative to the current directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "ravenmoor";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "ravenmoor";
    return fs::path("ravenmoor-data");
}

void StoredSettings::setDataDirectory(fs::path dir) {
    dir_ = std::move(dir);
    // Dropping the database runs its destructor, which tries once more to write waiting changes.
    // If the path comes out the same, the open file is kept.
    if (db_ && db_->file() != dataDirectory() / kFileName) db_.reset();
}

fs::path StoredSettings::dataDirectory() const { return dir_.empty() ? runDataDirectory() : dir_; }

SettingsDatabase& StoredSettings::database() {
    // The path is fixed here: a run folder set later does not move a database already open.
    if (!db_) db_ = std::make_unique<SettingsDatabase>(dataDirectory() / kFileName);
    return *db_;
}

int StoredSettings::getInt(std::string_view key, int defaultValue) { return database().getInt(key).value_or(defaultValue); }

float StoredSettings::getFloat(std::string_view key, float defaultValue) {
    return database().getFloat(key).value_or(defaultValue);
}

std::string StoredSettings::getString(std::string_view key, std::string_view defaultValue) {
    auto v = database().getString(key);
    // value_or would not compile here, as a string_view converts to a string only explicitly.
    return v ? std::move(*v) : std::string(defaultValue);
}

}  // namespace rm
