// Writing a command's output file whole or not at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "tools/wqbook/interchange_commands.h"

namespace wq::tool {

namespace {

bool write_fd(int fd, const std::string& content, std::string& error) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool deliver_output(const std::string& target, const std::string& content, std::ostream& out,
                    const std::string& keep, std::string& error) {
    namespace fs = std::filesystem;
    if (target == "-") {
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) error = "cannot write to the standard output";
        return static_cast<bool>(out);
    }
    std::error_code ec;
    if (!keep.empty() && fs::exists(target, ec) && fs::equivalent(target, keep, ec)) {
        error = "the output " + target + " is the book itself; it is never written";
        return false;
    }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        error = "the output " + target + " is a directory";
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe: written as it is, there is nothing to rename.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            error = "cannot open " + target + ": " + std::strerror(errno);
            return false;
        }
        std::string why;
        const bool ok = write_fd(fd, content, why);
        const bool closed = ::close(fd) == 0;
        if (!ok || !closed) error = "cannot write " + target + ": " + why;
        return ok && closed;
    }
    const fs::path path(target);
    const fs::path scratch = path.parent_path() / ("." + path.filename().string() + ".part" +
                                                   std::to_string(::getpid()));
    const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    std::string why;
    bool ok = write_fd(fd, content, why);
    if (ok && ::fsync(fd) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(scratch.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(scratch.c_str());
        error = "cannot write " + target + ": " + why;
    }
    return ok;
}

}  // namespace wq::tool
