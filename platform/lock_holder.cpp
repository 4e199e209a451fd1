// The holder of a flock, read from the system's table of locks.
#include "platform/lock_holder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "util/text.h"

namespace wq {

namespace fs = std::filesystem;

std::string lock_holder(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "";
    // Lines such as "1: FLOCK  ADVISORY  WRITE 1234 08:01:56789 0 EOF"; the
    // device is major:minor in hex, the inode in decimal.
    char want[64];
    std::snprintf(want, sizeof want, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::FILE* f = std::fopen("/proc/locks", "re");
    if (f == nullptr) return "";
    std::string found;
    char line[256];
    while (found.empty() && std::fgets(line, sizeof line, f) != nullptr) {
        char kind[16] = {}, node[64] = {};
        long pid = 0;
        if (std::sscanf(line, "%*[^:]: %15s %*s %*s %ld %63s", kind, &pid, node) != 3) continue;
        if (std::strcmp(kind, "FLOCK") != 0 || std::strcmp(node, want) != 0 || pid <= 0) continue;
        if (pid == static_cast<long>(::getpid())) {
            found = "this program";
            break;
        }
        found = "process " + std::to_string(pid);
        std::FILE* c = std::fopen(("/proc/" + std::to_string(pid) + "/comm").c_str(), "re");
        if (c != nullptr) {
            char name[64] = {};
            if (std::fgets(name, sizeof name, c) != nullptr) {
                std::string n(trim_right(name, kWhiteSpace));
                // The name comes from another program: only plain characters.
                bool plain = !n.empty();
                for (unsigned char ch : n) plain = plain && ch >= 32 && ch < 127;
                if (plain) found += " (" + n + ")";
            }
            std::fclose(c);
        }
    }
    std::fclose(f);
    return found;
}

}  // namespace wq
