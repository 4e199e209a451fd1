#pragma once
// Printed sheets read back line by line.
#include <cstddef>
#include <string>
#include <vector>

namespace wq::test {

// The lines of composed printer bytes, split at CR LF; the last holds what
// follows the final CR LF (empty when the bytes end with one).
inline std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = bytes.find("\r\n", from);
        if (at == std::string::npos) {
            out.push_back(bytes.substr(from));
            return out;
        }
        out.push_back(bytes.substr(from, at - from));
        from = at + 2;
    }
}

inline std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

}  // namespace wq::test
