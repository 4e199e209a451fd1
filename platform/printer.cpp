// The printer ports: where a port's bytes go, and the device that carries
// them with a time limit on every wait. The command's own output is kept off
// the screen: its stdout goes to /dev/null and its stderr to a scratch file
// whose first line explains a failure.
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/drives.h"
#include "util/fixed_text.h"
#include "util/text.h"

namespace wq {

namespace {

// A reader that goes away must not end the program: while bytes go to a
// printer, SIGPIPE is ignored and the write reports EPIPE instead.
class IgnorePipeSignal {
  public:
    // Saves the disposition in force before, so that the destructor puts back exactly that one and
    // guards may nest. It holds for the whole process while the guard lives, not just for the
    // calling thread.
    IgnorePipeSignal() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &old_);
    }
    ~IgnorePipeSignal() { ::sigaction(SIGPIPE, &old_, nullptr); }
    // A copy would restore the old disposition a second time, perhaps while another guard still
    // needs the signal ignored.
    IgnorePipeSignal(const IgnorePipeSignal&) = delete;
    IgnorePipeSignal& operator=(const IgnorePipeSignal&) = delete;

  private:
    struct sigaction old_ {};
};

// 1..3 for "LPT1:".."LPT3:" (case ignored, the colon optional), else 0.
int port_number(std::string_view port) {
    // The colon is dropped only from a five-character name, so "LPT1:" becomes "LPT1", while
    // "LPT10" keeps its five characters and fails the length test below.
    if (port.size() == 5 && port[4] == ':') port = port.substr(0, 4);
    if (port.size() != 4 || !starts_with_ignoring_case(port, "LPT")) return 0;
    return (port[3] >= '1' && port[3] <= '3') ? port[3] - '0' : 0;
}

bool ends_with_pdf(const std::string& s) {
    if (s.size() < 4) return false;
    std::string tail = upper_ascii(std::string_view(s).substr(s.size() - 4));
    return tail == ".PDF";
}

// "30 seconds", "1 second", "0.25 seconds".
std::string seconds_text(std::chrono::milliseconds limit) {
    long long ms = limit.count();
    std::string n;
    if (ms % 1000 == 0) {
        n = std::to_string(ms / 1000);
    } else {
        // Adding 1000 and cutting the first digit keeps leading zeros: 50 ms gives "1050", then
        // "050", so "0.050", which the loop trims to "0.05". The remainder is not zero here, so
        // the trimming stops before the point.
        n = std::to_string(ms / 1000) + "." + std::to_string(1000 + ms % 1000).substr(1);
        while (n.back() == '0') n.pop_back();
    }
    return n + (ms == 1000 ? " second" : " seconds");
}

// The rewind is needed because the command's writes moved the file offset it shares with this
// process. A null or empty file gives an empty string, and a line over 199 bytes is cut.
std::string first_line(std::FILE* f) {
    if (f == nullptr) return {};
    std::rewind(f);
    char buf[200];
    if (std::fgets(buf, sizeof buf, f) == nullptr) return {};
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Clamped at zero because a negative timeout means "wait for ever" to poll. The cast drops
// fractions, so less than a whole millisecond left also counts as zero.
std::chrono::milliseconds remaining(Clock& clock, Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now());
    return left.count() < 0 ? std::chrono::milliseconds{0} : left;
}

}  // namespace

// Turns a port name into a destination by way of the environment variable of that port: '|' starts
// a command, any other text is a path, and an unset or blank value means the port's own .PRN file.
// A bad port name leaves target untouched; the later failures have already reset it.
bool printer_target(std::string_view port, PrinterTarget& target, std::string& error) {
    int n = port_number(port);
    if (n == 0 && trim(port, kWhiteSpace).empty()) {
        error = "no printer port is chosen (Config, Ptr Port)";
        return false;
    }
    if (n == 0) {
        error = "\"" + std::string(port) + "\" is not a printer port";
        return false;
    }
    target = PrinterTarget{};
    target.port = "LPT" + std::to_string(n);
    std::string var = "WAVEQUILLBOOK_" + target.port;
    const char* v = std::getenv(var.c_str());
    std::string setting(trim(v ? v : "", kWhiteSpace));

    if (!setting.empty() && setting[0] == '|') {
        std::string command(trim(std::string_view(setting).substr(1), kWhiteSpace));
        if (command.empty()) {
            error = var + " names no command after '|'";
            return false;
        }
        target.kind = PrinterKind::command;
        target.command = command;
        target.description = "the command \"" + command + "\"";
        return true;
    }
    if (setting.empty()) {
        std::optional<std::filesystem::path> p = resolve_file(target.port + ".PRN");
        if (!p) {
            error = "the current directory cannot be found";
            return false;
        }
        target.path = *p;
    } else {
        target.path = setting;
        target.named = true;
        // Such a target is still a success here; it is PrinterDevice::open that refuses it as a
        // raw destination.
        if (ends_with_pdf(setting)) target.kind = PrinterKind::pdf;
    }
    target.description = target.path.string();
    return true;
}

