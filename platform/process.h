#pragma once
// Another program run as a separate process: an argument vector handed to
// it as it is (never through a shell, so no text of it is ever taken as a
// command), its standard input empty, its standard output and error
// gathered.
#include <string>
#include <vector>

namespace wq {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when killed by a signal
    std::string out;  // what it wrote on its standard output
    std::string err;  // ... and on its standard error (the first 64 kB)
    int signal = 0;   // the signal that ended it, 0 for none
};

// Runs `program` (looked up on PATH when it holds no '/') with `args` after
// its name, and waits for its end. False with `error` when it cannot be
// started: `missing` is then true when no such program is there.
bool run_program(const std::string& program, const std::vector<std::string>& args, ProgramRun& run,
                 bool& missing, std::string& error);

// A directory of one's own for scratch files (mode 0700, a new name
// "wqbook-XXXXXX" in the temporary directory, $TMPDIR or /tmp), removed
// with all it holds when the object goes. It is held under an advisory lock
// while it lives; one that a kill left behind (this user's, nobody holding
// it, untouched for a minute) is removed by the next make() in that
// directory.
class ScratchDirectory {
  public:
    ScratchDirectory() = default;
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory();
    bool make(std::string& error);
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int lock_ = -1;  // the directory held open and locked while it lives
};

}  // namespace wq
