#pragma once
// A fresh folder per test under the system's temporary folder, removed afterwards.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace rmtest {

class TempDir {
public:
    TempDir() {
        static int n = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("ravenmoor-storage-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A process to be killed without warning: `body(ackFd)` runs in a fork and never returns; it
// reports progress by writing to ackFd, which the parent reads from `acks`.
struct Doomed {
    pid_t pid = -1;
    int acks = -1;
};

template <class Body>
Doomed startDoomed(Body body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        body(fds[1]);
        _exit(99);
    }
    ::close(fds[1]);
    return {child, fds[0]};
}

// SIGKILL now; true when that kill is what ended the process.
inline bool killNow(pid_t pid) {
    if (::kill(pid, SIGKILL) != 0) return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace rmtest