// The result of finish is lost here, so a caller who must know whether the output arrived has to
// call close first.
PrinterDevice::~PrinterDevice() {
    if (is_open()) finish();
}

// Returns false so that callers can pass the result straight on. It replaces any earlier message,
// so callers that want to keep the first failure test failed_ beforehand.
bool PrinterDevice::fail(std::string why) {
    failed_ = true;
    error_ = std::move(why);
    return false;
}

bool PrinterDevice::open(std::string_view port, std::string& error) {
    PrinterTarget target;
    if (!printer_target(port, target, error)) {
        if (is_open()) finish();
        // Set after finish, which may put the earlier output's failure into error_.
        error_ = error;
        return false;
    }
    return open(target, error);
}

// The command of a '|' destination, started in a process group of its own
// with a pipe as its standard input; our end writes without blocking, so
// that the time limit rules every wait.
bool PrinterDevice::start_command(const std::string& command, std::string& error) {
    auto refuse = [&](std::string why) {
        fail(std::move(why));
        error = error_;
        return false;
    };
    // May be null; a failure is then reported without the command's own words.
    errors_ = std::tmpfile();
    int to_child[2];
    // Close-on-exec keeps the writing end out of the command. If it held a copy of that end, it
    // would not see end of file when finish closes ours.
    if (::pipe2(to_child, O_CLOEXEC) != 0) {
        // Kept at once, since the fclose below may change errno.
        int e = errno;
        if (errors_) std::fclose(errors_);
        errors_ = nullptr;
        return refuse("cannot start " + destination_ + ": " + std::strerror(e));
    }
    const int error_fd = errors_ ? ::fileno(errors_) : -1;
    // Worked out before the fork, so that the child has little more than system calls to make
    // before the exec.
    const char* command_text = command.c_str();
    pid_t pid = ::fork();
    if (pid == 0) {
        // A group of its own, so that a command that does not end in
        // time is stopped with everything it started.
        ::setpgid(0, 0);
        ::dup2(to_child[0], 0);
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) ::dup2(devnull, 1);
        if (error_fd >= 0) ::dup2(error_fd, 2);
        // Ignored signals stay ignored across exec, so without this the command would inherit
        // whatever this program ignores.
        for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGCHLD, SIGXFSZ})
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
        return refuse("cannot start " + destination_ + ": " + std::strerror(e));
    }
    ::setpgid(pid, pid);  // also here: whichever runs first sets it
    // The flag goes on the writing end alone; the command's standard input is the other end and
    // still blocks as programs expect.
    int flags = ::fcntl(to_child[1], F_GETFL);
    if (flags >= 0) ::fcntl(to_child[1], F_SETFL, flags | O_NONBLOCK);
    fd_ = to_child[1];
    pid_ = pid;
    pipe_ = true;
    return true;
}

bool PrinterDevice::open(const PrinterTarget& target, std::string& error) {
    // Comes before the resets, because finish still needs pipe_, timed_out_ and failed_ as the
    // earlier output left them.
    if (is_open()) finish();
    failed_ = false;
    timed_out_ = false;
    pipe_ = false;
    start_ = -1;
    error_.clear();
    destination_ = target.description;
    auto refuse = [&](std::string why) {
        fail(std::move(why));
        error = error_;
        return false;
    };

    if (target.kind == PrinterKind::pdf)
        return refuse(destination_ + " is a PDF destination, not a raw printer file");

    if (target.kind == PrinterKind::command) return start_command(target.command, error);

    // O_NONBLOCK: a FIFO nobody reads is refused at once instead of holding
    // the program, and a FIFO or device that stops taking bytes is met by
    // the time limit in write; regular files ignore it.
    const int own = target.named ? 0 : O_NOFOLLOW;
    int fd = ::open(target.path.c_str(),
                    O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | own, 0666);
    // With O_NOFOLLOW, a link as the last part of the path gives ELOOP. A named path can meet the
    // same code through a loop of links, and then gets the general message below.
    if (fd < 0 && errno == ELOOP && !target.named)
        return refuse(destination_ + " is a symbolic link; the printer file of " + target.port +
                      " is not written through one (name the file in WAVEQUILLBOOK_" + target.port +
                      " to print there)");
    if (fd < 0)
        return refuse("cannot open " + destination_ + " for " + target.port + ": " +
                      std::strerror(errno));
    struct stat st {};
    const bool stat_ok = ::fstat(fd, &st) == 0;
    // O_NOFOLLOW keeps out links but not FIFOs or devices. The open descriptor is tested rather
    // than the path, so the file judged is the one written to.
    if (!target.named && !(stat_ok && S_ISREG(st.st_mode))) {
        ::close(fd);
        return refuse(destination_ + " is not a plain file; the printer file of " + target.port +
                      " is only appended to as one");
    }
    // The length before the first write, to which a failed write cuts the file back. Zero is a
    // real length, so -1 stands for "nothing to take back", as with pipes and devices.
    if (stat_ok && S_ISREG(st.st_mode)) start_ = st.st_size;
    fd_ = fd;
    return true;
}

