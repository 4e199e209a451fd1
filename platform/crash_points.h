#pragma once
// Crash points, for tests of what a kill leaves behind. Every write call of
// the files (write_all) and every rename or link of a file into place is
// one step. With a limit of N (set here, or by the environment variable
// WAVEQUILLBOOK_CRASH_AFTER_STEPS, read at the first step) the process is
// killed (SIGKILL) right after its Nth step, as a kill at that moment would
// leave it. 0 or less: no limit.

namespace wq {

void set_crash_after_steps(long n);
// Steps taken so far by this process.
long file_steps_taken();
// One step taken by a writer of files.
void file_step_done();

}  // namespace wq
