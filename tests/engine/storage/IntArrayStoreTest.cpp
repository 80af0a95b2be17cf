/*
 * Pins the text form of a stored integer list: one type byte, then four little-endian bytes per
 * element, all in Base64. The tests go from encoding and round trips, through damaged text, to
 * lists kept as string values in StoredSettings. Each LogCapture is made before the calls it
 * watches, because silence or the exact error text is part of the result.
 */
#include "StorageTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/IntArrayStore.h"
#include "engine/storage/StoredSettings.h"

#include <gtest/gtest.h>

#include <climits>

using namespace rm;

TEST(IntArrayStoreTest, EncodesAListAsBase64OfATypedLittleEndianBlock) {
    // Block 01 | 00 00 00 00 | 01 00 00 00 | 02 00 00 00, in groups of three bytes:
    // 01 00 00 -> AQAA, 00 00 01 -> AAAB, 00 00 00 -> AAAA, 02 00 00 -> AgAA, 00 -> AA==.
    EXPECT_EQ(IntArrayStore::encode({0, 1, 2}), "AQAAAAABAAAAAgAAAA==");
    // No elements still leaves the type byte 01, so an empty list differs from the empty string,
    // which decode reports as corrupt.
    EXPECT_EQ(IntArrayStore::encode({}), "AQ==");
    // -1 is FF FF FF FF; 258 is 02 01 00 00: 01 FF FF | FF FF 02 | 01 00 00.
    EXPECT_EQ(IntArrayStore::encode({-1, 258}), "Af////8CAQAA");

    LogCapture logs;
    // INT_MIN and INT_MAX cover both ends of the four-byte range.
    const std::vector<int> lists[] = {{0, 1, 2}, {}, {5, 5}, {INT_MIN, -1, INT_MAX}};
    for (const auto& l : lists) EXPECT_EQ(IntArrayStore::decode("unlockedIds", IntArrayStore::encode(l)), l);
    EXPECT_TRUE(logs.lines().empty());
}

TEST(IntArrayStoreTest, DamagedBlocksLogTheirErrorAndReadAsEmpty) {
    struct Case {
        const char* text;
        const char* logged;
    };
    // A whole block has 1 + 4n bytes, so 3 and 6 are refused by length; the last two have a valid
    // 5 bytes and fail on a type byte other than 01.
    const Case cases[] = {
        {"AQAA", "Corrupt preference file for unlockedIds"},          // 01 00 00: length 3
        {"AQAAAAAB", "Corrupt preference file for unlockedIds"},      // 6 bytes
        {"", "Corrupt preference file for unlockedIds"},              // no type byte at all
        {"AQ=A", "Corrupt preference file for unlockedIds"},          // not Base64
        {"AgAAAAA=", "unlockedIds is not a Int32 array"},             // 02 00 00 00 00
        {"BQAAAAA=", "unlockedIds is not a Int32 array"},             // 05 00 00 00 00
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture logs;
        EXPECT_TRUE(IntArrayStore::decode("unlockedIds", c.text).empty());
        EXPECT_EQ(logs.texts(LogLevel::Error), (std::vector<std::string>{c.logged}));
    }
}

TEST(IntArrayStoreTest, StoresUnderAKeyOfTheSettings) {
    rmtest::TempDir dir;
    World w;
    auto& s = w.system<StoredSettings>();
    s.setDataDirectory(dir.path());
    LogCapture logs;
    EXPECT_TRUE(IntArrayStore::read(s, "unlockedIds").empty());  // absent: empty, nothing logged
    EXPECT_TRUE(logs.lines().empty());
    IntArrayStore::store(s, "unlockedIds", {0, 1, 2});
    EXPECT_EQ(s.getString("unlockedIds"), "AQAAAAABAAAAAgAAAA==");
    auto list = IntArrayStore::read(s, "unlockedIds");
    list.push_back(2);  // duplicates are kept
    IntArrayStore::store(s, "unlockedIds", list);
    EXPECT_EQ(IntArrayStore::read(s, "unlockedIds"), (std::vector<int>{0, 1, 2, 2}));
}
