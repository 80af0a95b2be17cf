// A run's sound written to a file: the same run gives the same bytes, and what is loud is what the
// trace says was played. And `validate` reads every sound and picture a manifest names.
#include "engine/audio/OpenALOutput.h"
#include "engine/audio/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind: its exit code, and all it wrote to standard error, so
// that a failed check can print the reason.
struct Outcome {
    int code;
    std::string err;
};

// Runs the program through the shell and waits for it. The args go into the command line as they
// stand, so the shell splits them at spaces. Standard output is thrown away. Standard error goes
// to the file err in dir, which the next call overwrites, so it is read back before returning.
Outcome ravenmoor(const std::string& args, const fs::path& dir) {
    std::string cmd = std::string(RM_RAVENMOOR_EXE) + " " + args + " >/dev/null 2>" + (dir / "err").string();
    int status = std::system(cmd.c_str());
    std::ifstream f(dir / "err");
    std::stringstream s;
    s << f.rdbuf();
    // std::system gives a wait status, not an exit code, so the code has to be taken out of it. A
    // shell that did not exit normally gives -1, which no real exit code (0 to 255) can equal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, s.str()};
}

class SoundFile : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run side by side out of each other's
    // files. The destructor removes the whole directory, so nothing passes from one test to the
    // next.
    SoundFile() : dir(fs::temp_directory_path() / ("ravenmoor-sound-" + std::to_string(::getpid()))) { fs::create_directories(dir); }
    ~SoundFile() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(SoundFile, TheDemosFirstTenSecondsSoundTheSameTwiceAndLoudWhereTheShotsAre) {
    // Both runs share this scene, length and seed. Only the first also writes a trace, so equal
    // bytes show as well that tracing does not change the sound.
    const std::string demo = std::string(RM_CONTENT_DIR) + "/scenes/arena-demo.json --seconds 10 --seed 6";
    Outcome a = ravenmoor("run " + demo + " --audio-out " + (dir / "a.wav").string() + " --trace " + (dir / "t.jsonl").string(), dir);
    ASSERT_EQ(a.code, 0) << a.err;
    Outcome b = ravenmoor("run " + demo + " --audio-out " + (dir / "b.wav").string(), dir);
    ASSERT_EQ(b.code, 0) << b.err;
    auto bytes = [&](const char* name) {
        std::ifstream f(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes("a.wav"), bytes("b.wav"));
    // Once the run is over, the sound must stand under its final name alone.
    EXPECT_FALSE(fs::exists(dir / "a.wav.part"));

    std::string why;
    auto mix = rm::readWavFile((dir / "a.wav").string(), why);
    ASSERT_TRUE(mix) << why;
    EXPECT_EQ(mix->sampleRate, rm::OpenALOutput::kMixRate);
    EXPECT_EQ(mix->channels, 2);
    EXPECT_EQ(mix->frames(), 10u * rm::OpenALOutput::kMixRate);

    // Every sound start from the trace; shots by their clip.
    std::vector<double> starts, shots;
    std::ifstream trace(dir / "t.jsonl");
    // Group 1 is the start time, group 2 the clip name. The pattern needs time, kind and clip next
    // to each other and in this order in the trace line.
    std::regex time(R"x("time":([0-9.e-]+),"kind":"sound","clip":"([^"]+)")x");
    for (std::string line; std::getline(trace, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, time)) continue;
        // The player's footsteps go on under everything, softly: they are part of the quiet.
        if (m[2].str().rfind("step", 0) == 0) continue;
        starts.push_back(std::stod(m[1]));
        // "dryFire" contains "Fire" too but is no shot. It still counts as a start, so the quiet
        // windows keep away from it.
        if (m[2].str().find("Fire") != std::string::npos && m[2].str() != "dryFire") shots.push_back(std::stod(m[1]));
    }
    ASSERT_GE(shots.size(), 10u);
    // Root mean square of the twentieth of a second that begins at the given time, with full scale
    // as 1. Samples of the two channels alternate, hence the doubled indexes and the final
    // division by 2. At 48000 frames a second, for example, a window would be 2400 frames or 4800
    // samples.
    auto loudness = [&](double from) {
        auto a0 = static_cast<std::size_t>(from * mix->sampleRate), a1 = a0 + mix->sampleRate / 20;
        double sum = 0;
        for (std::size_t i = a0 * 2; i < std::min(a1 * 2, mix->samples.size()); ++i) sum += std::pow(mix->samples[i] / 32768.0, 2);
        return std::sqrt(sum / static_cast<double>(a1 - a0) / 2);
    };
    // Quiet: windows half a second from every start (the long tails have faded by then).
    double quiet = 0, loud = 0;
    int quietCount = 0;
    // The step equals the window length, so the windows lie side by side. Stopping at 9.9 keeps
    // the last one inside the ten seconds.
    for (double t = 0; t < 9.9; t += 0.05) {
        bool near = false;
        // A start at 2.0 s rules out windows that begin between 1.9 and 2.5 s. The tenth before it
        // matters because a window beginning just ahead of a start would already contain it.
        for (double s : starts) near = near || (t > s - 0.1 && t < s + 0.5);
        if (!near) quiet += loudness(t), ++quietCount;
    }
    for (double s : shots) loud += loudness(s);
    loud /= static_cast<double>(shots.size());
    // Makes sure there is something to divide by, and enough windows for a fair average.
    ASSERT_GT(quietCount, 5);
    quiet /= quietCount;
    // The ratio below says little when the quiet is close to zero, so the shots must also reach a
    // loudness of their own.
    EXPECT_GT(loud, 0.01);
    EXPECT_GT(loud, 10 * quiet) << "shots " << loud << ", quiet " << quiet;
}

TEST_F(SoundFile, AnAudioOutThatCannotBeWrittenFailsTheRun) {
    Outcome r = ravenmoor("run " + std::string(RM_FIXTURE_DIR) + "/app/fire.json --frames 2 --audio-out /nonexistent-dir/x.wav", dir);
    EXPECT_EQ(r.code, 73) << r.err;
    EXPECT_NE(r.err.find("/nonexistent-dir/x.wav"), std::string::npos) << r.err;
}

// The manifest has one good sound, one broken sound and one missing picture, each on its own line,
// so that the line numbers in the messages tell them apart.
TEST_F(SoundFile, ValidateReadsEverySoundAndPictureItsManifestsName) {
    rm::PcmSound s;
    s.sampleRate = 8000;
    s.channels = 1;
    // 800 samples at 8000 a second are 0.1 s, the length the manifest gives for this clip.
    s.samples.assign(800, 0);
    ASSERT_TRUE(rm::writeWavFile((dir / "ok.wav").string(), s));
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // program reads them.
    std::ofstream(dir / "bad.wav") << "RIFF but not really";
    std::ofstream(dir / "m.json") << "{\"assets\": {\n"
                                     "  \"ok\": {\"type\": \"AudioClip\", \"length\": 0.1, \"file\": \"ok.wav\"},\n"
                                     "  \"bad\": {\"type\": \"AudioClip\", \"length\": 0.1, \"file\": \"bad.wav\"},\n"
                                     "  \"gone\": {\"type\": \"Texture\", \"width\": 4, \"height\": 4, \"file\": \"gone.png\"}\n"
                                     "}}\n";
    Outcome r = ravenmoor("validate " + (dir / "m.json").string(), dir);
    EXPECT_EQ(r.code, 65);
    const std::string m = (dir / "m.json").string();
    EXPECT_NE(r.err.find(m + ":3:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"bad.wav\": not a RIFF/WAVE file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(m + ":4:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"gone.png\": not found"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(m + ":2:"), std::string::npos) << r.err;
}

}  // namespace
