// Inputs read in pieces, with a second reading kept on the disk for the
// inputs that cannot be read twice.
#include "tools/wqbook/input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace wq::tool {

namespace {

// A pipe or device is kept on the disk for its second reading up to this
// size; a larger input is given as a file by name, which is read twice in
// place. So an endless input (`yes td1,td2`) ends with a refusal rather
// than a full disk.
constexpr std::uint64_t kMostKeptBytes = std::uint64_t{1} << 30;

// An unnamed scratch file in the temporary directory; where the
// filesystem makes none, a named one removed at once, so that nothing is
// left behind either way.
int open_spool(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string pattern = dir + "/wqbook-input-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot make a scratch file in " + dir + ": " + std::strerror(errno);
        return -1;
    }
    ::unlink(pattern.c_str());
    return fd;
}

bool write_all(int fd, const char* p, std::size_t n, std::string& error) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            error = std::string("cannot keep a copy of the input: ") +
                    (w < 0 ? std::strerror(errno) : "nothing could be written");
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool read_fd(int fd, char* buf, std::size_t cap, std::size_t& got, std::string& error) {
    for (;;) {
        const ssize_t n = ::read(fd, buf, cap);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        got = static_cast<std::size_t>(n);
        return true;
    }
}

}  // namespace

ToolInput::~ToolInput() {
    if (fd_ >= 0) ::close(fd_);
    if (spool_ >= 0) ::close(spool_);
}

bool ToolInput::open(const std::string& name, std::istream& standard_input, bool twice,
                     std::string& error) {
    twice_ = twice;
    bool seekable = false;
    if (name == "-") {
        what_ = "the standard input";
        stream_ = &standard_input;
    } else {
        what_ = name;
        fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) {
            error = "cannot open " + name + ": " + std::strerror(errno);
            return false;
        }
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
            error = "cannot read " + name + ": it is a directory";
            return false;
        }
        seekable = S_ISREG(st.st_mode);
    }
    if (twice && !seekable) {
        spool_ = open_spool(error);
        if (spool_ < 0) return false;
    }
    return true;
}

bool ToolInput::read(char* buf, std::size_t cap, std::size_t& got, std::string& error) {
    got = 0;
    std::string why;
    if (from_spool_) {
        if (read_fd(spool_, buf, cap, got, why)) return true;
        error = "cannot read the copy of " + what_ + ": " + why;
        return false;
    }
    if (stream_ != nullptr) {
        if (stream_->good()) {
            stream_->read(buf, static_cast<std::streamsize>(cap));
            got = static_cast<std::size_t>(stream_->gcount());
        }
        if (stream_->bad()) {
            error = "cannot read the standard input";
            return false;
        }
    } else if (!read_fd(fd_, buf, cap, got, why)) {
        error = "cannot read " + what_ + ": " + why;
        return false;
    }
    if (spool_ < 0) return true;
    kept_ += got;
    if (kept_ > kMostKeptBytes) {
        error = what_ +
                " is larger than 1 GB, more than is kept for a second reading: give it "
                "as a file by name";
        return false;
    }
    return write_all(spool_, buf, got, error);
}

interchange::ReadBytes ToolInput::reader() {
    return [this](char* buf, std::size_t cap, std::size_t& got, std::string& error) {
        return read(buf, cap, got, error);
    };
}

bool ToolInput::rewind(std::string& error) {
    const int fd = spool_ >= 0 ? spool_ : fd_;
    if (!twice_ || fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        error = "cannot read " + what_ + " a second time";
        return false;
    }
    from_spool_ = spool_ >= 0;
    return true;
}

bool read_small_input(const std::string& name, std::istream& standard_input, std::size_t limit,
                      std::string& text, std::string& error) {
    ToolInput in;
    if (!in.open(name, standard_input, false, error)) return false;
    text.clear();
    char buf[1 << 16];
    for (;;) {
        std::size_t got = 0;
        if (!in.read(buf, sizeof buf, got, error)) return false;
        if (got == 0) return true;
        if (text.size() + got > limit) {
            error = in.what() + " is larger than " + std::to_string(limit >> 20) +
                    " MB, too large to be read whole";
            return false;
        }
        text.append(buf, got);
    }
}

}  // namespace wq::tool
