#pragma once
// Sound made audible through OpenAL Soft: every voice the audio system starts becomes an OpenAL
// source at its object's position, the listener rides the main camera (the object tagged
// "MainCamera"), and the master volume is the listener's gain.
//
// Two ways out:
// - openDevice: the machine's default sound device, in real time (the window's play). With no
//   sound device the game plays on in silence: one log line, no output attached.
// - openMix: OpenAL's loopback device, rendered in step with game time (every frame renders its
//   scaled frame time of samples at 48 kHz stereo, 16 bit) into a WAV file, so the same run gives
//   the same file. Headless runs use it for --audio-out, tests for measuring what was heard.
//
// Per frame the output follows what the game changed: voice positions follow their objects, and a
// source's own clip follows the source's volume and pitch (the car's engine loop is pitched by rpm
// that way). One-shots keep the pitch they started with. A pitch of 0 or less holds a voice, as it
// holds the game's own playback clock. Clips are mono for 3D placement; a stereo clip plays unplaced.
// Coordinates: ours are left-handed (z forward), OpenAL's right-handed, so z is negated on the way.
// Distance: OpenAL's inverse-distance model, reference distance 1 m (a voice 5 m away is heard at 0.2).
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rm {

class Log;
class World;

class OpenALOutput : public AudioOutput {
public:
    static constexpr int kMixRate = 48000;

    // The default sound device; nullptr (and one line in `log`) when there is none.
    static std::unique_ptr<OpenALOutput> openDevice(Log& log);
    // The loopback device rendering into memory; `wavPath` (may be empty) also streams the mix there.
    // nullptr with `why` set when OpenAL cannot make one.
    static std::unique_ptr<OpenALOutput> openMix(const std::string& wavPath, std::string& why);

    ~OpenALOutput() override;

    void voiceStarted(const SoundStart& start, const AudioClip& clip, const AudioSource& source) override;
    void voiceStopped(std::uint64_t voice) override;
    void masterVolumeChanged(float volume) override;
    void frameEnded(World& world, float seconds) override;

    // The mix so far (loopback only), interleaved stereo; cleared by takeMix.
    const std::vector<std::int16_t>& mix() const { return mix_; }
    std::vector<std::int16_t> takeMix();
    void keepMixInMemory(bool keep) { keepInMemory_ = keep; }
    // Ends the WAV file (sizes written); false if it could not be written whole.
    bool finishFile();
    int voicesPlaying() const { return static_cast<int>(voices_.size()); }

private:
    struct Voice {
        unsigned source = 0;
        Ref<AudioSource> owner;
        bool oneShot = false;
        bool held = false;
        bool placed = true;
    };
    struct Impl;
    OpenALOutput();
    bool makeCurrent() const;
    unsigned bufferFor(const AudioClip& clip);
    void place(Voice& v, const AudioSource& s);
    void renderSamples(float seconds);

    std::unique_ptr<Impl> impl_;
    bool loopback_ = false;
    std::unordered_map<const AudioClip*, unsigned> buffers_;
    std::unordered_map<std::uint64_t, Voice> voices_;
    ObjectRef listener_;
    double pendingFrames_ = 0;
    std::vector<std::int16_t> mix_;
    std::vector<float> rendered_;
    std::vector<std::int16_t> scratch_;
    bool keepInMemory_ = true;
    WavWriter file_;
};

}  // namespace rm
