// Whole-file byte access and replacement on Linux. A symbolic link planted
// under a program file's name is never followed by a write.
#include "platform/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/crash_points.h"
#include "platform/drives.h"
#include "platform/output_file.h"

namespace wq {

namespace fs = std::filesystem;

bool write_all(int fd, std::span<const uint8_t> data, std::optional<std::uint64_t> offset,
               std::string& error) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = offset ? ::pwrite(fd, data.data() + done, data.size() - done,
                                            static_cast<off_t>(*offset + done))
                                 : ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        file_step_done();
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing could be written";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool read_file_bytes(std::string_view name, std::vector<uint8_t>& out, std::string& error) {
    std::optional<fs::path> p = resolve_file(name);
    if (!p) {
        error = "not a valid file name or drive";
        return false;
    }
    int fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    auto fail = [&](std::string why) {
        ::close(fd);
        error = std::move(why);
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
    // Only a plain file has an end: a device could be read for ever.
    if (!S_ISREG(st.st_mode)) return fail("not a plain file");
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno));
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
        return fail(errno == EEXIST ? "the name keeps changing under it" : std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
        ::close(fd);
        return fail("not a plain file");
    }
    if (!write_all(fd, data, offset, why)) {
        ::close(fd);
        return fail(why);
    }
    if (::close(fd) != 0) return fail(std::strerror(errno));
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
            error = std::strerror(errno);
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
        error = why.empty() ? std::strerror(errno) : why;
        if (!named.empty()) ::unlink(named.c_str());
    }
    ::close(fd);
    return ok;
}

void remove_stale_link_names(const fs::path& target) {
    remove_abandoned_scratch_files(target.parent_path().empty() ? "." : target.parent_path());
}

}  // namespace wq
