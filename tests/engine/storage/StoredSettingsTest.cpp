/*
 * Checks that settings survive a restart, played by a second World on the same folder, and what
 * happens when the file or folder cannot be used. Values go in through StoredSettings and are
 * judged by reopening, by captured log lines or by a separate SQLite connection. An unusable file
 * is moved aside for an empty one, while a folder that cannot be made leaves the settings in
 * memory. The folder chosen for the run is process-wide state, so the last test clears it before
 * and after use.
 */
#include "StorageTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/StoredSettings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace rm;

namespace {

// Worlds are locals of the test bodies, so they are gone before dir deletes the folder under them.
class StoredSettingsTest : public ::testing::Test {
protected:
    // A new world opening the same folder: what the next start of the app sees.
    std::unique_ptr<World> reopen() {
        auto w = std::make_unique<World>();
        w->system<StoredSettings>().setDataDirectory(dir.path());
        return w;
    }
    std::filesystem::path file() const { return dir.path() / StoredSettings::kFileName; }
    rmtest::TempDir dir;
};

}  // namespace

TEST_F(StoredSettingsTest, ValuesSurviveClosingAndReopening) {
    // Values that a detour through decimal text or a plain == could lose or hide: the sign of
    // -0.0f, the smallest subnormal, a fraction with no exact decimal, infinity and NaN.
    const float floats[] = {0.1f, -0.0f, 1e-45f, std::numeric_limits<float>::max(), 1.0f / 3.0f,
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    // Serves as both key and value; its quotes and semicolon would break any SQL statement built
    // by pasting text together.
    const std::string tricky = "it's \"quoted\"; DROP TABLE settings; -- \xd0\x9d\xd0\xb0\xd0\xb7\xd0\xb0\xd0\xb4";
    {
        // The inner scope destroys this world first, so the values checked below can only come
        // from the file.
        auto w = reopen();
        auto& s = w->system<StoredSettings>();
        s.setInt("rate_game", 1);
        s.setInt("show_ads_time", -7);
        s.setInt("rate_game", 2);  // replaces
        for (std::size_t i = 0; i < std::size(floats); ++i) s.setFloat("f" + std::to_string(i), floats[i]);
        s.setString(tricky, tricky);
        s.setString("gone", "x");
        s.deleteKey("gone");
    }
    auto w = reopen();
    auto& s = w->system<StoredSettings>();
    EXPECT_EQ(s.getInt("rate_game"), 2);
    EXPECT_EQ(s.getInt("show_ads_time"), -7);
    // Comparing bits tells -0.0f (0x80000000) from 0.0f, which == does not, and lets NaN match
    // itself. For NaN the low 22 bits are set on both sides, so its payload may differ while sign,
    // exponent and quiet bit must agree.
    for (std::size_t i = 0; i < std::size(floats); ++i)  // bit for bit
        EXPECT_EQ(std::bit_cast<std::uint32_t>(s.getFloat("f" + std::to_string(i))) | (std::isnan(floats[i]) ? 0x3fffffu : 0u),
                  std::bit_cast<std::uint32_t>(floats[i]) | (std::isnan(floats[i]) ? 0x3fffffu : 0u))
            << floats[i];
    EXPECT_EQ(s.getString(tricky), tricky);
    EXPECT_TRUE(s.hasKey(tricky));
    EXPECT_FALSE(s.hasKey("gone"));
    EXPECT_EQ(s.getString("gone", "fallback"), "fallback");
    // A value of another type reads as absent, but the key is there.
    EXPECT_EQ(s.getInt("f0", 99), 99);
    EXPECT_EQ(s.getString("rate_game", "none"), "none");
    EXPECT_TRUE(s.hasKey("f0"));

    // The file is in write-ahead-log mode and whole.
    EXPECT_TRUE(s.database().integrityOk());
    // Write-ahead logging is recorded in the file itself, so an independent connection sees the
    // mode too.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST_F(StoredSettingsTest, AnUnusableFileIsMovedAsideAndReported) {
    // A real settings file with its inner pages overwritten, so that the header still reads.
    auto damaged = [&] {
        sqlite3* raw = nullptr;
        sqlite3_open(file().c_str(), &raw);
        sqlite3_exec(raw,
                     "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value ANY) STRICT;"
                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                     " INSERT INTO settings SELECT 'key' || i, 2, printf('%.200c', 'v') FROM n;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        std::string bytes = rmtest::readFile(file());
        // The 401 rows of 200 characters fill many pages. Starting past 4096 spares the first
        // page, with the file header and the schema, so the file opens and only the integrity
        // check finds the damage.
        for (std::size_t i = 4096 + 100; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
        return bytes;
    };
    auto wrongShape = [&] {
        sqlite3* raw = nullptr;
        sqlite3_open(file().c_str(), &raw);
        // A sound database whose table merely has other columns, so it gets past the integrity
        // check and fails on the schema.
        sqlite3_exec(raw, "CREATE TABLE settings (name TEXT, data BLOB)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        return rmtest::readFile(file());
    };
    struct Case {
        const char* name;
        std::function<std::string()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"not a database", [] { return std::string("this is a text file, not settings\n") + std::string(5000, 'x'); },
         "file is not a database"},
        {"damaged pages", damaged, "integrity check: On tree page"},
        {"another program's table", wrongShape, "schema: no such column: key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An emptied folder holds no aside file from the previous case, so the expected name ends
        // in 1 each time.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        std::string original = c.make();
        // A leftover log beside the file could be applied to the bytes written next; remove does
        // nothing if there is none.
        std::filesystem::remove(file().string() + "-wal");
        std::filesystem::remove(file().string() + "-shm");
        rmtest::writeFile(file(), original);

        LogCapture logs;
        auto w = reopen();
        auto& s = w->system<StoredSettings>();
        EXPECT_FALSE(s.hasKey("key1"));  // the game goes on with empty settings
        std::filesystem::path aside = file().string() + ".corrupt-1";
        auto errors = logs.texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("Stored settings '" + file().string() + "' could not be used (", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("moved aside to '" + aside.string() + "', starting with empty settings"), std::string::npos)
            << errors[0];
        EXPECT_TRUE(rmtest::readFile(aside) == original);  // kept, byte for byte
        EXPECT_EQ(s.database().movedAside(), aside);
        s.setInt("rate_game", 1);
        // The first world is still open here, so the value must have reached the new file without
        // waiting for a close.
        EXPECT_EQ(reopen()->system<StoredSettings>().getInt("rate_game"), 1);
    }
}

TEST_F(StoredSettingsTest, AFolderThatCannotBeMadeKeepsSettingsInMemoryForTheRun) {
    // A plain file in the middle of the path makes creating the folder fail even for root, which
    // permissions would not.
    rmtest::writeFile(dir.path() / "plain-file", "x");
    LogCapture logs;
    World w;
    auto& s = w.system<StoredSettings>();
    s.setDataDirectory(dir.path() / "plain-file" / "data");
    s.setInt("rate_game", 3);
    EXPECT_EQ(s.getInt("rate_game"), 3);
    EXPECT_TRUE(s.database().inMemory());
    ASSERT_EQ(logs.texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(logs.texts(LogLevel::Error)[0].find("settings last only for this run"), std::string::npos);
}

TEST(StoredSettingsFolderTest, TheRunsFolderWinsOverTheUsersFolder) {
    struct KeepEnv {
        std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
        ~KeepEnv() { ::setenv("HOME", home.c_str(), 1); }
    } keep;
    // An empty path clears the run's folder, leaving the environment to decide: XDG_DATA_HOME
    // first, then .local/share under HOME.
    StoredSettings::setRunDataDirectory({});
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(StoredSettings::runDataDirectory(), std::filesystem::path("/xdg/data/ravenmoor"));
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(StoredSettings::runDataDirectory(), std::filesystem::path("/home/player/.local/share/ravenmoor"));
    // Taken exactly as given, with no ravenmoor appended, and picked up by a new world without
    // setDataDirectory.
    StoredSettings::setRunDataDirectory("/run/data");
    World w;
    EXPECT_EQ(w.system<StoredSettings>().dataDirectory(), std::filesystem::path("/run/data"));
    StoredSettings::setRunDataDirectory({});
}
