#pragma once
// What several harnesses check or need: every triplet the engine knows (to
// patch into an image whose triplet would end the program by design), and
// whether a written XML text is clean.
#include <string>
#include <vector>

#include "engine/chains.h"

namespace wq::fuzz {

inline std::vector<std::string> known_triplets() {
    std::vector<std::string> out;
    for (const ChainEntry& c : kChainTable)
        for (int i = 0; i < c.secondary_count; ++i)
            for (int j = 0; j < c.secondary_count; ++j)
                if (i != j)
                    out.push_back(std::string(c.code) + c.secondaries[i].letter +
                                  c.secondaries[j].letter);
    return out;
}

// Valid UTF-8 with no control character but line end and tab, and no
// character reference (XML 1.0 forbids most of those below 32).
inline bool clean_xml_text(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t extra = b < 0x80             ? 0
                                  : (b & 0xE0) == 0xC0 ? 1
                                  : (b & 0xF0) == 0xE0 ? 2
                                                       : 3;
        if (b >= 0x80 && ((b & 0xC0) == 0x80 || b < 0xC2 || b > 0xF4)) return false;
        if (b < 0x20 && b != '\n' && b != '\t') return false;
        if (i + extra >= s.size() && extra > 0) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return s.find("&#") == std::string::npos;
}

}  // namespace wq::fuzz
