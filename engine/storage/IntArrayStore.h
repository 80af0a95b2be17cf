#pragma once
// Lists of ints kept as one string setting: the Base64 text (RFC 4648 alphabet, padded with '='
// to a multiple of four characters) of a block of one type byte 1 (32-bit integers) followed by
// each number as 4 bytes, two's complement, least significant byte first, in list order. The
// weapon unlocks live in such a list.
//
// Reading gives an empty list when the key is absent, and, with an error line, when the block is
// damaged: "Corrupt preference file for <key>" when its length minus 1 is not a multiple of 4 (or
// the text is not Base64 at all), "<key> is not a Int32 array" when its type byte is not 1.
#include <string>
#include <string_view>
#include <vector>

namespace rm {

class StoredSettings;

class IntArrayStore {
public:
    static constexpr unsigned char kInt32Type = 1;
    static constexpr const char* kInt32TypeName = "Int32";

    static void store(StoredSettings& settings, std::string_view key, const std::vector<int>& values);
    static std::vector<int> read(StoredSettings& settings, std::string_view key);

    static std::string encode(const std::vector<int>& values);
    // `key` only names the list in error lines.
    static std::vector<int> decode(std::string_view key, std::string_view text);
};

// RFC 4648 Base64 with padding; decoding is strict (length, alphabet and padding) and returns
// false on any fault.
std::string base64Encode(const std::vector<unsigned char>& bytes);
bool base64Decode(std::string_view text, std::vector<unsigned char>& out);

}  // namespace rm
