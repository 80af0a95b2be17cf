/*
 * Turns RIFF/WAVE bytes into interleaved 16-bit samples and streams such samples back out to disk.
 * The reader first walks the chunks, noting the format fields and where the sound lies, then
 * checks them together and only then converts, so the two chunks may come in either order. The
 * writer puts out a 44-byte header with zero sizes, appends samples, and seeks back to fill the
 * sizes in, so its calls must run open, write, finish. A failed write is remembered and comes out
 * in the result of finish.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace rm {

namespace {

// Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more would not
// fit a signed int once shifted by 24. The bytes 44 AC 00 00 give 0xAC44, which is 44100.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void put32(std::FILE* f, std::uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
                          static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}
void put16(std::FILE* f, std::uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

}  // namespace

std::shared_ptr<const PcmSound> readWav(const std::vector<unsigned char>& bytes, std::string& why) {
    const unsigned char* d = bytes.data();
    std::size_t n = bytes.size();
    // The length is tested first, so an empty vector's pointer is never read. The overall size in
    // bytes 4 to 7 is ignored; the walk below trusts only the real byte count.
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return nullptr;
    }
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    // Chunks follow one another, each padded to an even size.
    for (std::size_t at = 12; at + 8 <= n;) {
        std::uint32_t size = le32(d + at + 4);
        std::size_t body = at + 8;
        // Written as a subtraction because body + size could wrap where size_t has 32 bits. The
        // loop condition guarantees body <= n, so n - body cannot go below zero.
        if (size > n - body) {
            if (std::memcmp(d + at, "data", 4) == 0) {
                why = "the sound data is cut short (the file says " + std::to_string(size) + " bytes, " +
                      std::to_string(n - body) + " are there)";
            } else {
                why = "a chunk runs past the end of the file";
            }
            return nullptr;
        }
        if (std::memcmp(d + at, "fmt ", 4) == 0) {
            if (size < 16) {
                why = "the format chunk is too short";
                return nullptr;
            }
            format = le16(d + body);
            channels = le16(d + body + 2);
            rate = le32(d + body + 4);
            blockAlign = le16(d + body + 12);
            bits = le16(d + body + 14);
            // An extensible header keeps the real format tag in the first two bytes of its
            // sub-format field, 24 bytes into the chunk, hence the minimum of 26. A shorter one
            // keeps 0xFFFE and is refused below as unsupported.
            if (format == kExtensible && size >= 26) format = le16(d + body + 24);
            haveFormat = true;
        } else if (std::memcmp(d + at, "data", 4) == 0) {
            // Points into `bytes`, so it holds only during this call. If there are several data
            // chunks the last one wins, and one of size zero still counts as present and gives a
            // sound without samples.
            data = d + body;
            dataSize = size;
        }
        // The pad byte is not part of the stored size: a 5-byte chunk with its body at 20 puts the
        // next header at 26. If the last pad byte is absent, `at` lands past n and the loop just
        // ends.
        at = body + size + (size & 1);
    }
    if (!haveFormat) {
        why = "no format chunk";
        return nullptr;
    }
    if (!data) {
        why = "no sound data";
        return nullptr;
    }
    bool intPcm = format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool floatPcm = format == kFloat && bits == 32;
    if (!intPcm && !floatPcm) {
        why = "unsupported sample format (format " + std::to_string(format) + ", " + std::to_string(bits) +
              " bits): only integer PCM and 32-bit float are read";
        return nullptr;
    }
    // The block size must match exactly, so 16-bit stereo needs 4. Passing this also means
    // blockAlign is not zero, which the division below depends on, and that the rate fits an int.
    if (channels == 0 || channels > 8 || rate < 1000 || rate > 384000 || blockAlign != channels * (bits / 8)) {
        why = "inconsistent format (" + std::to_string(channels) + " channels, " + std::to_string(rate) + " Hz, block of " +
              std::to_string(blockAlign) + " bytes)";
        return nullptr;
    }
    auto out = std::make_shared<PcmSound>();
    out->sampleRate = static_cast<int>(rate);
    out->channels = channels;
    std::size_t width = bits / 8;
    // Dividing first drops a trailing partial frame: 10 bytes of 16-bit stereo give 10 / 4 * 2 = 4
    // samples, and the last 2 bytes are left out.
    std::size_t count = dataSize / blockAlign * channels;
    out->samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* s = data + i * width;
        std::int32_t v = 0;
        if (floatPcm) {
            float f;
            std::memcpy(&f, s, 4);
            // NaN would pass through clamp unchanged and has no integer value, so it becomes
            // silence, as do infinities. Scaling by 32767 keeps +1.0 within 16 bits; -1.0 gives
            // -32767.
            if (!std::isfinite(f)) f = 0;
            v = static_cast<std::int32_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned around 128: 128 becomes 0, 0 becomes -32768 and 255
            // becomes 32512.
            v = (static_cast<int>(s[0]) - 128) << 8;
        } else if (bits == 16) {
            v = static_cast<std::int16_t>(le16(s));
        } else if (bits == 24) {
            // Keeps the upper two of the three bytes and drops the lowest without rounding; the
            // cast brings the sign back. The 32-bit case below does the same with its upper half.
            v = static_cast<std::int16_t>(s[1] | s[2] << 8);
        } else {
            v = static_cast<std::int16_t>(le16(s + 2));
        }
        out->samples[i] = static_cast<std::int16_t>(v);
    }
    return out;
}

std::shared_ptr<const PcmSound> readWavFile(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        why = "cannot be read";
        return nullptr;
    }
    return readWav(bytes, why);
}

// A writer dropped before finish() still closes its file, but the header sizes stay zero.
WavWriter::~WavWriter() {
    if (file_) std::fclose(file_);
}

bool WavWriter::open(const std::string& path, int sampleRate, int channels) {
    // Reopening closes an earlier file without filling in its sizes, so call finish() first if
    // that file matters.
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    channels_ = channels;
    dataBytes_ = 0;
    failed_ = false;
    std::fwrite("RIFF", 1, 4, file_);
    // Placeholder at offset 4; its twin after "data" sits at offset 40. finish() seeks to these
    // fixed places, so any change to the header layout must change those offsets too.
    put32(file_, 0);
    std::fwrite("WAVEfmt ", 1, 8, file_);
    put32(file_, 16);
    put16(file_, kPcm);
    put16(file_, static_cast<std::uint16_t>(channels));
    put32(file_, static_cast<std::uint32_t>(sampleRate));
    put32(file_, static_cast<std::uint32_t>(sampleRate * channels * 2));
    put16(file_, static_cast<std::uint16_t>(channels * 2));
    put16(file_, 16);
    std::fwrite("data", 1, 4, file_);
    put32(file_, 0);
    return std::ferror(file_) == 0;
}

void WavWriter::write(const std::int16_t* interleaved, std::size_t frames) {
    if (!file_ || frames == 0) return;
    std::size_t count = frames * static_cast<std::size_t>(channels_);
    // The file is little-endian; so is every machine we build for, but say it once.
    static_assert(std::endian::native == std::endian::little, "WAV samples are written as they lie in memory");
    // A short write only sets the flag, while the byte count still advances; finish() then leaves
    // the sizes unpatched and returns false.
    if (std::fwrite(interleaved, 2, count, file_) != count) failed_ = true;
    dataBytes_ += count * 2;
}

bool WavWriter::finish() {
    if (!file_) return false;
    // A RIFF file cannot say more than 4 GB; a mix that long keeps its first 4 GB of header truth.
    auto data = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes_, 0xFFFFFFFFu - 36));
    bool ok = !failed_ && std::fseek(file_, 4, SEEK_SET) == 0;
    if (ok) put32(file_, 36 + data);
    ok = ok && std::fseek(file_, 40, SEEK_SET) == 0;
    if (ok) put32(file_, data);
    ok = ok && std::fflush(file_) == 0 && std::ferror(file_) == 0;
    // fclose stands before `&& ok` so that the file is closed even after an earlier failure.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

bool writeWavFile(const std::string& path, const PcmSound& sound) {
    WavWriter w;
    if (!w.open(path, sound.sampleRate, sound.channels)) return false;
    w.write(sound.samples.data(), sound.frames());
    return w.finish();
}

}  // namespace rm
