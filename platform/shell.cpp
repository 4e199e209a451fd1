// The shell run from the program, with the keyboard and the terminal's
// foreground handed over and taken back.
#include "platform/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace wq {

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

// Waits for the shell `pid` to end: its exit status, or 128 + the signal
// that ended it. `why` is set when it could not be started (the reason the
// child wrote on `report` before its pipe closed on exec) or not waited for.
int wait_for_shell(pid_t pid, int report, const char* shell, std::string& why) {
    int e = 0;
    ssize_t n;
    do {
        n = ::read(report, &e, sizeof e);
    } while (n < 0 && errno == EINTR);
    if (n > 0) why = std::string(shell) + ": " + std::strerror(e);
    int wait_status = 0;
    pid_t w;
    do {
        w = ::waitpid(pid, &wait_status, 0);
    } while (w < 0 && errno == EINTR);
    if (w != pid && why.empty()) why = std::strerror(errno);
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    return 128 + (WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0);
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
        error = std::strerror(errno);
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
    std::string why = pid < 0 ? std::strerror(fork_errno) : std::string();
    const int result = pid > 0 ? wait_for_shell(pid, report[0], shell, why) : 0;
    ::close(report[0]);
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
