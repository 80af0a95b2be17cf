// The settings file as other programs share it: one holds it locked or writes to it, or the file
// sits where we may not write. None of that is damage; the file is never moved aside for it.
#include "StorageTestSupport.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace rm;

namespace {

// A second process that opens the file with SQLite, runs `sql` (which leaves a lock held), says
// so, and lets go when told to.
class Holder {
public:
    Holder(const std::filesystem::path& file, const char* sql) {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            sqlite3* db = nullptr;
            if (sqlite3_open(file.c_str(), &db) != SQLITE_OK || sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                _exit(3);
            char c = 1;
            if (::write(up[1], &c, 1) != 1) _exit(4);
            if (::read(down[0], &c, 1) != 1) _exit(5);  // until told (or the parent is gone)
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        release_ = down[1];
        char c = 0;
        holding_ = ::read(up[0], &c, 1) == 1;
        ::close(up[0]);
    }
    ~Holder() { release(); }
    bool holding() const { return holding_; }
    // Lets go and waits for the process to end; true if it ended well.
    bool release() {
        if (pid_ <= 0) return false;
        char c = 1;
        [[maybe_unused]] auto n = ::write(release_, &c, 1);
        ::close(release_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

std::vector<std::string> withText(const LogCapture& logs, const std::string& part) {
    std::vector<std::string> out;
    for (auto& t : logs.texts())
        if (t.find(part) != std::string::npos) out.push_back(t);
    return out;
}

class SharedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsDatabase db(file());
        ASSERT_TRUE(db.setInt("rate_game", 5));
        ASSERT_TRUE(db.setString("unlockedIds", "AQID"));
    }
    std::filesystem::path file() const { return dir.path() / "settings.db"; }
    bool asideExists() const { return std::filesystem::exists(file().string() + ".corrupt-1"); }
    rmtest::TempDir dir;
};

}  // namespace

TEST_F(SharedFileTest, AFileLockedByAnotherProgramIsBusyNotCorruptAndGetsTheChangesOnceFree) {
    // Exclusive locking: not even a reader gets in while the other program holds it.
    Holder other(file(), "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE settings SET value = value WHERE 0;");
    ASSERT_TRUE(other.holding());
    LogCapture logs;
    auto db = std::make_unique<SettingsDatabase>(file());
    EXPECT_TRUE(db->busy());
    EXPECT_TRUE(db->movedAside().empty());
    EXPECT_FALSE(asideExists());
    EXPECT_FALSE(db->inMemory());
    auto busy = withText(logs, "is busy (");
    ASSERT_EQ(busy.size(), 1u);
    EXPECT_NE(busy[0].find("going on with the settings read so far, changes wait until it is free"), std::string::npos) << busy[0];
    EXPECT_TRUE(logs.texts(LogLevel::Error).empty());
    // Nothing could be read; a change is kept and read back at once, and waits.
    EXPECT_FALSE(db->getInt("rate_game"));
    EXPECT_FALSE(db->setInt("score", 7));
    EXPECT_FALSE(db->setInt("rate_game", 6));
    EXPECT_EQ(db->getInt("score"), 7);
    EXPECT_EQ(db->waitingChanges(), 2u);
    EXPECT_EQ(withText(logs, "is busy (").size(), 1u);  // one line, not one a change

    ASSERT_TRUE(other.release());
    EXPECT_TRUE(db->setString("last", "x"));  // finds the file free: everything is written
    EXPECT_FALSE(db->busy());
    EXPECT_EQ(db->waitingChanges(), 0u);
    EXPECT_EQ(withText(logs, "is free again; 3 waiting changes are written").size(), 1u);
    // What the file held is read now, under this run's changes.
    EXPECT_EQ(db->getString("unlockedIds"), "AQID");
    EXPECT_EQ(db->getInt("rate_game"), 6);
    db.reset();

    SettingsDatabase again(file());
    EXPECT_TRUE(again.integrityOk());
    EXPECT_EQ(again.getInt("rate_game"), 6);
    EXPECT_EQ(again.getInt("score"), 7);
    EXPECT_EQ(again.getString("last"), "x");
    EXPECT_EQ(again.getString("unlockedIds"), "AQID");
}

TEST_F(SharedFileTest, WhileAnotherProgramWritesReadsGoOnAndChangesAreWrittenWhenTheSettingsClose) {
    auto db = std::make_unique<SettingsDatabase>(file());
    ASSERT_FALSE(db->busy());
    Holder other(file(), "BEGIN IMMEDIATE; INSERT INTO settings VALUES ('theirs', 0, 1);");
    ASSERT_TRUE(other.holding());
    LogCapture logs;
    EXPECT_EQ(db->getInt("rate_game"), 5);  // read when the file opened
    EXPECT_FALSE(db->setInt("a", 1));       // waits once, then goes on
    EXPECT_TRUE(db->busy());
    EXPECT_FALSE(db->setInt("b", 2));  // no wait now
    EXPECT_FALSE(db->deleteKey("unlockedIds"));
    EXPECT_FALSE(db->hasKey("unlockedIds"));
    EXPECT_EQ(withText(logs, "is busy (").size(), 1u);
    EXPECT_TRUE(logs.texts(LogLevel::Error).empty());
    ASSERT_TRUE(other.release());
    db.reset();  // closing writes what waits
    EXPECT_EQ(withText(logs, "is free again; 3 waiting changes are written").size(), 1u);

    SettingsDatabase again(file());
    EXPECT_EQ(again.getInt("a"), 1);
    EXPECT_EQ(again.getInt("b"), 2);
    EXPECT_FALSE(again.hasKey("unlockedIds"));
    EXPECT_EQ(again.getInt("theirs"), 1);  // the other program's write is kept too
    EXPECT_EQ(again.getInt("rate_game"), 5);
}

TEST_F(SharedFileTest, ChangesStillWaitingWhenTheSettingsCloseAreReportedLost) {
    auto db = std::make_unique<SettingsDatabase>(file());
    Holder other(file(), "BEGIN IMMEDIATE; INSERT INTO settings VALUES ('theirs', 0, 1);");
    ASSERT_TRUE(other.holding());
    LogCapture logs;
    EXPECT_FALSE(db->setInt("a", 1));
    db.reset();
    auto lost = logs.texts(LogLevel::Error);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0], "Stored settings '" + file().string() + "' stayed busy; 1 changes of this run could not be written");
    ASSERT_TRUE(other.release());
    SettingsDatabase again(file());
    EXPECT_FALSE(again.hasKey("a"));
    EXPECT_EQ(again.getInt("rate_game"), 5);
}

