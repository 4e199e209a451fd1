// Writing a command's output file whole or not at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "book/book_file.h"
#include "interchange/book_source.h"
#include "platform/platform.h"
#include "tools/wqbook/interchange_commands.h"
#include "util/ascii.h"

namespace wq::tool {

namespace {

// A device or a pipe has no offsets to write at: written straight on.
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

// Whether `a` and `b` are one file: the same file when both exist, else the
// same name (case ignored, as the books' files are found) in one directory.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    const fs::path da = a.parent_path().empty() ? fs::path(".") : a.parent_path();
    const fs::path db = b.parent_path().empty() ? fs::path(".") : b.parent_path();
    return upper_ascii(a.filename().string()) == upper_ascii(b.filename().string()) &&
           fs::equivalent(da, db, ec);
}

}  // namespace

bool is_kept_file(const std::string& target, const std::vector<KeptFile>& keep,
                  std::string& error) {
    for (const KeptFile& k : keep) {
        if (!same_file(target, k.path)) continue;
        error = "the output " + target + " is " + k.what + "; it is never written";
        return true;
    }
    return false;
}

std::vector<KeptFile> book_files(const std::string& book) {
    std::vector<KeptFile> files{{book, "the book itself"}};
    const std::filesystem::path path(book);
    const std::string suffix = interchange::suffix_of_book_name(path.filename().string());
    if (!suffix.empty())
        files.push_back(
            {interchange::find_beside(path.parent_path(), std::string(kNotesStem) + suffix)
                 .string(),
             "the book's notes file"});
    return files;
}

bool deliver_output(const std::string& target, const std::string& content, std::ostream& out,
                    const std::vector<KeptFile>& keep, std::string& error) {
    if (target == "-") {
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) error = "cannot write to the standard output";
        return static_cast<bool>(out);
    }
    if (is_kept_file(target, keep, error)) return false;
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
    std::string why;
    const bool ok = replace_file_bytes(
        target, std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size()), true,
        why);
    if (!ok) error = "cannot write " + target + ": " + why;
    return ok;
}

}  // namespace wq::tool
