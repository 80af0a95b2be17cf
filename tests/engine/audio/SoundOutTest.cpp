// What the game sounds like, measured on OpenAL's loopback device: where a voice is heard, that a
// loop keeps going, that the master volume reaches the mix, and that asset files are checked when a
// manifest loads.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALOutput.h"
#include "engine/audio/WavFile.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/gui/ImageFile.h"
#include "engine/gui/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace rm;

namespace {

// A mono 16-bit tone with a peak of 16000, about half of full scale, so a voice does not clip by
// itself. The frame count is cut down to a whole number: 0.5 s at 22050 Hz gives 11025 samples,
// the count the loading test at the end expects.
std::shared_ptr<PcmSound> sine(double hz, double seconds, int rate = 22050) {
    auto s = std::make_shared<PcmSound>();
    s->sampleRate = rate;
    s->channels = 1;
    auto n = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < n; ++i) s->samples.push_back(static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * M_PI * hz * i / rate))));
    return s;
}

// Root mean square of one channel of an interleaved stereo mix, over [from, to) seconds.
double rms(const std::vector<std::int16_t>& mix, int channel, double from, double to) {
    // Seconds become frame indices here. A frame is two samples, left then right, which is why the
    // size is halved and the index doubled below.
    auto a = static_cast<std::size_t>(from * OpenALOutput::kMixRate), b = static_cast<std::size_t>(to * OpenALOutput::kMixRate);
    // A window that reaches past the end of the mix is shortened to the frames there are.
    b = std::min(b, mix.size() / 2);
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += std::pow(mix[i * 2 + channel] / 32768.0, 2);
    // An empty window gives 0 instead of a division by zero.
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
}

// A world with one listening camera whose audio goes to a mix in memory. Tests place speakers, run
// whole frames of 0.02 s and read the samples back through mix, so a run of n frames yields n *
// 0.02 s of sound.
class SoundOut : public ::testing::Test {
protected:
    SoundOut() : world(WorldOptions{.seed = 1, .frameTime = 0.02f}) {
        SceneObject& cam = world.createObject("Camera");
        cam.setTag("MainCamera");
        std::string why;
        auto out = OpenALOutput::openMix("", why);
        if (!out) ADD_FAILURE() << why;
        // The pointer has to be taken before the move, since out no longer holds the output
        // afterwards.
        mix = out.get();
        world.system<AudioSystem>().setOutput(std::move(out));
    }
    // Makes a new object with a source on it and starts it at once. The source keeps the clip's
    // address, so the clip must stay alive for as long as the world runs.
    AudioSource& sourceAt(Vec3 where, const AudioClip& clip, bool loop = false) {
        SceneObject& o = world.createObject("Speaker");
        o.setPosition(where);
        auto* s = o.addComponent<AudioSource>();
        // Turned off so that the play() below is the one start of the voice.
        s->playOnAwake = false;
        s->clip = &clip;
        s->loop = loop;
        s->play();
        return *s;
    }
    World world;
    // Does not own the output; the world's audio system was handed it in the constructor.
    OpenALOutput* mix = nullptr;
};