TEST_F(SharedFileTest, AFileInAReadOnlyFolderOrReadOnlyItselfIsStillRead) {
    // Root writes anything whatever the modes say, so the reading is done by a process that
    // has dropped to an ordinary user.
    struct Case {
        const char* name;
        mode_t folder, file;
    };
    for (Case c : {Case{"read-only folder", 0555, 0666}, Case{"read-only file", 0777, 0444}}) {
        SCOPED_TRACE(c.name);
        std::string before = rmtest::readFile(file());
        ASSERT_EQ(::chmod(file().c_str(), c.file), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), c.folder), 0);
        int fd = -1;
        pid_t child = rmtest::forkWithPipe(fd);
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(9);
            std::string problems;
            auto expect = [&](bool ok, const char* what) {
                if (!ok) problems += std::string(what) + "; ";
            };
            {
                LogCapture logs;
                SettingsDatabase db(file());
                expect(db.readOnly(), "not read-only");
                expect(db.getInt("rate_game") == 5, "rate_game not read");
                expect(db.getString("unlockedIds") == "AQID", "unlockedIds not read");
                expect(db.movedAside().empty(), "moved aside");
                expect(!db.setInt("rate_game", 9), "a write reported as on disk");
                expect(db.getInt("rate_game") == 9, "the change is not kept for the run");
                auto lines = logs.texts();
                expect(lines.size() == 1 && lines[0].find("cannot be written (a read-only file or folder); read as it is, "
                                                          "changes last only for this run") != std::string::npos,
                       "not one warning line");
                expect(logs.texts(LogLevel::Error).empty(), "an error line");
                if (!problems.empty())
                    for (auto& l : logs.texts()) problems += "[" + l + "] ";
            }
            [[maybe_unused]] auto n = ::write(fd, problems.data(), problems.size());
            _exit(problems.empty() ? 0 : 1);
        }
        std::string problems;
        char buf[256];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) problems.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << problems;
        ::chmod(dir.path().c_str(), 0755);
        ::chmod(file().c_str(), 0644);
        EXPECT_EQ(rmtest::readFile(file()), before);  // untouched
        EXPECT_FALSE(asideExists());
    }
}
