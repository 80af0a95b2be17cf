#pragma once
// The world's sound: the master volume, every sound source, and a record of the sounds that
// started. The record is the headless back end's whole output (tests read it, the trace writes each
// start as it happens); a window build adds an AudioOutput that makes the same starts and stops
// audible, and no component changes for it. A level plays sounds for as long as it runs, so the
// record keeps the count of every start (the dump shows it) but only the latest kKeptStarts starts
// themselves: memory stays flat however long the game goes on.
//
// Playback time is game time: every playing voice advances by the frame's scaled time at the end of
// the frame, times its source's pitch, so a sound started anywhere in a frame has played one frame
// by the next. A time scale of 0 holds every sound where it is.
#include "engine/core/Math.h"
#include "engine/core/System.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rm {

class AudioClip;
class AudioSource;

// One start of a sound: a source's own clip (play) or a one-shot over it.
struct SoundStart {
    std::uint64_t frame = 0;
    double time = 0;         // game seconds
    std::uint64_t voice = 0; // unique per start
    std::string clip;
    std::string object;      // path of the source's object
    std::uint64_t objectId = 0;
    float volume = 1;        // the source's volume at the start
    float scale = 1;         // the one-shot volume scale; 1 for a plain play
    float pitch = 1;
    float masterVolume = 1;
    Vec3 position{0.0f};     // world position of the source
    bool oneShot = false;
    bool loop = false;
    // What reaches the listener: volume x scale x master volume.
    float heardVolume() const { return volume * scale * masterVolume; }
};

// The latest starts, oldest first, in a ring of kept slots: once it is full a new start is written
// over the oldest in place, its texts in the storage they already have.
class SoundStartLog {
public:
    explicit SoundStartLog(std::size_t capacity) : capacity_(capacity) {}
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const SoundStart& operator[](std::size_t i) const { return slots_[(head_ + i) % capacity_]; }
    const SoundStart& at(std::size_t i) const;
    const SoundStart& front() const { return (*this)[0]; }
    const SoundStart& back() const { return (*this)[count_ - 1]; }
    void clear() { head_ = count_ = 0; }
    // The slot for the next start (the oldest one's, when full), to be filled in whole.
    SoundStart& next();

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SoundStart;
        using difference_type = std::ptrdiff_t;
        using pointer = const SoundStart*;
        using reference = const SoundStart&;
        const_iterator(const SoundStartLog* log, std::size_t i) : log_(log), i_(i) {}
        reference operator*() const { return (*log_)[i_]; }
        pointer operator->() const { return &(*log_)[i_]; }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) { auto old = *this; ++i_; return old; }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }
    private:
        const SoundStartLog* log_;
        std::size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

private:
    std::size_t capacity_;
    std::vector<SoundStart> slots_;  // every slot made with the first start
    std::size_t head_ = 0;           // the oldest
    std::size_t count_ = 0;
};

// Where sounds become audible. A headless run has none.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void voiceStarted(const SoundStart& start, const AudioClip& clip, const AudioSource& source) = 0;
    virtual void voiceStopped(std::uint64_t voice) = 0;
    virtual void masterVolumeChanged(float volume) = 0;
    // After the sources have advanced by the frame's `seconds` of game time.
    virtual void frameEnded(World& world, float seconds) = 0;
};

class AudioSystem : public System {
public:
    explicit AudioSystem(World& w);
    ~AudioSystem() override;

    float masterVolume() const { return masterVolume_; }
    void setMasterVolume(float volume);  // clamped to 0..1

    static constexpr std::size_t kKeptStarts = 1024;
    // The latest starts, oldest first (at most kKeptStarts), and those of one clip.
    const SoundStartLog& starts() const { return starts_; }
    std::vector<SoundStart> startsOf(std::string_view clip) const;
    void clearStarts() { starts_.clear(); }
    std::uint64_t startCount() const { return nextVoice_ - 1; }  // every start of the world's life

    // The output hears every start from here on; it is told the master volume at once.
    void setOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput* output() const { return output_.get(); }

    // Sources register themselves when they wake and leave when they are destroyed.
    void add(AudioSource& source);
    void remove(AudioSource& source);

    // Called by sources: records a start (and traces it) and returns its voice number.
    std::uint64_t voiceStarted(const AudioSource& source, const AudioClip& clip, float scale, bool oneShot);
    void voiceStopped(std::uint64_t voice);

    void endFrame() override;

private:
    float masterVolume_ = 1;
    std::uint64_t nextVoice_ = 1;
    SoundStartLog starts_{kKeptStarts};
    std::vector<AudioSource*> sources_;
    std::unique_ptr<AudioOutput> output_;
};

}  // namespace rm
