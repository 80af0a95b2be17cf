#pragma once
// RIFF/WAVE files: the game's sound clips on disk and the mix a headless run writes.
//
// Reading takes 8-, 16-, 24- and 32-bit integer PCM and 32-bit float, any number of channels and any
// rate, and gives 16-bit samples (interleaved) — what the sound output plays. Anything else (a
// compressed format, a truncated or inconsistent header, no data) is refused with a reason, so a
// manifest can point at the faulty file instead of the game playing noise.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace rm {

struct PcmSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved, channels per frame
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// Reads a whole file. On failure returns nullptr and says why in `why` ("not a RIFF/WAVE file", ...).
std::shared_ptr<const PcmSound> readWavFile(const std::string& path, std::string& why);
std::shared_ptr<const PcmSound> readWav(const std::vector<unsigned char>& bytes, std::string& why);

// 16-bit PCM, written as a stream: the header's sizes are filled in by finish(). Writes go to the
// path given; the caller decides whether that is the final name or a temporary one.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::string& path, int sampleRate, int channels);
    void write(const std::int16_t* interleaved, std::size_t frames);
    bool finish();  // sizes into the header, file closed; false if any write failed
    bool isOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    int channels_ = 0;
    std::uint64_t dataBytes_ = 0;
    bool failed_ = false;
};

// One call for a whole sound.
bool writeWavFile(const std::string& path, const PcmSound& sound);

}  // namespace rm
