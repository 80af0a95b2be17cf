#pragma once
// The device's stored settings as the game reads them: int, float and string values by key, with
// the default given when a key is absent (or holds another type). The file is
// "<data folder>/settings.db"; the data folder is the run's (the runner passes --data-dir with
// setRunDataDirectory before the first scene), or else the user's data folder:
// $XDG_DATA_HOME/ravenmoor, or ~/.local/share/ravenmoor. The file opens on first use; see
// SettingsDatabase.h for durability and for what happens to a damaged, busy or read-only file.
#include "engine/core/System.h"
#include "engine/storage/SettingsDatabase.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace rm {

class StoredSettings : public System {
public:
    static constexpr const char* kFileName = "settings.db";

    explicit StoredSettings(World& world) : System(world) {}

    // The data folder of this run, for every world made after the call.
    static void setRunDataDirectory(std::filesystem::path dir);
    static std::filesystem::path runDataDirectory();  // the run's, or else the user's
    // This world's folder, overriding the run's (tests); closes a file opened elsewhere.
    void setDataDirectory(std::filesystem::path dir);
    std::filesystem::path dataDirectory() const;

    int getInt(std::string_view key, int defaultValue = 0);
    float getFloat(std::string_view key, float defaultValue = 0.0f);
    std::string getString(std::string_view key, std::string_view defaultValue = {});
    void setInt(std::string_view key, int value) { database().setInt(key, value); }
    void setFloat(std::string_view key, float value) { database().setFloat(key, value); }
    void setString(std::string_view key, std::string_view value) { database().setString(key, value); }
    bool hasKey(std::string_view key) { return database().hasKey(key); }
    void deleteKey(std::string_view key) { database().deleteKey(key); }
    void deleteAll() { database().deleteAll(); }

    SettingsDatabase& database();  // opens the file on first use

private:
    std::filesystem::path dir_;  // empty: the run's
    std::unique_ptr<SettingsDatabase> db_;
};

}  // namespace rm