TEST_F(SoundOut, VoicesLeftAndRightOfTheListenerLandInTheirChannelsAtTheirDistanceLevels) {
    AudioClip low("low", 1.0f), high("high", 1.0f);
    low.sound = sine(440, 1.0);
    high.sound = sine(880, 1.0);
    sourceAt({-5, 0, 0}, low);
    sourceAt({2, 0, 0}, high);  // closer: louder
    world.run(25);              // half a second
    const auto& m = mix->mix();
    // 25 frames of 0.02 s make 0.5 s. The size counts samples of both channels, so it is halved,
    // and two frames of rounding are allowed.
    ASSERT_NEAR(m.size() / 2.0, 0.5 * OpenALOutput::kMixRate, 2);
    // The first 0.1 s is left out so that the start of the voices does not count.
    double left = rms(m, 0, 0.1, 0.5), right = rms(m, 1, 0.1, 0.5);
    EXPECT_GT(left, 0.01);
    // If loudness falls with the inverse of distance, the ratio is 5 / 2 = 2.5, which leaves some
    // room above the factor of 2 asked for here.
    EXPECT_GT(right, 2 * left);  // the nearer voice, at 2 m against 5 m
    // Each channel carries mostly its own side's tone: measure by correlating with each sine.
    auto tone = [&](int channel, double hz) {
        // The sums against cosine and sine are two parts of one amplitude, and their hypotenuse
        // does not depend on the phase at which the voice began. The window of 0.4 s holds 176
        // cycles of 440 Hz and 352 of 880 Hz, both whole numbers, so neither tone leaks into the
        // other's sum.
        double c = 0, s = 0;
        for (std::size_t i = OpenALOutput::kMixRate / 10; i < m.size() / 2; ++i) {
            double t = static_cast<double>(i) / OpenALOutput::kMixRate, v = m[i * 2 + channel] / 32768.0;
            c += v * std::cos(2 * M_PI * hz * t);
            s += v * std::sin(2 * M_PI * hz * t);
        }
        return std::hypot(c, s);
    };
    // Panning may leave some of a voice in the far channel, so the test asks for a clear ratio,
    // not for silence on the other side.
    EXPECT_GT(tone(0, 440), 5 * tone(1, 440));
    EXPECT_GT(tone(1, 880), 5 * tone(0, 880));
}

TEST_F(SoundOut, ALoopingSourceKeepsSoundingAndAOnceOnlyOneFallsSilent) {
    AudioClip beep("beep", 0.2f);
    // 0.2 s at 600 Hz is exactly 120 cycles, so the end of the clip meets its start without a
    // jump.
    beep.sound = sine(600, 0.2);
    // With x at 0 the speaker is on neither side, so measuring one channel is enough.
    sourceAt({0, 0, 1}, beep, true);
    world.run(50);  // a second: five times round the loop
    // The window begins after four full passes of the clip, where a source that did not loop would
    // long be silent.
    EXPECT_GT(rms(mix->mix(), 0, 0.85, 1.0), 0.01);
    EXPECT_EQ(mix->voicesPlaying(), 1);

    AudioSource& once = sourceAt({0, 0, 1}, beep, false);
    // 5 frames are 0.1 s, half the clip, so both voices must still be counted.
    world.run(5);
    EXPECT_EQ(mix->voicesPlaying(), 2);
    world.run(10);  // past the clip's 0.2 s: the once-only voice has ended, the loop goes on
    EXPECT_FALSE(once.isPlaying());
    EXPECT_EQ(mix->voicesPlaying(), 1);
}

TEST_F(SoundOut, MasterVolumeZeroSilencesTheMix) {
    AudioClip beep("beep", 1.0f);
    beep.sound = sine(600, 1.0);
    sourceAt({0, 0, 1}, beep, true);
    world.run(10);
    EXPECT_GT(rms(mix->mix(), 0, 0.05, 0.2), 0.01);
    world.system<AudioSystem>().setMasterVolume(0);
    // Takes out what has been mixed so far, so that the window below counts its seconds from the
    // volume change and holds none of the loud part.
    mix->takeMix();
    world.run(10);
    // OpenAL eases a gain change over a few milliseconds; after that, nothing.
    EXPECT_EQ(rms(mix->mix(), 0, 0.05, 0.2) + rms(mix->mix(), 1, 0.05, 0.2), 0.0);
}

