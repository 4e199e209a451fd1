// The interactive program: the terminal backend, the toolkit, the shared
// records, and every way out giving the terminal back.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "dialogs/shared.h"
#include "engine/engine.h"
#include "platform/platform.h"
#include "ui/curses/curses_backend.h"
#include "ui/toolkit.h"

namespace {

wq::Backend* g_backend = nullptr;

// The one fatal stop of the engine (a triplet it cannot set up): give the
// terminal back, report, and end without writing anything.
void engine_stop(const char* lines) {
    if (g_backend != nullptr) g_backend->suspend();
    if (lines != nullptr) {
        std::fputs(lines, stderr);
        std::size_t n = std::strlen(lines);
        if (n == 0 || lines[n - 1] != '\n') std::fputc('\n', stderr);
    }
    std::fflush(stderr);
    _exit(3);
}

// SIGTERM, SIGHUP, SIGINT: the terminal is restored and the program ends at
// once, without writing the settings, as Exit does.
extern "C" void on_signal(int sig) {
    wq::curses_emergency_restore();
    _exit(128 + sig);
}

void install_signal_handlers() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
}

}  // namespace

int main() {
    // Installed before the terminal is taken, so that no signal can find it
    // taken and unguarded; until then the restore does nothing.
    install_signal_handlers();
    wq::ignore_file_size_signal();
    wq::CursesBackend backend;
    if (!backend.ok()) {
        std::fprintf(stderr, "wavequillbook: %s\n", backend.error().c_str());
        return 1;
    }
    g_backend = &backend;
    wq::set_engine_stop_hook(engine_stop);

    wq::Ui ui(backend);
    wq::Shared sh(ui);
    wq::AppHooks hooks;
    hooks.run_shell = [](std::string& error) {
        // The virtual screen is gone once the terminal is given back, so the
        // way home is said on the terminal itself.
        // Cleared first, as the program's own screen was, so the line stands
        // alone at the top.
        std::fputs("\033[H\033[2J", stdout);
        std::fputs("Enter EXIT to return to program\n", stdout);
        std::fflush(stdout);
        int status = 0;
        const bool ran = wq::run_shell(status, error);
        // A terminal hung up while the shell had it sends its hangup to the
        // shell alone; the program finds a dead terminal on its return, where
        // every read fails at once. End as on a hangup of its own.
        struct termios modes {};
        if (tcgetattr(STDIN_FILENO, &modes) != 0 && errno != EINTR) raise(SIGHUP);
        return ran;
    };
    const int status = wq::main_loop(sh, hooks);
    backend.suspend();
    g_backend = nullptr;
    if (status == 0) {
        // Exit ends on a cleared screen, white on black, with the cursor at
        // the top: the terminal library has put the user's own screen back
        // by now, so it is cleared here, on the terminal itself.
        std::fputs("\033[0;37;40m\033[2J\033[H\033[0m", stdout);
        std::fflush(stdout);
    }
    return status;
}
