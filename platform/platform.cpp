// Drives, files, record files, the date and the shell on Linux. The printer
// devices are in printer.cpp.
//
// A program file name is an optional drive ("C:") and a plain name. Drive C
// is the current directory; another letter is mapped by the environment
// variable WAVEQUILLBOOK_DRIVE_<letter>, read afresh on every call so that a
// mapping changed while the program runs (for example from the shell) is
// seen at once.
#include "platform/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/output_file.h"
#include "util/ascii.h"
#include "util/fixed_text.h"
#include "util/text.h"

namespace wq {

namespace fs = std::filesystem;

namespace {

// A program name split into its drive letter and the plain name after it.
struct SplitName {
    char drive = 'C';
    std::string_view rest;
};

SplitName split_drive(std::string_view name) {
    SplitName s;
    s.rest = name;
    if (name.size() >= 2 && name[1] == ':') {
        char d = upper_ascii(name[0]);
        if (d >= 'A' && d <= 'Z') {
            s.drive = d;
            s.rest = name.substr(2);
        }
    }
    return s;
}

// A plain file name stays in its directory: no separators (the DOS one
// included), no NUL, and not one of the two directory entries.
bool plain_name(std::string_view n) {
    if (n.empty() || n == "." || n == "..") return false;
    for (char c : n)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

bool is_directory_path(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists_path(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// DOS wildcards without regard to case: '*' any run of characters, '?' any
// one character.
bool wildcard_match(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || upper_ascii(pattern[p]) == upper_ascii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string errno_text(int e) {
    return std::strerror(e);
}

// The name an unnamed file takes beside its target for the moment of the
// rename: a dot, the target's name, the mark, the process id and a serial
// number. Hidden, it matches none of the wildcards the program lists files
// by ("QZ50BOOK.*"), so a name a kill left is never offered as a book.
constexpr const char* kLinkNameMark = ".wq-link-";

// The crash points: -1 until the environment has been read.
long crash_after_steps = -1;
long steps_taken = 0;

void step_done() {
    if (crash_after_steps < 0) {
        const char* v = std::getenv("WAVEQUILLBOOK_CRASH_AFTER_STEPS");
        crash_after_steps = v != nullptr ? std::max(0L, std::strtol(v, nullptr, 10)) : 0;
    }
    ++steps_taken;
    if (crash_after_steps > 0 && steps_taken >= crash_after_steps) ::kill(::getpid(), SIGKILL);
}

// A regular file opened without O_NONBLOCK from now on; false (and the file
// closed) for anything else, such as a FIFO or a device planted under the
// name.
bool keep_if_regular(int fd, std::string& error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "not a plain file";
        return false;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

}  // namespace

void file_step_done() {
    step_done();
}

void set_crash_after_steps(long n) {
    crash_after_steps = std::max(0L, n);
    steps_taken = 0;
}

long file_steps_taken() {
    return steps_taken;
}

bool write_all(int fd, std::span<const uint8_t> data, std::optional<std::uint64_t> offset,
               std::string& error) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = offset ? ::pwrite(fd, data.data() + done, data.size() - done,
                                            static_cast<off_t>(*offset + done))
                                 : ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        step_done();
        if (n <= 0) {
            error = n < 0 ? errno_text(errno) : "nothing could be written";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<fs::path> drive_directory(char letter) {
    letter = upper_ascii(letter);
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    if (letter == 'C') {
        std::error_code ec;
        fs::path p = fs::current_path(ec);
        if (ec) return std::nullopt;
        return p;
    }
    std::string var = "WAVEQUILLBOOK_DRIVE_";
    var += letter;
    const char* v = std::getenv(var.c_str());
    if (v == nullptr || *v == '\0') return std::nullopt;
    return fs::path(v);
}

char highest_drive_letter() {
    for (char d = 'Z'; d > 'C'; --d)
        if (drive_directory(d)) return d;
    return 'C';
}

std::string current_drive_directory() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return "C:" + (ec ? std::string() : p.string());
}

std::optional<fs::path> resolve_file(std::string_view name) {
    SplitName s = split_drive(name);
    if (!plain_name(s.rest)) return std::nullopt;
    std::optional<fs::path> dir = drive_directory(s.drive);
    if (!dir) return std::nullopt;
    // The usual case first: the file exists under its upper-case name (the
    // form this program makes) or exactly as given.
    fs::path made = *dir / upper_ascii(s.rest);
    if (exists_path(made) && !is_directory_path(made)) return made;
    return find_ignoring_case(*dir, s.rest, EntryKinds::files).value_or(made);
}

std::optional<fs::path> find_ignoring_case(const fs::path& dir, std::string_view name,
                                           EntryKinds kinds) {
    const fs::path given = dir / std::string(name);
    if (exists_path(given) && (kinds == EntryKinds::any || !is_directory_path(given))) return given;
    std::error_code ec;
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!equal_ignoring_case(entry, name)) continue;
        std::error_code tec;
        if (kinds == EntryKinds::files && it->is_directory(tec)) continue;
        return dir / entry;
    }
    return std::nullopt;
}

namespace {
// resolve_file, saying why a name names no file: a drive that is not mapped,
// or a name this program cannot make.
std::optional<fs::path> resolve_file_or_say(std::string_view name, std::string& error) {
    std::optional<fs::path> p = resolve_file(name);
    if (!p) {
        SplitName s = split_drive(name);
        error = plain_name(s.rest) ? std::string("drive ") + s.drive + ": is not mapped"
                                   : "not a valid file name";
    }
    return p;
}
}  // namespace

bool file_exists(std::string_view name) {
    std::optional<fs::path> p = resolve_file(name);
    return p && exists_path(*p) && !is_directory_path(*p);
}

bool delete_file(std::string_view name) {
    std::optional<fs::path> p = resolve_file(name);
    if (!p || !exists_path(*p) || is_directory_path(*p)) return false;
    return ::unlink(p->c_str()) == 0;
}

std::vector<std::string> list_matching(std::string_view pattern) {
    std::vector<std::string> names;
    SplitName s = split_drive(pattern);
    if (!plain_name(s.rest)) return names;
    std::optional<fs::path> dir = drive_directory(s.drive);
    if (!dir) return names;
    std::error_code ec;
    for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (!wildcard_match(s.rest, entry)) continue;
        std::error_code tec;
        if (it->is_directory(tec)) continue;
        names.push_back(entry);
    }
    return names;
}

// ---------------------------------------------------------------- RecordFile

RecordFile::RecordFile(RecordFile&& o) noexcept
    : fd_(o.fd_),
      pending_name_(std::move(o.pending_name_)),
      length_(o.length_),
      read_only_(o.read_only_),
      path_(std::move(o.path_)) {
    o.fd_ = -1;
    o.pending_name_.clear();
}

RecordFile& RecordFile::operator=(RecordFile&& o) noexcept {
    if (this != &o) {
        close();
        fd_ = o.fd_;
        pending_name_ = std::move(o.pending_name_);
        o.pending_name_.clear();
        length_ = o.length_;
        read_only_ = o.read_only_;
        path_ = std::move(o.path_);
        o.fd_ = -1;
    }
    return *this;
}

RecordFile::~RecordFile() {
    close();
}

void RecordFile::close() {
    if (fd_ >= 0) ::close(fd_);
    if (!pending_name_.empty()) ::unlink(pending_name_.c_str());
    pending_name_.clear();
    fd_ = -1;
    read_only_ = false;
}

bool RecordFile::open(std::string_view name, std::size_t length, std::string& error) {
    close();
    path_.clear();
    std::optional<fs::path> p = resolve_file_or_say(name, error);
    if (!p) return false;
    return open_path(*p, length, true, error);
}

bool RecordFile::open_path(const fs::path& path, std::size_t length, bool create,
                           std::string& error) {
    close();
    path_ = path;
    length_ = length;
    if (length == 0) {
        error = "a record length of 0 bytes";
        return false;
    }
    // O_NONBLOCK keeps a FIFO from holding the open; such files are then
    // refused below.
    const int make = create ? O_CREAT : 0;
    int fd = ::open(path.c_str(), O_RDWR | make | O_CLOEXEC | O_NONBLOCK, 0666);
    int open_errno = fd < 0 ? errno : 0;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) read_only_ = true;
        // A file that could not be made in a read-only directory: the reason
        // is the refused write, not the missing file the retry then finds.
        else if (errno != ENOENT)
            open_errno = errno;
    }
    if (fd < 0) {
        error = errno_text(open_errno);
        read_only_ = false;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
        ::close(fd);
        read_only_ = false;
        error = "not a plain file";
        return false;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    return true;
}

bool RecordFile::open_own(std::string_view name, std::size_t length, Own how, std::string& error) {
    close();
    path_.clear();
    length_ = length;
    std::optional<fs::path> p = resolve_file_or_say(name, error);
    if (!p) return false;
    return open_own_path(*p, length, how, error);
}

bool RecordFile::open_own_path(const fs::path& path, std::size_t length, Own how,
                               std::string& error) {
    close();
    length_ = length;
    path_ = path;
    const std::optional<fs::path> p = path;
    if (length == 0) {
        error = "a record length of 0 bytes";
        return false;
    }
    if (how == Own::existing_only) {
        int fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            error = errno_text(errno);
            return false;
        }
        if (!keep_if_regular(fd, error)) return false;
        fd_ = fd;
        read_only_ = true;
        return true;
    }
    // The file as it is, never through a link; else made new, which O_EXCL
    // refuses when anything (a link planted meanwhile included) has taken
    // the name since the first look: then it is looked at again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        int fd = ::open(p->c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            fd = ::open(p->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
            read_only_ = fd >= 0;
        }
        if (fd < 0 && errno == ENOENT)
            fd = ::open(p->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            error = errno == ELOOP ? "it is a symbolic link, which this program does not follow"
                                   : errno_text(errno);
            read_only_ = false;
            return false;
        }
        if (!keep_if_regular(fd, error)) {
            read_only_ = false;
            return false;
        }
        fd_ = fd;
        return true;
    }
    error = "the name keeps changing under it";
    return false;
}

