// The scene table of a folder: the names scenes are loaded by, the first one the game's start.
#include "engine/content/SceneTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace rm;
namespace fs = std::filesystem;

namespace {

// A scratch directory holding menu.json and level.json but no table until table() is called. The
// process id in the path keeps test programs running side by side apart, and the first remove_all
// clears what a dead run left. Tests in one process share the path, so two Folders must not be
// alive at once.
struct Folder {
    fs::path dir = fs::temp_directory_path() / ("ravenmoor-table-" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* s : {"menu", "level"}) std::ofstream(dir / (std::string(s) + ".json")) << "{}";
    }
    ~Folder() { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // reader opens it; a second call replaces the first table.
    void table(const std::string& text) { std::ofstream(dir / kSceneTableFile) << text; }
};

TEST(SceneTable, NamesInTheirOrderSkippingCommentsAndBlankLines) {
    Folder f;
    f.table("# the start first\n\n  level  \nmenu\r\n");
    std::vector<std::string> names;
    Diagnostics d;
    // Starts true so that the check below shows the call itself clears it.
    bool unreadable = true;
    EXPECT_TRUE(readSceneTable(f.dir.string(), names, d, unreadable));
    EXPECT_EQ(names, (std::vector<std::string>{"level", "menu"}));
    EXPECT_TRUE(d.empty());
    EXPECT_FALSE(unreadable);
}

TEST(SceneTable, AFolderWithoutATableHasNone) {
    Folder f;
    // A name left from earlier use must be cleared, even though a missing table counts as success.
    std::vector<std::string> names{"stale"};
    Diagnostics d;
    bool unreadable = true;
    EXPECT_TRUE(readSceneTable(f.dir.string(), names, d, unreadable));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(unreadable);
}

TEST(SceneTable, EveryBadLineIsReportedWhereItIs) {
    Folder f;
    f.table("menu\n../menu\nsub/level\nlevel.json\nmenu\nmissing\n");
    std::vector<std::string> names;
    Diagnostics d;
    bool unreadable = false;
    EXPECT_FALSE(readSceneTable(f.dir.string(), names, d, unreadable));
    EXPECT_FALSE(unreadable);
    ASSERT_EQ(d.size(), 5u) << d.text();
    const std::string file = (f.dir / kSceneTableFile).string();
    EXPECT_EQ(d[0].text(), file + ":2:1: error: scene name \"../menu\" is not a plain file name (no folders, no \"..\")");
    EXPECT_EQ(d[1].line, 3);
    EXPECT_EQ(d[2].text(), file + ":4:1: error: scene name \"level.json\": write the name without \".json\"");
    EXPECT_EQ(d[3].text(), file + ":5:1: error: scene \"menu\" is listed twice");
    EXPECT_EQ(d[4].text(), file + ":6:1: error: scene \"missing\" has no scene file missing.json beside the table");

    // A table of comments alone fails, unlike an absent one. It gets its own Diagnostics because d
    // still holds the five above.
    f.table("# nothing\n");
    Diagnostics empty;
    EXPECT_FALSE(readSceneTable(f.dir.string(), names, empty, unreadable));
    EXPECT_NE(empty.text().find("the scene table names no scene"), std::string::npos);
}

}  // namespace
