#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Scenes that read and write stored settings (the arena's unlocked weapons) run here, and in
    // the runs these tests start, without touching the user's own data folder.
    std::string dir = (std::filesystem::temp_directory_path() / "ravenmoor-test-data-XXXXXX").string();
    bool own = mkdtemp(dir.data()) != nullptr;
    if (own) setenv("XDG_DATA_HOME", dir.c_str(), 1);
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    if (own) std::filesystem::remove_all(dir, ec);
    return result;
}
