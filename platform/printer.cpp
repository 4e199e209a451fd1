// The printer ports. A DOS program opens "LPT1:" as a file and sends it raw
// bytes; here the bytes go to LPTn.PRN in the current directory (appended, so
// nothing printed earlier is lost), to the file named by WAVEQUILLBOOK_LPTn,
// or, when that variable starts with '|', into the standard input of a
// command (for example a raw print queue). The command's own output is kept
// off the screen: its stdout goes to /dev/null and its stderr to a scratch
// file whose first line explains a failure.
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "util/fixed_text.h"

namespace wq {

namespace {

// A reader that goes away must not end the program: while bytes go to a
// printer, SIGPIPE is ignored and the write reports EPIPE instead.
class IgnorePipeSignal {
public:
    IgnorePipeSignal() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &old_);
    }
    ~IgnorePipeSignal() { ::sigaction(SIGPIPE, &old_, nullptr); }
    IgnorePipeSignal(const IgnorePipeSignal&) = delete;
    IgnorePipeSignal& operator=(const IgnorePipeSignal&) = delete;

private:
    struct sigaction old_ {};
};

// 1..3 for "LPT1:".."LPT3:" (case ignored, the colon optional), else 0.
int port_number(std::string_view port) {
    if (port.size() == 5 && port[4] == ':') port = port.substr(0, 4);
    if (port.size() != 4) return 0;
    for (int i = 0; i < 3; ++i) {
        if (upper_ascii(port[static_cast<std::size_t>(i)]) != "LPT"[i]) return 0;
    }
    return (port[3] >= '1' && port[3] <= '3') ? port[3] - '0' : 0;
}

std::string first_line(std::FILE* f) {
    if (f == nullptr) return {};
    std::rewind(f);
    char buf[200];
    if (std::fgets(buf, sizeof buf, f) == nullptr) return {};
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace

PrinterDevice::~PrinterDevice() {
    if (is_open()) close();
}

bool PrinterDevice::open(std::string_view port, std::string& error) {
    if (is_open()) close();
    failed_ = false;
    pipe_ = false;
    error_.clear();
    auto fail = [&](std::string why) {
        error_ = std::move(why);
        error = error_;
        return false;
    };
    int n = port_number(port);
    if (n == 0) return fail("\"" + std::string(port) + "\" is not a printer port");
    std::string name = "LPT" + std::to_string(n);
    std::string var = "WAVEQUILLBOOK_" + name;
    const char* v = std::getenv(var.c_str());
    std::string target = v ? v : "";

    if (!target.empty() && target[0] == '|') {
        std::string command = target.substr(1);
        std::size_t start = command.find_first_not_of(' ');
        if (start == std::string::npos) return fail(var + " names no command after '|'");
        command = command.substr(start);
        destination_ = "the command \"" + command + "\"";
        errors_ = std::tmpfile();
        int to_child[2];
        if (::pipe2(to_child, O_CLOEXEC) != 0) {
            if (errors_) std::fclose(errors_);
            errors_ = nullptr;
            return fail("cannot start " + destination_ + ": " + std::strerror(errno));
        }
        const int error_fd = errors_ ? ::fileno(errors_) : -1;
        const char* command_text = command.c_str();
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(to_child[0], 0);
            int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) ::dup2(devnull, 1);
            if (error_fd >= 0) ::dup2(error_fd, 2);
            for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGCHLD})
                ::signal(sig, SIG_DFL);
            ::execl("/bin/sh", "sh", "-c", command_text, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int e = errno;
        ::close(to_child[0]);
        if (pid < 0) {
            ::close(to_child[1]);
            if (errors_) std::fclose(errors_);
            errors_ = nullptr;
            return fail("cannot start " + destination_ + ": " + std::strerror(e));
        }
        file_ = ::fdopen(to_child[1], "wb");
        if (file_ == nullptr) {
            ::close(to_child[1]);
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (errors_) std::fclose(errors_);
            errors_ = nullptr;
            return fail("cannot start " + destination_);
        }
        pid_ = pid;
        pipe_ = true;
        return true;
    }

    std::filesystem::path path;
    if (target.empty()) {
        std::optional<std::filesystem::path> p = resolve_file(name + ".PRN");
        if (!p) return fail("the current directory cannot be found");
        path = *p;
    } else {
        path = target;
    }
    destination_ = path.string();
    // O_NONBLOCK: a FIFO nobody reads is refused at once instead of holding
    // the program; a device or file then gets ordinary blocking writes.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return fail("cannot open " + destination_ + " for " + name + ": " + std::strerror(errno));
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file_ = ::fdopen(fd, "ab");
    if (file_ == nullptr) {
        int e = errno;
        ::close(fd);
        return fail("cannot open " + destination_ + " for " + name + ": " + std::strerror(e));
    }
    return true;
}

bool PrinterDevice::write(std::string_view bytes) {
    if (file_ == nullptr || failed_) return false;
    IgnorePipeSignal guard;
    // Flushed at once so that a failure is seen where it happens and the
    // caller can stop the report there.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
        std::fflush(file_) != 0) {
        int e = errno;
        failed_ = true;
        error_ = (pipe_ && e == EPIPE)
                     ? destination_ + " stopped taking the output"
                     : "cannot write to " + destination_ + ": " + std::strerror(e);
        return false;
    }
    return true;
}

bool PrinterDevice::close() {
    if (file_ == nullptr) return !failed_;
    bool ok = !failed_;
    {
        IgnorePipeSignal guard;
        if (std::fclose(file_) != 0 && ok) {
            ok = false;
            error_ = "cannot write to " + destination_ + ": " + std::strerror(errno);
        }
    }
    file_ = nullptr;
    if (pipe_ && pid_ > 0) {
        int status = 0;
        pid_t w;
        do {
            w = ::waitpid(pid_, &status, 0);
        } while (w < 0 && errno == EINTR);
        if (w == pid_) {
            bool exited_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!exited_ok) {
                std::string why = first_line(errors_);
                if (ok || error_.find("stopped taking") != std::string::npos) {
                    error_ = destination_ +
                             (WIFEXITED(status)
                                  ? " failed (status " + std::to_string(WEXITSTATUS(status)) + ")"
                                  : " was stopped by a signal");
                    if (!why.empty()) error_ += ": " + why;
                }
                ok = false;
            }
        }
    }
    pid_ = -1;
    pipe_ = false;
    if (errors_) std::fclose(errors_);
    errors_ = nullptr;
    failed_ = !ok;
    return ok;
}

}  // namespace wq
