#pragma once
// The program's own process: its standard error, its environment and the
// signal a write beyond the file size limit raises.
#include <string>

namespace wq {

// Whether the standard error stream is a terminal.
bool standard_error_is_terminal();
// Sets the environment variable `name` to `value` unless it is set already.
void set_environment_default(const char* name, const std::string& value);

// A write beyond the file size limit then fails (EFBIG) and is reported as
// any failed write, instead of the signal ending the program with a torn
// record and the terminal left raw.
void ignore_file_size_signal();

}  // namespace wq
