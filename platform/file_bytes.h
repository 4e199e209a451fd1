#pragma once
// Whole files as bytes: read whole, written at an offset, replaced whole (a
// scratch file put in the target's place) and the one write loop every
// writer of files goes through.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wq {

// Whole-file byte access (the settings file, old books). Reads the whole
// of a plain file into `out`; false with `error` set (a missing file, one
// that cannot be opened or read, a device or a directory) and `out` as it
// was.
bool read_file_bytes(std::string_view name, std::vector<uint8_t>& out, std::string& error);
// Writes `data` at `offset`, creating the file when missing (O_EXCL),
// leaving the rest of the file as it is. A symbolic link under the name is
// never followed: the write is refused. False on failure with `error` set.
bool write_file_bytes(std::string_view name, std::size_t offset, std::span<const uint8_t> data,
                      std::string& error);
// Writes `data` as the whole of `target` by the rule of OutputFile
// (platform/output_file.h): a regular file or a new name gets a scratch
// file flushed to the disk and then put in its place, so that a failure
// leaves any earlier file whole; a FIFO or a device is written straight
// through. With `replace` false an existing target is kept and the call
// fails. False on failure with `error` set.
bool replace_file_bytes(const std::filesystem::path& target, std::span<const uint8_t> data,
                        bool replace, std::string& error);

// Writes `data` over the start of the program file `name` as a whole new
// file put in its place by the rule of replace_file_bytes, so that a
// failure or a kill leaves the file as it was: the bytes beyond `data`, the
// permissions and, where the system allows, the owner stay. A file is made
// when missing; a symbolic link under the name is refused (never followed),
// and so is a file this program may not write. A device is written into as
// write_file_bytes does, and so is a file in a directory that takes no new
// file. False with `error` set.
bool replace_file_start(std::string_view name, std::span<const uint8_t> data, std::string& error);

// Writes all of `data` to the open file `fd`, going on after short writes
// and interruptions: the one write loop of the files. At byte `offset` of
// the file, or without one at the file's own position (a FIFO, a device, a
// file open for appending). False with `error` set.
bool write_all(int fd, std::span<const uint8_t> data, std::optional<std::uint64_t> offset,
               std::string& error);

// Removes the scratch files of replacements beside `target` whose writers
// have gone (remove_abandoned_scratch_files, platform/output_file.h).
void remove_stale_link_names(const std::filesystem::path& target);

}  // namespace wq