bool RecordFile::open_unnamed(const fs::path& directory, std::size_t length, bool for_linking,
                              std::string& error) {
    close();
    path_ = directory;
    length_ = length;
    if (length == 0) {
        error = "a record length of 0 bytes";
        return false;
    }
    if (for_linking) {
        // A file that is to replace another whole: made by the one rule of
        // such files (platform/output_file.h).
        const int fd = open_scratch_file(directory, "scratch", true, 0600, pending_name_, error);
        if (fd < 0) return false;
        fd_ = fd;
        read_only_ = false;
        return true;
    }
    int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files here: a name of this process's own, made with
        // O_EXCL (never through a link), and gone at once.
        std::string pattern = (directory / ".wq-scratch-XXXXXX").string();
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(pattern.c_str());
    }
    if (fd < 0) {
        error = errno_text(errno);
        return false;
    }
    fd_ = fd;
    read_only_ = false;
    return true;
}

void remove_stale_link_names(const fs::path& target) {
    // The scratch files of replacements whose writers have gone, and the
    // names an earlier form of the rename left.
    remove_abandoned_scratch_files(target.parent_path().empty() ? "." : target.parent_path());
    const std::string stem = "." + target.filename().string() + kLinkNameMark;
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), ec),
         end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(stem, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + stem.size(), nullptr, 10);
        // Only the name of a process that has gone: a living one may be
        // about to rename it.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink(it->path().c_str());
    }
}

