// A phone kills apps without warning: a value whose write has returned must be there after a kill
// at any moment, and the file must be whole.
#include "StorageTestSupport.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsDatabase.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using namespace rm;

namespace {

// In the child: writes counter = n and "k<n>" = n for n = first, first + 1, ... and reports every
// n whose two writes have returned; never stops by itself.
[[noreturn]] void writeForever(const std::filesystem::path& file, int first, int ackFd) {
    SettingsDatabase db(file);
    for (int n = first;; ++n) {
        if (!db.setInt("counter", n) || !db.setString("k" + std::to_string(n), std::to_string(n))) _exit(3);
        if (::write(ackFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
    }
}

}  // namespace

TEST(DurabilityTest, AKillMidStreamLosesNoAcknowledgedWriteAndLeavesTheFileWhole) {
    rmtest::TempDir dir;
    const auto file = dir.path() / "settings.db";
    int next = 1;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fd = -1;
        pid_t child = rmtest::forkWithPipe(fd);
        ASSERT_GE(child, 0);
        if (child == 0) writeForever(file, next, fd);
        // Let it acknowledge a good number of writes, then kill it while it is writing the next.
        int last = next - 1, n = 0, seen = 0;
        while (seen < 60 && ::read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n)) last = n, ++seen;
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself: " << status;
        while (::read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n)) last = n;  // acks still in the pipe
        ::close(fd);
        ASSERT_GE(last, next + 59);

        LogCapture logs;
        SettingsDatabase db(file);
        EXPECT_TRUE(logs.lines().empty());  // opened as it was: nothing moved aside
        EXPECT_TRUE(db.movedAside().empty());
        EXPECT_TRUE(db.integrityOk());
        // The last acknowledged value, or the one after it if that commit beat the kill.
        int counter = db.getInt("counter").value_or(-1);
        EXPECT_TRUE(counter == last || counter == last + 1) << "counter " << counter << ", last acknowledged " << last;
        for (int k = 1; k <= last; ++k) ASSERT_EQ(db.getString("k" + std::to_string(k)), std::to_string(k)) << k;
        // Go on after the last acknowledged pair: a counter that beat the kill may lack its "k".
        next = last + 1;
    }
}
