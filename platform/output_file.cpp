// Output files replaced whole, or written straight through.
#include "platform/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/crash_points.h"
#include "platform/file_bytes.h"

namespace wq {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kScratchMark = ".wq-new-";
constexpr std::size_t kScratchRandom = 6;  // the XXXXXX of mkostemp

std::atomic<bool> g_named_scratch{false};

std::string errno_text(int e) {
    return std::strerror(e);
}

fs::path directory_of(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// A hidden scratch name in `directory`, still holding the XXXXXX.
std::string hidden_pattern(const fs::path& directory, const std::string& stem) {
    return (directory / ("." + stem)).string() + std::string(kScratchMark) +
           std::string(kScratchRandom, 'X');
}

bool is_scratch_name(std::string_view name) {
    if (name.size() < kScratchMark.size() + kScratchRandom) return false;
    return name.substr(name.size() - kScratchRandom - kScratchMark.size(), kScratchMark.size()) ==
           kScratchMark;
}

// The mode a new file gets: 0666 less the umask.
mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives the unnamed file open as `fd` the name `name`: through its entry
// in /proc, the one way to link an unnamed file without privileges.
bool link_unnamed(int fd, const fs::path& name, int& e) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    e = errno;
    return false;
}

// A hidden name beside `target` not taken yet, for the moment between
// linking an unnamed file in and renaming it over the target.
std::string fresh_hidden_name(const fs::path& target) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = hidden_pattern(directory_of(target), target.filename().string());
    for (std::size_t i = name.size() - kScratchRandom; i < name.size(); ++i)
        name[i] = kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// The descriptor number `digits` spells, -1 when it spells none.
int descriptor_number(std::string_view digits) {
    if (digits.empty()) return -1;
    int fd = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9' || fd > 100000) return -1;
        fd = fd * 10 + (c - '0');
    }
    return fd;
}

// The descriptor a name of the process's own descriptors stands for
// (/dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N), -1 for
// any other name. These links are the descriptors themselves, never a file
// to replace. They are known by their directory too, so that a relative
// name or one through a linked directory (../../dev/stdout) is the
// descriptor as well, and never a link replaced in /dev.
int own_descriptor(const fs::path& target) {
    const std::string name = target.lexically_normal().string();
    if (name == "/dev/stdin") return STDIN_FILENO;
    if (name == "/dev/stdout") return STDOUT_FILENO;
    if (name == "/dev/stderr") return STDERR_FILENO;
    for (const std::string_view stem : {"/dev/fd/", "/proc/self/fd/"}) {
        if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
        return descriptor_number(std::string_view(name).substr(stem.size()));
    }
    const std::string file = target.filename().string();
    if (file.empty() || file == "." || file == "..") return -1;
    std::error_code ec;
    const fs::path directory = fs::canonical(directory_of(target), ec);
    if (ec) return -1;
    if (directory == "/dev") {
        if (file == "stdin") return STDIN_FILENO;
        if (file == "stdout") return STDOUT_FILENO;
        if (file == "stderr") return STDERR_FILENO;
        return -1;
    }
    // /dev/fd and /proc/self/fd lead to this process's /proc/PID/fd.
    const fs::path own = fs::canonical("/proc/self/fd", ec);
    if (!ec && directory == own) return descriptor_number(file);
    return -1;
}

}  // namespace

void use_named_scratch_files(bool named) {
    g_named_scratch = named;
}

int remove_abandoned_scratch_files(const fs::path& directory) {
    DIR* d = ::opendir(directory.c_str());
    if (d == nullptr) return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (!is_scratch_name(name)) continue;
        const fs::path path = directory / std::string(name);
        struct stat before {};
        if (::lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode) ||
            before.st_uid != ::geteuid())
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        // A writer still at work holds its lock; one that was killed let go.
        if (::fstat(fd, &held) == 0 && held.st_ino == before.st_ino &&
            held.st_dev == before.st_dev && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now {};
            if (::lstat(path.c_str(), &now) == 0 && now.st_ino == held.st_ino &&
                ::unlink(path.c_str()) == 0)
                ++removed;
        }
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}

int open_scratch_file(const fs::path& directory, const std::string& stem, bool readable,
                      mode_t mode, fs::path& named, std::string& error) {
    named.clear();
    remove_abandoned_scratch_files(directory);
    const int access = readable ? O_RDWR : O_WRONLY;
    if (!g_named_scratch && ::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::open(directory.c_str(), O_TMPFILE | access | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX);
            return fd;
        }
        // Filesystems without unnamed files say so in one of these ways.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error = errno_text(errno);
            return -1;
        }
    }
    std::string pattern = hidden_pattern(directory, stem);
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno_text(errno);
        return -1;
    }
    // Held while its writer lives, so that no other run takes it for a
    // leftover.
    ::flock(fd, LOCK_EX);
    if (::fchmod(fd, mode) != 0) {
        error = errno_text(errno);
        ::unlink(pattern.c_str());
        ::close(fd);
        return -1;
    }
    named = pattern;
    return fd;
}