bool RecordFile::link_over(const fs::path& target, std::string& error) {
    if (fd_ < 0) {
        error = "the file is not open";
        return false;
    }
    // On a failure the name it may have been given is removed on close.
    return put_scratch_in_place(fd_, pending_name_, target, true, error);
}

bool RecordFile::try_lock(Lock kind, std::string& error) {
    if (fd_ < 0) {
        error = "the file is not open";
        return false;
    }
    const int op = (kind == Lock::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    for (;;) {
        if (::flock(fd_, op) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            const std::string who = lock_holder(path_);
            error = who.empty() ? "it is in use" : "it is in use by " + who;
        } else {
            error = errno_text(errno);
        }
        return false;
    }
}

bool RecordFile::read(int record, std::span<uint8_t> out) const {
    std::fill(out.begin(), out.end(), uint8_t{0});
    if (fd_ < 0 || record < 1) return false;
    const std::uint64_t offset = static_cast<std::uint64_t>(record - 1) * length_;
    const std::size_t want = std::min(out.size(), length_);
    std::size_t got = 0;
    std::string unused;
    read_at(offset, out.first(want), got, unused);
    return got == length_ && out.size() == length_;
}

bool RecordFile::read_at(std::uint64_t offset, std::span<uint8_t> out, std::size_t& got,
                         std::string& error) const {
    std::fill(out.begin(), out.end(), uint8_t{0});
    got = 0;
    if (fd_ < 0) {
        error = "the file is not open";
        return false;
    }
    while (got < out.size()) {
        ssize_t n =
            ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno_text(errno);
            return false;
        }
        if (n == 0) break;  // the end of the file
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool RecordFile::write(int record, std::span<const uint8_t> data, std::string& error) {
    // One record is a run of one; only its length is checked here.
    if (is_open() && data.size() != length_) {
        error = "not a record of this file";
        return false;
    }
    return write_records(record, data, error);
}

bool RecordFile::read_records(int first, std::span<uint8_t> out, int& whole, std::string& error) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    if (fd_ < 0 || first < 1 || length_ == 0 || out.size() % length_ != 0) {
        error = fd_ < 0 ? "the file is not open" : "not a run of records of this file";
        return false;
    }
    std::size_t got = 0;
    if (!read_at(static_cast<std::uint64_t>(first - 1) * length_, out, got, error)) return false;
    whole = static_cast<int>(got / length_);
    return true;
}

bool RecordFile::write_records(int first, std::span<const uint8_t> data, std::string& error) {
    if (fd_ < 0) {
        error = "the file is not open";
        return false;
    }
    if (read_only_) {
        error = "the file is read-only";
        return false;
    }
    if (first < 1 || length_ == 0 || data.size() % length_ != 0) {
        error = "not a run of records of this file";
        return false;
    }
    return write_all(fd_, data, static_cast<std::uint64_t>(first - 1) * length_, error);
}

bool RecordFile::write_at(std::uint64_t offset, std::span<const uint8_t> data, std::string& error) {
    if (fd_ < 0 || read_only_) {
        error = fd_ < 0 ? "the file is not open" : "the file is read-only";
        return false;
    }
    return write_all(fd_, data, offset, error);
}

bool RecordFile::sync(std::string& error) {
    if (fd_ < 0) {
        error = "the file is not open";
        return false;
    }
    if (::fdatasync(fd_) != 0) {
        error = errno_text(errno);
        return false;
    }
    return true;
}

bool RecordFile::take_mode_of(const fs::path& path, std::string& error) {
    struct stat st {};
    if (fd_ < 0 || ::stat(path.c_str(), &st) != 0) {
        error = fd_ < 0 ? "the file is not open" : errno_text(errno);
        return false;
    }
    // Another user's file keeps its owner only where the system lets this
    // program give it away; the permissions always follow.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
        if (::fchown(fd_, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Neither: the new file is this user's, as a copy would be.
        }
    }
    if (::fchmod(fd_, st.st_mode & 07777) != 0) {
        error = errno_text(errno);
        return false;
    }
    return true;
}

bool RecordFile::is_at(const fs::path& path) const {
    struct stat mine {
    }, named{};
    if (fd_ < 0 || ::fstat(fd_, &mine) != 0 || ::stat(path.c_str(), &named) != 0) return false;
    return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

std::uint64_t RecordFile::file_size() const {
    if (fd_ < 0) return 0;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

int RecordFile::records_in_file() const {
    if (length_ == 0) return 0;
    std::uint64_t n = file_size() / length_;
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

// ------------------------------------------------------------ byte files

bool read_file_bytes(std::string_view name, std::vector<uint8_t>& out, std::string& error) {
    std::optional<fs::path> p = resolve_file(name);
    if (!p) {
        error = "not a valid file name or drive";
        return false;
    }
    int fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno_text(errno);
        return false;
    }
    auto fail = [&](std::string why) {
        ::close(fd);
        error = std::move(why);
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(errno_text(errno));
    // Only a plain file has an end: a device could be read for ever.
    if (!S_ISREG(st.st_mode)) return fail("not a plain file");
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno_text(errno));
        if (n == 0) break;
        data.insert(data.end(), buf, buf + n);
    }
    ::close(fd);
    out = std::move(data);
    return true;
}

bool write_file_bytes(std::string_view name, std::size_t offset, std::span<const uint8_t> data,
                      std::string& error) {
    std::string why;
    auto fail = [&](std::string reason) {
        error = std::move(reason);
        return false;
    };
    std::optional<fs::path> p = resolve_file(name);
    if (!p) return fail("not a valid file name or drive");
    // The file as it is, never through a link planted under its name (the
    // settings file lies in a directory others may write); made new with
    // O_EXCL when missing, so that a link planted meanwhile is refused too.
    int fd = -1;
    for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
        fd = ::open(p->c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT)
            fd = ::open(p->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;  // EEXIST: made meanwhile, looked at again
    }
    if (fd < 0 && errno == ELOOP)
        return fail("it is a symbolic link, which this program does not follow");
    if (fd < 0)
        return fail(errno == EEXIST ? "the name keeps changing under it" : errno_text(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
        ::close(fd);
        return fail("not a plain file");
    }
    if (!write_all(fd, data, offset, why)) {
        ::close(fd);
        return fail(why);
    }
    if (::close(fd) != 0) return fail(errno_text(errno));
    return true;
}

bool replace_file_bytes(const fs::path& target, std::span<const uint8_t> data, bool replace,
                        std::string& error) {
    OutputFile file;
    return file.open(target, replace, error) && file.write(data, error) && file.commit(error);
}

bool replace_file_start(std::string_view name, std::span<const uint8_t> data, std::string& error) {
    std::optional<fs::path> p = resolve_file(name);
    if (!p) {
        error = "not a valid file name or drive";
        return false;
    }
    struct stat st {};
    const bool exists = ::lstat(p->c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        error = "it is a symbolic link, which this program does not follow";
        return false;
    }
    // Anything but a plain file (a device) is written into as ever, and
    // refused there when it is neither.
    if (exists && !S_ISREG(st.st_mode)) return write_file_bytes(name, 0, data, error);
    std::vector<uint8_t> image(data.begin(), data.end());
    mode_t mode = 0;
    if (exists) {
        // A file this program may not write stays as it is, as a write into
        // it would be refused.
        const int fd = ::open(p->c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            error = errno_text(errno);
            return false;
        }
        ::close(fd);
        // The bytes beyond `data` stay too.
        std::vector<uint8_t> old;
        std::string why;
        if (!read_file_bytes(name, old, why)) return write_file_bytes(name, 0, data, error);
        if (old.size() > image.size())
            image.insert(image.end(), old.begin() + static_cast<std::ptrdiff_t>(image.size()),
                         old.end());
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    fs::path named;
    std::string why;
    const fs::path directory = p->parent_path().empty() ? fs::path(".") : p->parent_path();
    const int fd = open_scratch_file(directory, p->filename().string(), false, mode, named, why);
    // A directory that takes no new file: the file is written in place.
    if (fd < 0) return write_file_bytes(name, 0, data, error);
    if (exists && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Another user's file becomes this user's, as a copy would.
    }
    const bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, image, 0, why) &&
                    put_scratch_in_place(fd, named, *p, true, why);
    if (!ok) {
        error = why.empty() ? errno_text(errno) : why;
        if (!named.empty()) ::unlink(named.c_str());
    }
    ::close(fd);
    return ok;
}

bool standard_error_is_terminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void set_environment_default(const char* name, const std::string& value) {
    ::setenv(name, value.c_str(), 0);
}

std::string lock_holder(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "";
    // Lines such as "1: FLOCK  ADVISORY  WRITE 1234 08:01:56789 0 EOF"; the
    // device is major:minor in hex, the inode in decimal.
    char want[64];
    std::snprintf(want, sizeof want, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::FILE* f = std::fopen("/proc/locks", "re");
    if (f == nullptr) return "";
    std::string found;
    char line[256];
    while (found.empty() && std::fgets(line, sizeof line, f) != nullptr) {
        char kind[16] = {}, node[64] = {};
        long pid = 0;
        if (std::sscanf(line, "%*[^:]: %15s %*s %*s %ld %63s", kind, &pid, node) != 3) continue;
        if (std::strcmp(kind, "FLOCK") != 0 || std::strcmp(node, want) != 0 || pid <= 0) continue;
        if (pid == static_cast<long>(::getpid())) {
            found = "this program";
            break;
        }
        found = "process " + std::to_string(pid);
        std::FILE* c = std::fopen(("/proc/" + std::to_string(pid) + "/comm").c_str(), "re");
        if (c != nullptr) {
            char name[64] = {};
            if (std::fgets(name, sizeof name, c) != nullptr) {
                std::string n(trim_right(name, kWhiteSpace));
                // The name comes from another program: only plain characters.
                bool plain = !n.empty();
                for (unsigned char ch : n) plain = plain && ch >= 32 && ch < 127;
                if (plain) found += " (" + n + ")";
            }
            std::fclose(c);
        }
    }
    std::fclose(f);
    return found;
}

// ------------------------------------------------------------ date and shell

std::string short_date(std::string_view date) {
    const bool long_form = date.size() == 10 && date[2] == '-' && date[5] == '-';
    if (long_form) return std::string(date.substr(0, 6)) + std::string(date.substr(8, 2));
    return std::string(date.substr(0, 8));
}

void ignore_file_size_signal() {
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGXFSZ, &sa, nullptr);
}

std::string system_date() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) return "01-01-1980";
    char buf[16];
    std::strftime(buf, sizeof buf, "%m-%d-%Y", &local);
    return buf;
}

namespace {

// A shell with job control makes its own process group the terminal's
// foreground and hands it back when it ends; one killed outright cannot, and
// leaves this program in the background, where every read of the terminal
// fails and no key arrives. Its own group becomes the foreground again;
// SIGTTOU, which a background group asking this receives, is held off
// meanwhile.
void take_terminal_back(pid_t own) {
    const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    if (foreground == -1 || foreground == own) return;
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &old);
    ::tcsetpgrp(STDIN_FILENO, own);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

bool run_shell(int& status, std::string& error) {
    // Only a program that had the terminal takes it back: one started in the
    // background must not seize it from the shell that started it.
    const pid_t own = ::getpgrp();
    const bool had_terminal = ::tcgetpgrp(STDIN_FILENO) == own;
    const char* shell = std::getenv("SHELL");
    if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
    // While the shell runs it owns the keyboard: Ctrl-C and Ctrl-\ are meant
    // for it and the commands it runs, not for this program, which shares
    // the terminal's process group.
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int);
    ::sigaction(SIGQUIT, &ignore, &old_quit);
    // The way back is announced as "EXIT", in capitals, which a shell of this
    // system does not know: bash takes this function from its environment
    // and ends on EXIT as on exit. Other shells ignore the variable.
    constexpr const char* kExitFunction = "BASH_FUNC_EXIT%%";
    ::setenv(kExitFunction, "() { exit \"$@\"; }", 1);
    // A pipe closed on exec tells a shell that could not be started from one
    // that ran and ended with any status of its own.
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = errno_text(errno);
        ::unsetenv(kExitFunction);
        ::sigaction(SIGINT, &old_int, nullptr);
        ::sigaction(SIGQUIT, &old_quit, nullptr);
        return false;
    }
    pid_t pid = ::fork();
    const int fork_errno = errno;
    if (pid == 0) {
        // The shell starts with the default handling of every signal this
        // program may have changed.
        for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGCHLD, SIGWINCH, SIGTSTP})
            ::signal(sig, SIG_DFL);
        ::close(report[0]);
        ::execl(shell, shell, static_cast<char*>(nullptr));
        int e = errno;
        ssize_t ignored = ::write(report[1], &e, sizeof e);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    std::string why = pid < 0 ? errno_text(fork_errno) : std::string();
    if (pid > 0) {
        int e = 0;
        ssize_t n;
        do {
            n = ::read(report[0], &e, sizeof e);
        } while (n < 0 && errno == EINTR);
        if (n > 0) why = std::string(shell) + ": " + errno_text(e);
    }
    ::close(report[0]);
    int result = 0;
    if (pid > 0) {
        int wait_status = 0;
        pid_t w;
        do {
            w = ::waitpid(pid, &wait_status, 0);
        } while (w < 0 && errno == EINTR);
        if (w != pid && why.empty()) why = errno_text(errno);
        if (WIFEXITED(wait_status))
            result = WEXITSTATUS(wait_status);
        else
            result = 128 + (WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0);
    }
    ::unsetenv(kExitFunction);
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    if (had_terminal) take_terminal_back(own);
    if (!why.empty()) {
        error = std::move(why);
        return false;
    }
    status = result;
    return true;
}

}  // namespace wq
