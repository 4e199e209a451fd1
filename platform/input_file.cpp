// Inputs read as they come, and the scratch copies of inputs that cannot be
// read twice.
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>

#include "platform/file_bytes.h"

namespace wq {

// One descriptor is owned at a time: both ways of opening close the one before, and the destructor
// closes the last. Reading moves the descriptor's own position, while appending goes to an offset
// counted apart, so neither disturbs the other.
InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool InputFile::open(const std::filesystem::path& path, std::string& error) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // If fstat fails, both flags end up false and the input does not count as regular.
    const bool known = ::fstat(fd_, &st) == 0;
    directory_ = known && S_ISDIR(st.st_mode);
    regular_ = known && S_ISREG(st.st_mode);
    written_ = 0;
    return true;
}

bool InputFile::open_scratch(const std::filesystem::path& directory, std::string& error) {
    if (fd_ >= 0) ::close(fd_);
    directory_ = false;
    regular_ = true;
    written_ = 0;
    fd_ = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) return true;
    std::string pattern = (directory / "wqbook-input-XXXXXX").string();
    // Any failure of the unnamed form leads here. The X's are overwritten in place, so the unlink
    // removes the name really made.
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    ::unlink(pattern.c_str());
    return true;
}

bool InputFile::read(char* buf, std::size_t cap, std::size_t& got, std::string& error) {
    got = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buf, cap);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        // May be less than `cap` before the end, as from a FIFO.
        got = static_cast<std::size_t>(n);
        return true;
    }
}

bool InputFile::append(const char* data, std::size_t size, std::string& error) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data), size);
    // After pieces of 100 and 50 bytes the next lands at 150. A failure leaves `written_` unmoved.
    if (!write_all(fd_, bytes, written_, error)) return false;
    written_ += size;
    return true;
}

bool InputFile::rewind() {
    // A FIFO cannot seek, so this gives false.
    return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
}

}  // namespace wq
