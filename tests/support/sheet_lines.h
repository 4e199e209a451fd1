#pragma once
// Printed sheets read back line by line, and the vessel they are headed with.
#include <cstddef>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "util/fixed_text.h"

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

// The vessel the printed forms are headed with, on 7980 W Y.
inline SettingsRecord vessel_settings() {
    SettingsRecord s{};
    set_text(s.vessel_name, "SEA LARK");
    set_text(s.vessel_registration, "FL1234AB");
    set_text(s.captain, "THE SKIPPER");
    set_text(s.vhf_call_letters, "WXY123");
    set_text(s.chain_gri, "7980");
    s.secondary1 = 'W';
    s.secondary2 = 'Y';
    return s;
}

}  // namespace wq::test
