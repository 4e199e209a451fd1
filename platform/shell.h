#pragma once
// The interactive shell the program hands the terminal to.
#include <string>

namespace wq {

// Runs the interactive shell ($SHELL, else /bin/sh; bash also takes "EXIT"
// for exit) and waits for it. True with its exit status in `status` (128 +
// the signal for one that a signal ended); false with the reason in `error`
// when it could not be started (`status` then as it was). The caller gives the terminal back before
// and takes it again after; the terminal's foreground, which a shell killed outright cannot hand
// back, is taken back here.
bool run_shell(int& status, std::string& error);

}  // namespace wq
