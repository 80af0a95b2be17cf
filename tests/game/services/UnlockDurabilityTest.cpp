// A phone may kill the app while the congratulations show: the unlocked weapon must already be on
// disk then. The unlocking process is killed with SIGKILL the moment the dialog opens.
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/storage/IntArrayStore.h"
#include "engine/storage/SettingsDatabase.h"
#include "engine/storage/StorageTestSupport.h"
#include "engine/storage/StoredSettings.h"
#include "game/services/UnlockManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace rm;

namespace {

// In the child: a weapon menu with weapons 0 and 1 stored; unlocks weapon 2 and, when the
// success dialog opens, reports and waits to be killed.
[[noreturn]] void unlockAndHang(const std::filesystem::path& dir, int ackFd) {
    log().setStdout(false);
    World world;
    world.system<StoredSettings>().setDataDirectory(dir);
    IntArrayStore::store(world.system<StoredSettings>(), "unlockedIds", {0, 1});
    const char* menu = R"({"objects": [{"name": "AlertDialogManager", "components": [{"type": "DialogManager"}]},
        {"name": "UnlockManager", "components": [{"type": "UnlockManager", "gridViewWithChilds": "Grid"}]},
        {"name": "Grid", "children": [{"name": "A"}, {"name": "B"}, {"name": "C", "children": [{"name": "lock-icon"}]}]}]})";
    if (!loadSceneText(world, menu, "menu.json").ok) _exit(3);
    world.setTraceSink([ackFd](const std::string& kind, const std::vector<TraceField>& fields) {
        if (kind != "dialog") return;
        for (auto& f : fields)
            if (f.key == "title" && f.json == "\"Congratulations\"") {
                char ok = 1;
                if (::write(ackFd, &ok, 1) != 1) _exit(4);
                for (;;) ::pause();
            }
    });
    world.step();
    UnlockManager::currentUnlockID(world) = 2;
    UnlockManager::instance(world)->UnlockItem();
    _exit(5);  // the dialog never opened
}

}  // namespace

TEST(UnlockDurability, TheUnlockedWeaponIsOnDiskBeforeTheCongratulationsShow) {
    rmtest::TempDir dir;
    int fd = -1;
    pid_t child = rmtest::forkWithPipe(fd);
    ASSERT_GE(child, 0);
    if (child == 0) unlockAndHang(dir.path(), fd);
    char ack = 0;
    ASSERT_EQ(::read(fd, &ack, 1), 1) << "the child never showed the dialog";
    ASSERT_TRUE(rmtest::killNow(child));
    ::close(fd);

    SettingsDatabase db(dir.path() / StoredSettings::kFileName);
    EXPECT_TRUE(db.movedAside().empty());
    auto text = db.getString("unlockedIds");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(IntArrayStore::decode("unlockedIds", *text), (std::vector<int>{0, 1, 2}));
}