// Sends all the bytes or fails. After a failure, later calls are refused with the stored error
// until a new open clears failed_.
bool PrinterDevice::write(std::string_view bytes, std::string& error) {
    if (fd_ < 0 || failed_) {
        error = fd_ < 0 && !failed_ ? "the printer is not open" : error_;
        return false;
    }
    IgnorePipeSignal guard;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    auto deadline = clock_->now() + limit_;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<std::size_t>(n);
            // With a limit of 30 seconds, a report may take many minutes as long as some bytes are
            // accepted within each 30.
            deadline = clock_->now() + limit_;  // the limit is on a stall
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd{fd_, POLLOUT, 0};
            int r = clock_->wait(std::span(&pfd, 1), remaining(*clock_, deadline));
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) {
                // Tells finish to stop the command at once instead of granting it another full
                // limit.
                timed_out_ = true;
                ok = fail(destination_ + " took no output for " + seconds_text(limit_));
                break;
            }
            continue;  // ready, or an error the next write reports
        }
        // A write that returns 0 sets no errno, so it is reported as a full device.
        int e = n < 0 ? errno : ENOSPC;
        // finish searches for the words "stopped taking" in this message, so the two texts must
        // change together.
        ok = fail((pipe_ && e == EPIPE)
                      ? destination_ + " stopped taking the output"
                      : "cannot write to " + destination_ + ": " + std::strerror(e));
        break;
    }
    // The cut goes back to the length at open, so earlier successful writes go too: a file of 5000
    // bytes that gained 1200 before the disk filled returns to 5000.
    if (!ok && start_ >= 0) {
        // What this opening wrote is taken back: a report is printed whole
        // or not at all.
        if (::ftruncate(fd_, start_) != 0) {
            error_ += " (the part written could not be taken back)";
        }
    }
    if (!ok) error = error_;
    return ok;
}

// Needs pid_ above zero, since kill gives zero and negative numbers other meanings. The group is
// killed first, then the process itself in case the group was not set up; the blocking waitpid
// then reaps it, so no zombie stays behind.
void PrinterDevice::stop_command() {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

bool PrinterDevice::close(std::string& error) {
    if (finish()) return true;
    error = error_;
    return false;
}

// Closes the descriptor first, because end of file is what tells a command that its input is
// complete; only then is its exit awaited. A repeated call does nothing but return the same
// verdict.
bool PrinterDevice::finish() {
    if (fd_ < 0) return !failed_;
    {
        IgnorePipeSignal guard;
        // Some write errors show up only at close. An earlier failure keeps its message, being
        // nearer to the cause.
        if (::close(fd_) != 0 && !failed_)
            fail("cannot write to " + destination_ + ": " + std::strerror(errno));
    }
    fd_ = -1;
    if (pipe_ && pid_ > 0) {
        if (timed_out_) {
            stop_command();
        } else {
            // The command gets a fresh limit to end in, counted from the closing of its input.
            auto deadline = clock_->now() + limit_;
            int status = 0;
            pid_t w = 0;
            for (;;) {
                // Zero means still running, so the loop naps up to 5 ms and asks again; with 3 ms
                // left it naps 3. An error other than EINTR ends the loop with no status to judge.
                w = ::waitpid(pid_, &status, WNOHANG);
                if (w < 0 && errno == EINTR) continue;
                if (w != 0) break;
                const std::chrono::milliseconds left = remaining(*clock_, deadline);
                if (left.count() == 0) break;
                clock_->wait({}, std::min(left, std::chrono::milliseconds{5}));
            }
            if (w == 0) {
                stop_command();
                fail(destination_ + " did not finish within " + seconds_text(limit_));
            } else if (w == pid_) {
                bool exited_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                if (!exited_ok) {
                    // A broken pipe is merely the symptom of a command that died, so its status
                    // and first error line replace that message; other failures keep theirs. If
                    // the command ended with status 0, the broken pipe message stands and the
                    // output still counts as failed.
                    bool stopped_reading = error_.find("stopped taking") != std::string::npos;
                    if (!failed_ || stopped_reading) {
                        std::string why = first_line(errors_);
                        std::string text =
                            destination_ +
                            (WIFEXITED(status)
                                 ? " failed (status " + std::to_string(WEXITSTATUS(status)) + ")"
                                 : " was stopped by a signal");
                        if (!why.empty()) text += ": " + why;
                        fail(text);
                    }
                    failed_ = true;
                }
            }
        }
    }
    // failed_ and error_ are left as they are, so that close and later writes can still report
    // them. The scratch file is closed last, after its first line has been read, and closing a
    // tmpfile removes it.
    pid_ = -1;
    pipe_ = false;
    timed_out_ = false;
    start_ = -1;
    if (errors_) std::fclose(errors_);
    errors_ = nullptr;
    return !failed_;
}

}  // namespace wq
