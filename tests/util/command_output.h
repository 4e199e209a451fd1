#pragma once
// A shell command run to its end: what it wrote on its standard output and
// its exit status, for the tests that read files back through outside tools.
#include <stdio.h>

#include <array>
#include <cstdio>
#include <string>

namespace wq::test {

struct CommandOutput {
    int status = -1;  // as pclose gives it; -1 when the command could not be started
    std::string out;
};

inline CommandOutput run_command(const std::string& command) {
    CommandOutput r;
    FILE* f = ::popen(command.c_str(), "r");
    if (f == nullptr) return r;
    std::array<char, 4096> buf;
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) r.out.append(buf.data(), n);
    r.status = ::pclose(f);
    return r;
}

}  // namespace wq::test
