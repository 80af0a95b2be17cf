/*
 * Checks the trace a TraceFile writes about a World, one JSON object per line. The first test
 * hands it an open stream and compares the lines for a scene load, a message, a spawn, a log call
 * and a destroy. The second starts without a file, opens a path later, and compares finishing the
 * trace with dropping it.
 */
#include "TestComponents.h"

#include "engine/content/SceneLoader.h"
#include "engine/content/TraceFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

using namespace rm;

namespace {
std::vector<std::string> readLines(std::FILE* f) {
    // The trace was written through this same handle, which therefore stands at the end.
    std::rewind(f);
    std::vector<std::string> out;
    char buf[4096];
    // A line longer than the buffer would come back as several entries and upset the count of
    // lines.
    while (std::fgets(buf, sizeof buf, f)) {
        std::string s(buf);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        out.push_back(s);
    }
    return out;
}
}  // namespace

TEST(TraceFile, WritesWorldEventsAndLogLinesWithFrameAndTime) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        LogCapture quiet;
        World w;
        // Attached before the load, so the scene is the first line, at frame 0.
        TraceFile trace(w, f);
        ASSERT_TRUE(loadSceneText(w, R"({"name": "tiny", "objects": [{"name": "A"}]})", "tiny.json").ok);
        // One step moves the clock to frame 1 and 1/60 s, printed as the float 0.0166666675 in the
        // lines that follow.
        w.step();
        SceneObject& a = *w.roots()[0];
        w.sendMessage(a, MessageName("Nobody"), {}, SendOptions::DontRequireReceiver);
        SceneObject& t = w.createTemplateObject("Spark");
        w.spawn(&t, Vec3(1, 2, 3), math::identity());
        log().info("Prepair Quest");
        w.destroy(a);
        w.step();
        EXPECT_TRUE(trace.finish());
    }
    auto lines = readLines(f);
    std::fclose(f);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], R"({"frame":0,"time":0,"kind":"scene","name":"tiny","file":"tiny.json","objects":1})");
    EXPECT_EQ(lines[1], R"({"frame":1,"time":0.0166666675,"kind":"message","name":"Nobody","target":"A","delivery":"send","receivers":0})");
    // rfind with position 0 matches only at the start of the line, so whatever follows the
    // object's name is left open.
    EXPECT_EQ(lines[2].rfind(R"({"frame":1,"time":0.0166666675,"kind":"spawn","template":"Spark","object":"Spark")", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], R"({"frame":1,"time":0.0166666675,"kind":"log","level":"info","text":"Prepair Quest"})");
    EXPECT_EQ(lines[4].rfind(R"({"frame":1,"time":0.0166666675,"kind":"destroy","object":"A")", 0), 0u) << lines[4];
}

TEST(TraceFile, KeepsLinesUntilItsFileOpensAndPutsTheFileAtItsPathOnlyWhenFinished) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("trace-file-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "trace.jsonl").string();
    { std::ofstream(path) << "before\n"; }
    LogCapture quiet;
    // The dropped pass has to come first: it leaves "before" in place for the second pass, whereas
    // finishing replaces the file.
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "finished" : "dropped");
        World w;
        // With no file given, lines gather in memory; openFile takes them over, which is why
        // kept() is empty afterwards and "while loading" still comes first in the finished file.
        auto trace = std::make_unique<TraceFile>(w);
        log().info("while loading");
        EXPECT_NE(trace->kept().find("while loading"), std::string::npos);
        ASSERT_TRUE(trace->openFile(path));
        EXPECT_TRUE(trace->kept().empty());
        log().info("while running");
        std::ifstream old(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "before\n");  // untouched while running
        if (finish) {
            EXPECT_TRUE(trace->finish());
        }
        // Destroying the trace must leave the path as it was if finish was not called, and must
        // not disturb the finished file if it was.
        trace.reset();
        std::ifstream now(path);
        std::string text(std::istreambuf_iterator<char>(now), {});
        if (finish) {
            EXPECT_EQ(text, R"({"frame":0,"time":0,"kind":"log","level":"info","text":"while loading"})" "\n"
                            R"({"frame":0,"time":0,"kind":"log","level":"info","text":"while running"})" "\n");
        } else {
            EXPECT_EQ(text, "before\n");
        }
        std::size_t entries = 0;
        for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
        EXPECT_EQ(entries, 1u);  // no temporary file left either way
    }
    fs::remove_all(dir);
}
