#pragma once
// Drives and the files on them. "C:" is the directory the program was
// started in (the current directory); WAVEQUILLBOOK_DRIVE_<letter>=/path maps
// another letter. File names are given in the program's form, optionally
// with a drive prefix ("C:QZ50BOOK.ABC", "QZ50CNFG.PMS"). An existing file is
// found whatever the case of its name; a new file is made with the name in
// upper case. A name holding a path separator is refused (it could leave its
// directory).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wq {

// The directory a drive letter stands for, when it is mapped (C always is).
std::optional<std::filesystem::path> drive_directory(char letter);
// The highest mapped drive letter, at least 'C'.
char highest_drive_letter();
// "C:" followed by the path of the current directory ("C:/home/user/books").
std::string current_drive_directory();

// The path that a program file name stands for: an existing file matched
// without regard to case, else the name in upper case in the drive's
// directory. nullopt when the drive is not mapped or the name is not a plain
// file name.
std::optional<std::filesystem::path> resolve_file(std::string_view name);
bool file_exists(std::string_view name);
// Which entries a case-blind lookup in a directory may find.
enum class EntryKinds { any, files };
// The entry `name` of directory `dir` ("" for the current one) whatever the
// case of its letters: `dir / name` when that is there, else the first entry
// whose name equals it but for case, in directory order; with
// EntryKinds::files directories are passed over. nullopt when none is.
std::optional<std::filesystem::path> find_ignoring_case(const std::filesystem::path& dir,
                                                        std::string_view name, EntryKinds kinds);
bool delete_file(std::string_view name);
// Names (without drive or directory) of the files matching a pattern such
// as "C:QZ50BOOK.*" ('*' and '?' wildcards, case ignored), in directory order
// as the system returns it.
std::vector<std::string> list_matching(std::string_view pattern);
// resolve_file, saying in `error` why a name names no file: a drive that is
// not mapped, or a name this program cannot make.
std::optional<std::filesystem::path> resolve_file_or_say(std::string_view name, std::string& error);

}  // namespace wq
