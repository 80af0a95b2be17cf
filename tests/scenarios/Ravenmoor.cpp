/*
 * Starts the executable as a child process, waits for it to end and gathers its streams, exit
 * code, trace and dump into a Run. The child writes to files in a scratch directory that lives
 * only as long as the call, so everything is read into memory before returning. Trouble with
 * starting or parsing is recorded as a non-fatal test failure, and the caller still gets a value
 * back.
 */
#include "scenarios/Ravenmoor.h"

#include "engine/storage/IntArrayStore.h"
#include "engine/storage/SettingsDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace scenario {

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A final newline adds no empty entry: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);) out.push_back(l);
    return out;
}

bool parse(const std::string& text, Json::Value& v, std::string& errors) {
    Json::CharReaderBuilder b;
    b["allowComments"] = true;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    return r->parse(text.data(), text.data() + text.size(), &v, &errors);
}

}  // namespace

ScratchDir::ScratchDir(const std::string& prefix) {
    std::string t = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the unique name over the X's in place, so it needs the string's own buffer.
    if (!mkdtemp(t.data())) ADD_FAILURE() << "cannot make a scratch directory";
    path = t;
}

ScratchDir::~ScratchDir() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string readText(const std::string& path) { return slurp(path); }

std::vector<std::string> Run::logLines() const { return lines(out); }

// Takes the last "state " in the text, since earlier messages may hold the word too. With it at 10
// and the next space or newline at 32, the hash is the 32 - 10 - 6 = 16 characters from 16 on.
std::string Run::stateHash() const {
    auto at = err.rfind("state ");
    if (at == std::string::npos) return {};
    auto end = err.find_first_of(" \n", at + 6);
    return err.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
}

Run ravenmoor(const std::vector<std::string>& args, bool trace, bool dump) {
    Run run;
    ScratchDir scratch;
    auto outFile = scratch.path / "out.txt", errFile = scratch.path / "err.txt";
    auto traceFile = scratch.path / "trace.jsonl", dumpFile = scratch.path / "dump.json";
    std::vector<std::string> argv{RM_RAVENMOOR_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    // A run is a fresh device unless it names its data folder: the levels store the unlocked
    // weapons on their first start, and a second run on the same folder would start otherwise.
    bool runs = !args.empty() && (args[0] == "run" || args[0] == "play");
    if (runs && std::find(args.begin(), args.end(), "--data-dir") == args.end())
        argv.insert(argv.end(), {"--data-dir", (scratch.path / "data").string()});
    if (trace) argv.insert(argv.end(), {"--trace", traceFile.string()});
    if (dump) argv.insert(argv.end(), {"--dump", dumpFile.string()});
    // These pointers lead into argv's strings, so argv must be complete by now; the closing null
    // marks the end of the list for posix_spawn.
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawn returns its error number directly; the Run then keeps its exit code of -1.
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << cargv[0];
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal reports 128 plus the signal number, as shells do: SIGSEGV (11)
    // gives 139.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = slurp(outFile);
    run.err = slurp(errFile);
    // A missing trace file is no failure here; the trace just stays empty.
    if (trace && std::filesystem::exists(traceFile)) {
        std::size_t n = 0;
        for (const std::string& l : lines(slurp(traceFile))) {
            ++n;
            Json::Value v;
            std::string errors;
            // A bad line is reported by its number, counted from 1, and skipped, so the later
            // events are still collected.
            if (!parse(l, v, errors)) ADD_FAILURE() << "trace line " << n << " is not JSON: " << errors << l;
            else run.trace.push_back(std::move(v));
        }
    }
    if (dump && std::filesystem::exists(dumpFile)) {
        std::string errors;
        if (!parse(slurp(dumpFile), run.dump, errors)) ADD_FAILURE() << "the dump is not JSON: " << errors;
    }
    return run;
}

Json::Value readJson(const std::string& path) {
    Json::Value v;
    std::string errors;
    if (!std::filesystem::exists(path)) ADD_FAILURE() << path << ": no such file";
    else if (!parse(slurp(path), v, errors)) ADD_FAILURE() << path << ": " << errors;
    // After a failure this is a null value unless parsing had already filled part of it, so
    // callers check what they need.
    return v;
}

std::optional<std::vector<int>> DataDir::unlocked() const {
    rm::SettingsDatabase db(path / "settings.db");
    auto text = db.getString("unlockedIds");
    if (!text) return std::nullopt;
    return rm::IntArrayStore::decode("unlockedIds", *text);
}

}  // namespace scenario
