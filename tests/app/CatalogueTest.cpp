// The component catalogue and the editor schema, read off the classes' own descriptions: every
// class and every field a shipped file sets is in them, and a real JSON Schema validator accepts
// every shipped file and turns away a misspelled field and a wrong type.
#include "engine/core/ClassInfo.h"
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

Json::Value parse(const std::string& text) {
    Json::CharReaderBuilder b;
    b.settings_["allowComments"] = true;
    Json::Value v;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(b, in, &v, &errors)) << errors;
    return v;
}

std::string run(const std::string& args, const fs::path& out) {
    int status = std::system((std::string(RM_RAVENMOOR_EXE) + " " + args + " >" + out.string()).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args;
    return slurp(out);
}

std::vector<fs::path> shippedFiles() {
    std::vector<fs::path> out;
    for (auto& e : fs::recursive_directory_iterator(RM_CONTENT_DIR))
        if (e.path().extension() == ".json") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Every (component type, field) a file sets, in objects, templates, instances and overrides.
void fieldsSet(const Json::Value& v, std::set<std::pair<std::string, std::string>>& out) {
    if (v.isObject()) {
        if (v["type"].isString() && !v.isMember("length") && !v.isMember("width"))
            for (const auto& k : v.getMemberNames())
                if (k != "type" && k != "enabled" && k != "state") out.insert({v["type"].asString(), k});
        for (const auto& k : v.getMemberNames())
            if (k != "assets") fieldsSet(v[k], out);
    } else if (v.isArray()) {
        for (const auto& e : v) fieldsSet(e, out);
    }
}

// Every component type a file places, in objects, templates, instances and overrides.
void typesPlaced(const Json::Value& v, std::set<std::string>& out) {
    if (v.isObject()) {
        if (v["components"].isArray())
            for (const auto& c : v["components"])
                if (c["type"].isString()) out.insert(c["type"].asString());
        for (const auto& k : v.getMemberNames())
            if (k != "assets") typesPlaced(v[k], out);
    } else if (v.isArray()) {
        for (const auto& e : v) typesPlaced(e, out);
    }
}

class Catalogue : public ::testing::Test {
protected:
    Catalogue() : dir(fs::temp_directory_path() / ("ravenmoor-catalogue-" + std::to_string(::getpid()))) { fs::create_directories(dir); }
    ~Catalogue() override { fs::remove_all(dir); }
    fs::path dir;
};

}  // namespace

TEST_F(Catalogue, ListsEveryClassAndEveryFieldAShippedFileSets) {
    Json::Value all = parse(run("components --json", dir / "c.json"));
    std::map<std::string, std::set<std::string>> fields;
    for (const auto& c : all) {
        auto& mine = fields[c["name"].asString()];
        for (const auto& f : c["fields"]) mine.insert(f["name"].asString());
    }
    for (const rm::ClassInfo* c : rm::ClassRegistry::instance().all())
        if (c->create) {
            EXPECT_TRUE(fields.count(c->name)) << c->name;
        }
    std::set<std::pair<std::string, std::string>> used;
    for (const auto& f : shippedFiles()) fieldsSet(parse(slurp(f)), used);
    ASSERT_GT(used.size(), 50u);
    for (const auto& [type, field] : used) {
        if (!fields.count(type)) continue;  // an asset kind, not a component
        EXPECT_TRUE(fields[type].count(field)) << type << "." << field;
    }
    // A type's own listing: fields in declaration order with type and default, state marked.
    std::string beast = run("components BeastAI", dir / "b.txt");
    EXPECT_NE(beast.find("  moveSpeed: a whole number, default 3"), std::string::npos) << beast;
    EXPECT_LT(beast.find("moveSpeed"), beast.find("rotationSpeed"));
    EXPECT_NE(beast.find("  chasing (state): true or false, default false"), std::string::npos) << beast;
    // A float default reads as a designer would write it, and type names take their article.
    EXPECT_NE(beast.find("  attackdelay: a number, default 0.8 "), std::string::npos) << beast;
    EXPECT_NE(beast.find("  attack: the name of an AudioClip, "), std::string::npos) << beast;
    int status = std::system((std::string(RM_RAVENMOOR_EXE) + " components BeastAi >/dev/null 2>" + (dir / "e").string()).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 64);
    EXPECT_NE(slurp(dir / "e").find("did you mean \"BeastAI\""), std::string::npos) << slurp(dir / "e");
    // A record's fields under the record, which says how a scene sets them.
    std::string config = run("components GameConfig", dir / "g.txt");
    EXPECT_NE(config.find("  admob: a record, set as \"admob\": {\"FIELD\": ...} or field by field as \"admob.FIELD\"\n"
                          "    androidInterstitial: a string, default \"\""),
              std::string::npos)
        << config;
    EXPECT_NE(config.find("\n  adPeriod: a whole number, default 0"), std::string::npos) << config;
}

TEST_F(Catalogue, TheSchemaAcceptsEveryShippedFileAndRejectsAMisspelledFieldAndAWrongType) {
    run("schema", dir / "schema.json");
    // The validator reads plain JSON: the files go through jsoncpp, which drops the comments.
    std::vector<std::string> names;
    std::string args;
    Json::StreamWriterBuilder plain;
    plain["commentStyle"] = "None";
    auto write = [&](const std::string& name, const Json::Value& v) {
        std::ofstream(dir / name) << Json::writeString(plain, v);
        args += " " + (dir / name).string();
        names.push_back(name);
    };
    int i = 0;
    for (const auto& f : shippedFiles()) write("shipped-" + std::to_string(i++) + "-" + f.filename().string(), parse(slurp(f)));
    write("misspelled.json", parse(R"({"objects": [{"name": "B", "components": [{"type": "BeastAI", "moveSpeeed": 3}]}]})"));
    write("wrong-type.json", parse(R"({"objects": [{"name": "B", "components": [{"type": "BeastAI", "moveSpeed": "fast"}]}]})"));
    write("unknown-type.json", parse(R"({"objects": [{"name": "B", "components": [{"type": "BeastAi"}]}]})"));
    // A record set together, as the loader takes it, and one with a misspelled field.
    write("ok-record.json", parse(R"({"objects": [{"name": "C", "components": [{"type": "GameConfig", "admob": {"androidBanner": "b", "testMode": true}}]}]})"));
    write("misspelled-record.json",
          parse(R"({"objects": [{"name": "C", "components": [{"type": "GameConfig", "admob": {"androidBaner": "b"}}]}]})"));
    std::string cmd = "/usr/bin/python3 " + std::string(RM_SOURCE_DIR) + "/tests/app/check_schema.py " + (dir / "schema.json").string() + args +
                      " >" + (dir / "out").string() + " 2>&1";
    int status = std::system(cmd.c_str());
    std::string out = slurp(dir / "out");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    for (const auto& n : names) {
        bool bad = n.rfind("shipped-", 0) != 0 && n.rfind("ok-", 0) != 0;
        std::string line = (bad ? "bad " : "ok ") + (dir / n).string();
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
    EXPECT_NE(out.find("moveSpeeed"), std::string::npos) << out;
    EXPECT_NE(out.find("androidBaner"), std::string::npos) << out;
}

// What the catalogue and the editor's hover text tell a level designer: for every registered class
// a line of its own on what it is for (not only its base's) and for every field what it means,
// abstract bases included, whose fields the classes built on them show. The failure lists every
// gap at once.
TEST(CatalogueWords, EveryRegisteredClassHasASummaryAndEveryFieldAMeaning) {
    std::vector<std::string> unsaid;
    std::size_t classes = 0;
    for (const rm::ClassInfo* c : rm::ClassRegistry::instance().all()) {
        ++classes;
        if (c->summary.empty()) unsaid.push_back(c->name + " (summary)");
        for (const rm::FieldInfo& f : c->fields)
            if (f.doc.empty()) unsaid.push_back(c->name + "." + f.name);
    }
    ASSERT_GT(classes, 100u);
    std::string list;
    for (const auto& u : unsaid) list += "\n  " + u;
    EXPECT_TRUE(unsaid.empty()) << unsaid.size() << " without words:" << list;
}

// A behaviour of the game that no scene or template places is one nobody can meet in play: each
// has its place in content/, and the failure lists every class still without one.
TEST(ShippedContent, EveryGameBehaviourIsPlacedByAShippedFile) {
    std::set<std::string> placed;
    for (const auto& f : shippedFiles()) typesPlaced(parse(slurp(f)), placed);
    ASSERT_GT(placed.size(), 50u);
    std::vector<std::string> unplaced;
    for (const rm::ClassInfo* c : rm::ClassRegistry::instance().all())
        if (c->script && c->create && !placed.count(c->name)) unplaced.push_back(c->name);
    std::sort(unplaced.begin(), unplaced.end());
    std::string list;
    for (const auto& n : unplaced) list += "\n  " + n;
    EXPECT_TRUE(unplaced.empty()) << unplaced.size() << " game classes no shipped file places:" << list;
}

// Every model a shipped file draws is built in or a Mesh asset of a shipped manifest: the window
// draws nothing for any other name, so a car or a mine would be there in play but not be seen.
void meshesNamed(const Json::Value& v, std::set<std::string>& drawn, std::set<std::string>& assets) {
    if (v.isObject()) {
        if (v["type"].asString() == "MeshRenderer" && v["mesh"].isString()) drawn.insert(v["mesh"].asString());
        if (v["assets"].isObject())
            for (const auto& name : v["assets"].getMemberNames())
                if (v["assets"][name]["type"].asString() == "Mesh") assets.insert(name);
        for (const auto& k : v.getMemberNames()) meshesNamed(v[k], drawn, assets);
    } else if (v.isArray()) {
        for (const auto& e : v) meshesNamed(e, drawn, assets);
    }
}

TEST(ShippedContent, EveryModelDrawnIsBuiltInOrAMeshAsset) {
    std::set<std::string> drawn, assets;
    for (const auto& f : shippedFiles()) meshesNamed(parse(slurp(f)), drawn, assets);
    ASSERT_TRUE(drawn.count("carBody") && assets.count("zombie"));
    std::string unknown;
    for (const auto& m : drawn)
        if (!m.empty() && !rm::Mesh::isBuiltIn(m) && !assets.count(m)) unknown += "\n  " + m;
    EXPECT_TRUE(unknown.empty()) << "drawn by a shipped file, but neither built in nor a Mesh asset:" << unknown;
}