TEST_F(SoundOut, TheSameRunMixesToTheSameSamples) {
    // Each call builds its own world, output and clip, so the two runs share no state and a
    // difference can come only from the mixing itself.
    auto once = [] {
        World w(WorldOptions{.seed = 3, .frameTime = 1.0f / 60});
        std::string why;
        auto out = OpenALOutput::openMix("", why);
        OpenALOutput* m = out.get();
        w.system<AudioSystem>().setOutput(std::move(out));
        AudioClip beep("beep", 0.3f);
        beep.sound = sine(500, 0.3);
        SceneObject& o = w.createObject("Speaker");
        o.setPosition({3, 0, 4});
        auto* s = o.addComponent<AudioSource>();
        s->clip = &beep;
        // At this pitch the clip lasts 0.3 / 1.3, about 0.23 s. The 40 frames cover about 0.67 s,
        // so the comparison includes the resampling, the end of the voice and the silence after
        // it.
        s->pitch = 1.3f;
        w.run(40);
        // The lambda returns the samples by value, so they outlive the world that is destroyed
        // here.
        return m->takeMix();
    };
    EXPECT_EQ(once(), once());
}

// ---- asset files ----

class AssetFiles : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    AssetFiles() : dir(std::filesystem::temp_directory_path() / ("ravenmoor-assets-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
        PcmSound s = *sine(300, 0.5);
        writeWavFile((dir / "good.wav").string(), s);
        Image img;
        img.width = 8;
        img.height = 4;
        // Four bytes a pixel, 8 * 4 * 4 = 128 in all, each 200, so a single byte is enough to
        // recognise the picture after loading.
        img.rgba.assign(8 * 4 * 4, 200);
        writePngFile((dir / "good.png").string(), img);
        std::ofstream(dir / "noise.wav") << "this is not a sound";
        std::ofstream(dir / "noise.png") << "this is not a picture";
        // A WAV whose data chunk promises more than the file holds.
        std::ifstream in(dir / "good.wav", std::ios::binary);
        // The extra parentheses round the first argument stop the line from being parsed as a
        // function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Half of the roughly 22 KB still includes the whole header, so the reader gets as far as
        // the data chunk before it runs out.
        std::ofstream(dir / "cut.wav", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        std::ifstream pin(dir / "good.png", std::ios::binary);
        std::string png((std::istreambuf_iterator<char>(pin)), std::istreambuf_iterator<char>());
        // A PNG ends with a 12-byte IEND chunk, so cutting 20 bytes also damages the chunk before
        // it, while the signature stays good.
        std::ofstream(dir / "cut.png", std::ios::binary) << png.substr(0, png.size() - 20);
    }
    ~AssetFiles() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(AssetFiles, AMissingUnreadableOrMalformedFileIsAnErrorAtItsManifestLine) {
    struct Case {
        const char* entry;
        const char* fragment;  // empty: loads
    } cases[] = {
        {R"({"type": "AudioClip", "length": 0.5, "file": "good.wav"})", ""},
        {R"({"type": "Texture", "width": 8, "height": 4, "file": "good.png"})", ""},
        {R"({"type": "AudioClip", "length": 0.5, "file": "gone.wav"})", "\"gone.wav\": not found"},
        {R"({"type": "AudioClip", "length": 0.5, "file": "."})", "is not a file"},
        {R"({"type": "AudioClip", "length": 0.5, "file": "noise.wav"})", "not a RIFF/WAVE file"},
        {R"({"type": "AudioClip", "length": 0.5, "file": "cut.wav"})", "cut short"},
        {R"({"type": "AudioClip", "length": 0.8, "file": "good.wav"})", "lasts 0.500 s, but the clip's length says 0.8 s"},
        {R"({"type": "Texture", "width": 8, "height": 4, "file": "gone.png"})", "not found"},
        {R"({"type": "Texture", "width": 8, "height": 4, "file": "noise.png"})", "not a PNG file"},
        {R"({"type": "Texture", "width": 8, "height": 4, "file": "cut.png"})", "damaged"},
        {R"({"type": "Texture", "width": 16, "height": 4, "file": "good.png"})", "is 8x4 pixels, but the texture's size says 16x4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // A new world for each case, because they all define an asset called "thing".
        World world;
        std::string manifest = "{\"assets\": {\n  \"thing\": " + std::string(c.entry) + "\n}}\n";
        // The manifest is passed as text; its path only gives the directory in which "file" is
        // looked up and the name in the diagnostics.
        auto r = loadSceneText(world, manifest, (dir / "m.json").string());
        std::string text = r.diagnostics.text();
        if (!*c.fragment) {
            EXPECT_TRUE(r.ok) << text;
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_NE(text.find("m.json:2:"), std::string::npos) << text;  // the entry's own line
        EXPECT_NE(text.find(c.fragment), std::string::npos) << text;
    }
}

TEST_F(AssetFiles, ALoadedClipCarriesItsSamplesAndAPictureItsPixels) {
    World world;
    auto r = loadSceneText(world,
                           R"({"assets": {"s": {"type": "AudioClip", "length": 0.5, "file": "good.wav"},
                                          "t": {"type": "Texture", "width": 8, "height": 4, "file": "good.png"}}})",
                           (dir / "m.json").string());
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    const auto* clip = world.system<AssetStore>().find<AudioClip>("s");
    ASSERT_TRUE(clip && clip->sound);
    EXPECT_EQ(clip->sound->sampleRate, 22050);
    // 0.5 s at 22050 Hz, counted in frames.
    EXPECT_EQ(clip->sound->frames(), 11025u);
    const auto* tex = world.system<AssetStore>().find<Texture>("t");
    ASSERT_TRUE(tex && tex->image);
    EXPECT_EQ(tex->image->rgba[0], 200);
}

TEST(WavFile, ReadsEveryIntegerWidthAndFloat) {
    // One frame of two channels at each width: full scale down, half scale up.
    struct Case {
        // In a WAV header format 1 is integer PCM and 3 is IEEE float.
        int format, bits;
        std::vector<unsigned char> frame;
        // 8-bit samples are unsigned around 128, so 192 becomes (192 - 128) * 256 = 16384. Floats
        // are scaled by 32767 instead: -1.0 gives -32767, and 0.5 gives 16383.5, rounded to 16384.
        std::int16_t left, right;
    } cases[] = {
        {1, 8, {0, 192}, -32768, 16384},
        {1, 16, {0x00, 0x80, 0x00, 0x40}, -32768, 16384},
        {1, 24, {0, 0x00, 0x80, 0, 0x00, 0x40}, -32768, 16384},
        {1, 32, {0, 0, 0x00, 0x80, 0, 0, 0x00, 0x40}, -32768, 16384},
        {3, 32, {0, 0, 0x80, 0xBF, 0, 0, 0x00, 0x3F}, -32767, 16384},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        // Appends the low n bytes of x, lowest first, as RIFF stores its numbers.
        auto put = [](std::vector<unsigned char>& v, std::uint32_t x, int n) {
            for (int i = 0; i < n; ++i) v.push_back(static_cast<unsigned char>(x >> (8 * i)));
        };
        std::vector<unsigned char> f = {'R', 'I', 'F', 'F'};
        // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data chunk's header make 36, plus the samples.
        put(f, 36 + static_cast<std::uint32_t>(c.frame.size()), 4);
        for (char ch : std::string("WAVEfmt ")) f.push_back(static_cast<unsigned char>(ch));
        put(f, 16, 4);
        put(f, static_cast<std::uint32_t>(c.format), 2);
        put(f, 2, 2);
        put(f, 8000, 4);
        // Bytes per second, then bytes per frame. At 24 bits these are 48000 and 6, and 6 is also
        // the length of that case's frame.
        put(f, 8000 * 2 * c.bits / 8, 4);
        put(f, 2 * c.bits / 8, 2);
        put(f, static_cast<std::uint32_t>(c.bits), 2);
        for (char ch : std::string("data")) f.push_back(static_cast<unsigned char>(ch));
        put(f, static_cast<std::uint32_t>(c.frame.size()), 4);
        f.insert(f.end(), c.frame.begin(), c.frame.end());
        std::string why;
        auto s = readWav(f, why);
        ASSERT_TRUE(s) << why;
        ASSERT_EQ(s->samples.size(), 2u);
        EXPECT_EQ(s->samples[0], c.left);
        EXPECT_EQ(s->samples[1], c.right);
    }
}

}  // namespace
