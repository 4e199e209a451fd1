/*
 * Starts a program directly with posix_spawn, collects its output through two pipes, and makes
 * locked scratch directories that clean up after themselves. run_program() wires the child's
 * streams, closes its own copies of the write ends, lets gather() read until both pipes end, and
 * only then waits for the exit status. ScratchDirectory shares no state with that; its make()
 * first sweeps out directories left by dead processes, telling them from live ones by a flock held
 * for the owner's lifetime.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

extern char** environ;

namespace wq {

namespace {

constexpr std::size_t kMostErrorBytes = std::size_t{64} << 10;

// Both ends of a pipe, closed when they go.
struct Pipe {
    int ends[2] = {-1, -1};
    ~Pipe() {
        for (int& fd : ends)
            if (fd >= 0) ::close(fd);
    }
    // O_CLOEXEC keeps these descriptors out of other programs started meanwhile; a stray copy of a
    // write end would keep gather() from ever seeing the end.
    bool open() { return ::pipe2(ends, O_CLOEXEC) == 0; }
    void close_end(int which) {
        if (ends[which] >= 0) ::close(ends[which]);
        ends[which] = -1;
    }
};

// Reads the two pipes to their ends, whichever has something.
void gather(int out_fd, int err_fd, ProgramRun& run) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    int open_count = 2;
    char buf[1 << 16];
    while (open_count > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // poll() skips negative descriptors, so an ended pipe no longer wakes the loop.
                fds[i].fd = -1;
                --open_count;
                continue;
            }
            const auto got = static_cast<std::size_t>(n);
            if (i == 0) {
                run.out.append(buf, got);
            } else if (run.err.size() < kMostErrorBytes) {
                // With 65000 bytes held and 1000 arriving, 536 are kept. Later bytes are still
                // read but dropped, so the child does not block on a full pipe.
                run.err.append(buf, std::min(got, kMostErrorBytes - run.err.size()));
            }
        }
    }
}

}  // namespace

bool run_program(const std::string& program, const std::vector<std::string>& args, ProgramRun& run,
                 bool& missing, std::string& error) {
    missing = false;
    run = ProgramRun{};
    Pipe out, err;
    if (!out.open() || !err.open()) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 survive the exec, while the close-on-exec originals vanish there.
    posix_spawn_file_actions_adddup2(&actions, out.ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.ends[1], 2);
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into the strings of `words`, which must stay unchanged until the spawn
    // returns.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int started =
        program.find('/') == std::string::npos
            ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
            : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        // posix_spawn returns its error number instead of setting errno.
        missing = started == ENOENT;
        error = "cannot run " + program + ": " + std::strerror(started);
        return false;
    }
    // Must come before gather(): a read end reports its end only when every write end is closed,
    // this process's included.
    out.close_end(1);
    err.close_end(1);
    gather(out.ends[0], err.ends[0], run);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            error = "cannot wait for " + program + ": " + std::strerror(errno);
            return false;
        }
    if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    return true;
}

namespace {

constexpr std::string_view kScratchStem = "wqbook-";

// Removes from `base` the scratch directories whose makers have gone: this
// user's, named as make() names them, that nobody holds locked, and left
// unchanged for a minute (a directory just made is not locked yet).
void remove_abandoned_directories(const std::filesystem::path& base) {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Seven characters of stem and six from mkdtemp: "wqbook-a1B2c3" passes at 13.
        if (name.size() != kScratchStem.size() + 6 || !name.starts_with(kScratchStem)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        std::error_code tec;
        const auto changed = std::filesystem::last_write_time(it->path(), tec);
        if (tec || now - changed < std::chrono::minutes(1)) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Getting the lock without waiting shows that no live owner holds it; it is kept through
        // the removal.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code rec;
            std::filesystem::remove_all(it->path(), rec);
        }
        ::close(fd);
    }
}

}  // namespace

ScratchDirectory::~ScratchDirectory() {
    if (path_.empty()) return;
    std::error_code ec;
    // Removal comes before the lock is released, so another run's sweep cannot take hold of the
    // directory halfway through.
    std::filesystem::remove_all(path_, ec);
    if (lock_ >= 0) ::close(lock_);
}

bool ScratchDirectory::make(std::string& error) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    remove_abandoned_directories(base);
    // mkdtemp writes the chosen name over the X's, hence a modifiable string.
    std::string name = (base / (std::string(kScratchStem) + "XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr) {
        error = "cannot make a scratch directory in " + base.string() + ": " + std::strerror(errno);
        return false;
    }
    path_ = name;
    // Held while this object lives, so that no other run takes it for one
    // a kill left behind.
    lock_ = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock_ >= 0) ::flock(lock_, LOCK_EX);
    return true;
}

}  // namespace wq
