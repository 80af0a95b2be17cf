/*
 * Packs a list of ints into one text value and unpacks it again. Storing runs from the ints to a
 * byte block to Base64 text to the settings; reading goes the other way and checks the text, the
 * block length and the type byte before it builds a number. The list {5} becomes the bytes 1, 5,
 * 0, 0, 0 and then the text "AQUAAAA=".
 */
#include "engine/storage/IntArrayStore.h"

#include "engine/core/Log.h"
#include "engine/storage/StoredSettings.h"

#include <cstdint>

namespace rm {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet, so the two must change together. The padding sign gives -1 too, which is
// how a '=' in the first two places of a group gets refused.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string base64Encode(const std::vector<unsigned char>& bytes) {
    std::string out;
    // Rounds up to whole groups of three bytes: 5 bytes give (5 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = std::uint32_t(bytes[i]) << 16;
        // The last group may hold one or two bytes. Its missing bytes stay zero in n, and '='
        // takes the place of the characters that would carry only those zeros.
        std::size_t left = bytes.size() - i;
        if (left > 1) n |= std::uint32_t(bytes[i + 1]) << 8;
        if (left > 2) n |= bytes[i + 2];
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += left > 1 ? kAlphabet[n >> 6 & 63] : '=';
        out += left > 2 ? kAlphabet[n & 63] : '=';
    }
    return out;
}

bool base64Decode(std::string_view text, std::vector<unsigned char>& out) {
    // A refused text may leave the bytes of its earlier groups in `out`, so the result counts only
    // when true is returned. Empty text is valid and gives no bytes.
    out.clear();
    if (text.size() % 4 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = (text[i + 3] == '=') + (text[i + 2] == '=');
        if (pad && !last) return false;
        if (text[i + 2] == '=' && text[i + 3] != '=') return false;
        std::uint32_t n = 0;
        // Only the characters before the padding are looked up: with pad 2 the group carries two
        // sextets and yields one byte.
        for (std::size_t k = 0; k < 4 - static_cast<std::size_t>(pad); ++k) {
            int s = sextet(text[i + k]);
            if (s < 0) return false;
            n |= std::uint32_t(s) << (18 - 6 * k);
        }
        out.push_back(static_cast<unsigned char>(n >> 16));
        if (pad < 2) out.push_back(static_cast<unsigned char>(n >> 8));
        if (pad < 1) out.push_back(static_cast<unsigned char>(n));
    }
    return true;
}

std::string IntArrayStore::encode(const std::vector<int>& values) {
    std::vector<unsigned char> block;
    block.reserve(1 + 4 * values.size());
    block.push_back(kInt32Type);
    for (int v : values) {
        // Shifting the unsigned form gives the same bytes for negative numbers: -2 becomes 254,
        // 255, 255, 255.
        auto u = static_cast<std::uint32_t>(v);
        for (int b = 0; b < 4; ++b) block.push_back(static_cast<unsigned char>(u >> (8 * b)));
    }
    return base64Encode(block);
}

std::vector<int> IntArrayStore::decode(std::string_view key, std::string_view text) {
    std::vector<unsigned char> block;
    // The empty test must come before the subtraction, which would wrap around on an unsigned
    // size. A block of the type byte alone passes and gives an empty list.
    if (!base64Decode(text, block) || block.empty() || (block.size() - 1) % 4 != 0) {
        log().error("Corrupt preference file for " + std::string(key));
        return {};
    }
    if (block[0] != kInt32Type) {
        log().error(std::string(key) + " is not a " + kInt32TypeName + " array");
        return {};
    }
    std::vector<int> values;
    values.reserve((block.size() - 1) / 4);
    for (std::size_t i = 1; i < block.size(); i += 4) {
        std::uint32_t u = 0;
        for (int b = 0; b < 4; ++b) u |= std::uint32_t(block[i + b]) << (8 * b);
        values.push_back(static_cast<int>(u));
    }
    return values;
}

void IntArrayStore::store(StoredSettings& settings, std::string_view key, const std::vector<int>& values) {
    settings.setString(key, encode(values));
}

std::vector<int> IntArrayStore::read(StoredSettings& settings, std::string_view key) {
    // A list that was never stored returns here, before decode could log it as corrupt.
    if (!settings.hasKey(key)) return {};
    return decode(key, settings.getString(key));
}

}  // namespace rm
