// The small process the peak-memory benchmarks start the tool from:
// `wq_peak_launcher PROGRAM ARGS...` runs PROGRAM as its child and writes
// the child's peak resident size in kB (getrusage's ru_maxrss, from wait4)
// and its exit status on descriptor 3. The child is forked from this
// process, which holds almost nothing, so the peak is the tool's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(3);
        ::execv(argv[1], argv + 1);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return 1;
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%ld %d\n", usage.ru_maxrss,
                                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return ::write(3, text, static_cast<std::size_t>(n)) == n ? 0 : 1;
}
