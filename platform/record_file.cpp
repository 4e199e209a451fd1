// Record files on Linux: every read and write at its offset (pread,
// pwrite), locks by flock, unnamed scratch files by O_TMPFILE.
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/drives.h"
#include "platform/file_bytes.h"
#include "platform/lock_holder.h"
#include "platform/output_file.h"

namespace wq {

namespace fs = std::filesystem;

namespace {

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

bool RecordFile::start_open(const fs::path& path, std::size_t length, std::string& error) {
    close();
    path_ = path;
    length_ = length;
    if (length == 0) {
        error = "a record length of 0 bytes";
        return false;
    }
    return true;
}

bool RecordFile::open_path(const fs::path& path, std::size_t length, bool create,
                           std::string& error) {
    if (!start_open(path, length, error)) return false;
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
        error = std::strerror(open_errno);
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
    if (!start_open(path, length, error)) return false;
    const std::optional<fs::path> p = path;
    if (how == Own::existing_only) {
        int fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            error = std::strerror(errno);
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
                                   : std::strerror(errno);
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
    if (!start_open(directory, length, error)) return false;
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
        error = std::strerror(errno);
        return false;
    }
    fd_ = fd;
    read_only_ = false;
    return true;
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
            error = std::strerror(errno);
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
            error = std::strerror(errno);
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
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool RecordFile::take_mode_of(const fs::path& path, std::string& error) {
    struct stat st {};
    if (fd_ < 0 || ::stat(path.c_str(), &st) != 0) {
        error = fd_ < 0 ? "the file is not open" : std::strerror(errno);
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
        error = std::strerror(errno);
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

bool RecordFile::cut_to(std::uint64_t size, std::string& error) {
    if (fd_ < 0 || read_only_) {
        error = fd_ < 0 ? "the file is not open" : "the file is open for reading only";
        return false;
    }
    if (size >= file_size()) return true;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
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

}  // namespace wq
