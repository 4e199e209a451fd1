// Drives and the files on them on Linux.
//
// A program file name is an optional drive ("C:") and a plain name. Drive C
// is the current directory; another letter is mapped by the environment
// variable WAVEQUILLBOOK_DRIVE_<letter>, read afresh on every call so that a
// mapping changed while the program runs (for example from the shell) is
// seen at once.
#include "platform/drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "util/ascii.h"
#include "util/text.h"

namespace wq {

namespace fs = std::filesystem;

namespace {

// A program name split into its drive letter and the plain name after it.
struct SplitName {
    char drive = 'C';
    std::string_view rest;
};

SplitName split_drive(std::string_view name) {
    SplitName s;
    s.rest = name;
    if (name.size() >= 2 && name[1] == ':') {
        char d = upper_ascii(name[0]);
        if (d >= 'A' && d <= 'Z') {
            s.drive = d;
            s.rest = name.substr(2);
        }
    }
    return s;
}

// A plain file name stays in its directory: no separators (the DOS one
// included), no NUL, and not one of the two directory entries.
bool plain_name(std::string_view n) {
    if (n.empty() || n == "." || n == "..") return false;
    for (char c : n)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

bool is_directory_path(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists_path(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// DOS wildcards without regard to case: '*' any run of characters, '?' any
// one character.
bool wildcard_match(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || upper_ascii(pattern[p]) == upper_ascii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

std::optional<fs::path> drive_directory(char letter) {
    letter = upper_ascii(letter);
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    if (letter == 'C') {
        std::error_code ec;
        fs::path p = fs::current_path(ec);
        if (ec) return std::nullopt;
        return p;
    }
    std::string var = "WAVEQUILLBOOK_DRIVE_";
    var += letter;
    const char* v = std::getenv(var.c_str());
    if (v == nullptr || *v == '\0') return std::nullopt;
    return fs::path(v);
}

char highest_drive_letter() {
    for (char d = 'Z'; d > 'C'; --d)
        if (drive_directory(d)) return d;
    return 'C';
}

std::string current_drive_directory() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return "C:" + (ec ? std::string() : p.string());
}

std::optional<fs::path> resolve_file(std::string_view name) {
    SplitName s = split_drive(name);
    if (!plain_name(s.rest)) return std::nullopt;
    std::optional<fs::path> dir = drive_directory(s.drive);
    if (!dir) return std::nullopt;
    // The usual case first: the file exists under its upper-case name (the
    // form this program makes) or exactly as given.
    fs::path made = *dir / upper_ascii(s.rest);
    if (exists_path(made) && !is_directory_path(made)) return made;
    return find_ignoring_case(*dir, s.rest, EntryKinds::files).value_or(made);
}

std::optional<fs::path> find_ignoring_case(const fs::path& dir, std::string_view name,
                                           EntryKinds kinds) {
    const fs::path given = dir / std::string(name);
    if (exists_path(given) && (kinds == EntryKinds::any || !is_directory_path(given))) return given;
    std::error_code ec;
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!equal_ignoring_case(entry, name)) continue;
        std::error_code tec;
        if (kinds == EntryKinds::files && it->is_directory(tec)) continue;
        return dir / entry;
    }
    return std::nullopt;
}

std::optional<fs::path> resolve_file_or_say(std::string_view name, std::string& error) {
    std::optional<fs::path> p = resolve_file(name);
    if (!p) {
        SplitName s = split_drive(name);
        error = plain_name(s.rest) ? std::string("drive ") + s.drive + ": is not mapped"
                                   : "not a valid file name";
    }
    return p;
}

bool file_exists(std::string_view name) {
    std::optional<fs::path> p = resolve_file(name);
    return p && exists_path(*p) && !is_directory_path(*p);
}

bool delete_file(std::string_view name) {
    std::optional<fs::path> p = resolve_file(name);
    if (!p || !exists_path(*p) || is_directory_path(*p)) return false;
    return ::unlink(p->c_str()) == 0;
}

std::vector<std::string> list_matching(std::string_view pattern) {
    std::vector<std::string> names;
    SplitName s = split_drive(pattern);
    if (!plain_name(s.rest)) return names;
    std::optional<fs::path> dir = drive_directory(s.drive);
    if (!dir) return names;
    std::error_code ec;
    for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (!wildcard_match(s.rest, entry)) continue;
        std::error_code tec;
        if (it->is_directory(tec)) continue;
        names.push_back(entry);
    }
    return names;
}

}  // namespace wq