bool put_scratch_in_place(int fd, fs::path& named, const fs::path& target, bool replace,
                          std::string& error) {
    if (::fsync(fd) != 0) {
        error = errno_text(errno);
        return false;
    }
    int e = 0;
    if (named.empty()) {
        // The unnamed file: linked in under the name itself when nothing
        // has it (so that it never has another name, which a kill could
        // leave behind), else under a hidden name renamed over the target:
        // no call puts an unnamed file over another in one step.
        const bool linked = link_unnamed(fd, target, e);
        if (linked || !replace || e != EEXIST) {
            if (!linked) {
                error = errno_text(e);
                return false;
            }
            file_step_done();
        } else {
            for (int attempt = 0;; ++attempt) {
                const std::string hidden = fresh_hidden_name(target);
                if (link_unnamed(fd, hidden, e)) {
                    named = hidden;
                    break;
                }
                if (e != EEXIST || attempt > 100) {
                    error = errno_text(e);
                    return false;
                }
            }
            file_step_done();
        }
    }
    if (!named.empty()) {
        if (!replace) {
            // A hard link never overwrites: a file made meanwhile under the
            // name stays as it is and the call fails.
            if (::link(named.c_str(), target.c_str()) != 0) {
                error = errno_text(errno);
                return false;
            }
            ::unlink(named.c_str());
        } else if (::rename(named.c_str(), target.c_str()) != 0) {
            error = errno_text(errno);
            return false;
        }
        named.clear();
        file_step_done();
    }
    // The new name is on the disk once the directory is flushed too.
    if (const int dir = ::open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

OutputFile::~OutputFile() {
    abandon();
}

bool OutputFile::open(const fs::path& target, bool replace, std::string& error) {
    abandon();
    target_ = target;
    replace_ = replace;
    straight_ = false;
    scratch_.clear();
    if (const int own = own_descriptor(target); own >= 0) {
        if (!replace) {
            error = errno_text(EEXIST);
            return false;
        }
        fd_ = ::fcntl(own, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0) {
            error = errno_text(errno);
            return false;
        }
        straight_ = true;
        return true;
    }
    // The name itself, never what a link under it points at: a link of any
    // kind (to a file, a FIFO, a device, a name not made) is replaced by the
    // new file, and the file it pointed at is left alone.
    struct stat st {};
    const bool exists = ::lstat(target.c_str(), &st) == 0;
    if (exists) {
        if (!replace) {
            error = errno_text(EEXIST);
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            error = "it is a directory";
            return false;
        }
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
            // A FIFO waits here for its reader, as any writer into one does.
            // O_NOFOLLOW: a link put in its place meanwhile is refused.
            fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
            if (fd_ < 0) {
                error = errno == ELOOP ? "the name keeps changing under it" : errno_text(errno);
                return false;
            }
            struct stat now {};
            if (::fstat(fd_, &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
                ::close(fd_);
                fd_ = -1;
                error = "the name keeps changing under it";
                return false;
            }
            straight_ = true;
            return true;
        }
    }
    // A file replaced keeps its permissions (one kept private stays so); a
    // new one, and one in the place of a link, gets the usual permissions
    // of a new file.
    const bool replacing = exists && S_ISREG(st.st_mode);
    const mode_t mode = replacing ? (st.st_mode & 07777) : new_file_mode();
    fd_ = open_scratch_file(directory_of(target), target.filename().string(), false, mode, scratch_,
                            error);
    if (fd_ >= 0 && replacing && ::fchmod(fd_, mode) != 0) {
        error = errno_text(errno);
        abandon();
        return false;
    }
    return fd_ >= 0;
}

bool OutputFile::write(std::span<const uint8_t> data, std::string& error) {
    if (fd_ < 0) {
        error = "the output is not open";
        return false;
    }
    return write_all(fd_, data, std::nullopt, error);
}

bool OutputFile::write(std::string_view data, std::string& error) {
    return write(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()), error);
}

bool OutputFile::close_own(std::string& error) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        error = errno_text(errno);
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (fd_ < 0) {
        error = "the output is not open";
        return false;
    }
    if (straight_) return close_own(error);
    if (!put_scratch_in_place(fd_, scratch_, target_, replace_, error)) {
        abandon();
        return false;
    }
    return close_own(error);
}

void OutputFile::abandon() {
    if (!scratch_.empty()) ::unlink(scratch_.c_str());
    scratch_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

GatheringBuf::GatheringBuf() {
    setp(buffer_, buffer_ + sizeof buffer_);
}

bool GatheringBuf::drain() {
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_, buffer_ + sizeof buffer_);
    if (n == 0 || !reason_.empty()) return reason_.empty();
    return put(std::string_view(buffer_, n), reason_);
}

GatheringBuf::int_type GatheringBuf::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize GatheringBuf::xsputn(const char* s, std::streamsize n) {
    const auto room = static_cast<std::streamsize>(epptr() - pptr());
    if (n <= room) {
        std::memcpy(pptr(), s, static_cast<std::size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }
    if (!drain()) return 0;
    if (n < static_cast<std::streamsize>(sizeof buffer_)) {
        std::memcpy(pptr(), s, static_cast<std::size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }
    return put(std::string_view(s, static_cast<std::size_t>(n)), reason_) ? n : 0;
}

int GatheringBuf::sync() {
    return drain() ? 0 : -1;
}

OutputFileStream::OutputFileStream(OutputFile& file) : std::ostream(nullptr), buf_(file) {
    rdbuf(&buf_);
}

OutputFileStream::~OutputFileStream() {
    rdbuf(nullptr);
}

}  // namespace wq
