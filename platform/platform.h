#pragma once
// The machine under the program: drives and files, fixed-length record files,
// the printer devices, the date and the shell.
//
// Drives: "C:" is the directory the program was started in (the current
// directory); WAVEQUILLBOOK_DRIVE_<letter>=/path maps another letter. File
// names are given in the program's form, optionally with a drive prefix
// ("C:QZ50BOOK.ABC", "QZ50CNFG.PMS"). An existing file is found whatever the
// case of its name; a new file is made with the name in upper case. A name
// holding a path separator is refused (it could leave its directory).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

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

// A file of fixed-length records numbered from 1: record r lies at byte
// offset (r - 1) * length. Opening a missing file creates it empty.
class RecordFile {
  public:
    RecordFile() = default;
    RecordFile(RecordFile&&) noexcept;
    RecordFile& operator=(RecordFile&&) noexcept;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    // Opens (creating when missing) `name` for records of `length` bytes.
    // Opens read-only when the file cannot be written. False on failure,
    // with `error` set.
    bool open(std::string_view name, std::size_t length, std::string& error);
    // How a file of the program's own making is opened when it lies in a
    // directory others may write: never through a symbolic link planted in
    // its place. `existing_only` opens for reading what is there (a link is
    // followed: reading changes nothing) and fails with ENOENT's reason when
    // nothing is; `create_or_own` opens the file for writing when it is
    // there and not a link, and makes it otherwise, with O_EXCL so that a
    // link planted meanwhile is refused rather than followed.
    enum class Own { existing_only, create_or_own };
    bool open_own(std::string_view name, std::size_t length, Own how, std::string& error);
    // The same for a path of the machine's own.
    bool open_own_path(const std::filesystem::path& path, std::size_t length, Own how,
                       std::string& error);
    // The same for a path of the machine's own; `create` false refuses a
    // missing file instead of making it.
    bool open_path(const std::filesystem::path& path, std::size_t length, bool create,
                   std::string& error);
    // Opens a file that has no name for records of `length` bytes, in
    // `directory`: no other program can open it or plant a link in its way,
    // and it goes when closed, also when the program is killed. Where the
    // file system has no unnamed files, a name of its own (O_EXCL) is made
    // and removed at once. With `for_linking` it is the scratch file of a
    // replacement, made by the rule of platform/output_file.h.
    bool open_unnamed(const std::filesystem::path& directory, std::size_t length, bool for_linking,
                      std::string& error);
    // Puts the file of open_unnamed(..., true) in the place of `target` by
    // put_scratch_in_place (platform/output_file.h): flushed to the disk,
    // renamed over it in one step, so that `target` is either the old file
    // or this one, whole. The file stays open. False with `error` set;
    // `target` is then as it was.
    bool link_over(const std::filesystem::path& target, std::string& error);

    // Gives the open file the permissions (and, where the system allows,
    // the owner and group) of the file at `path`, which it is to replace.
    bool take_mode_of(const std::filesystem::path& path, std::string& error);
    // True when the open file is the one `path` names now (same device and
    // inode): false once another program has put a new file in its place.
    bool is_at(const std::filesystem::path& path) const;

    bool is_open() const { return fd_ >= 0; }
    bool read_only() const { return read_only_; }
    void close();
    // Reads record r into `out` (length bytes). A record lying past the end
    // of the file (wholly or partly) reads as zero bytes beyond the end;
    // returns false when any of it lay past the end.
    bool read(int record, std::span<uint8_t> out) const;
    // Reads up to out.size() bytes from byte `offset` in one call; what lies
    // past the end of the file reads as zeros. `got` is the number of bytes
    // the file held. False on a failed read (not at the end of the file),
    // with `error` set.
    bool read_at(std::uint64_t offset, std::span<uint8_t> out, std::size_t& got,
                 std::string& error) const;
    // Writes record r; false on failure (read-only file, full disk...) with
    // `error` set.
    bool write(int record, std::span<const uint8_t> data, std::string& error);
    // A run of consecutive records from `first` on, moved with one call
    // instead of one per record: `out` / `data` hold whole records. A read
    // fills what lies past the end of the file with zero bytes and sets
    // `whole` to how many whole records lay in the file; false on a failed
    // read (`whole` then as it was).
    bool read_records(int first, std::span<uint8_t> out, int& whole, std::string& error);
    bool write_records(int first, std::span<const uint8_t> data, std::string& error);
    // Flushes what was written to the disk (fdatasync), so that a write
    // made after it cannot reach the disk before it; false with `error`.
    bool sync(std::string& error);
    // Writes raw bytes at `offset` (a cut-off last record included).
    bool write_at(std::uint64_t offset, std::span<const uint8_t> data, std::string& error);
    // Whole records in the file.
    int records_in_file() const;
    // The size of the file in bytes (0 when closed).
    std::uint64_t file_size() const;
    std::size_t record_length() const { return length_; }
    const std::filesystem::path& path() const { return path_; }

    // An advisory lock (flock) on the open file: shared for readers,
    // exclusive for a writer, taken at once or not at all. Locks belong to
    // the open file, so two opens of one file in one process also conflict;
    // closing releases it. False when another open holds a conflicting lock
    // (`error` then names the holder where the system tells) or the
    // file is not open.
    enum class Lock { shared, exclusive };
    bool try_lock(Lock kind, std::string& error);

  private:
    int fd_ = -1;
    std::filesystem::path pending_name_;  // a named stand-in for an unnamed file, removed on close
    std::size_t length_ = 0;
    bool read_only_ = false;
    std::filesystem::path path_;
};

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
// have gone (remove_abandoned_scratch_files), and the names an earlier form
// of link_over() left (of a process that no longer runs).
void remove_stale_link_names(const std::filesystem::path& target);

// Crash points, for tests of what a kill leaves behind. Every write call of
// the files (write_all) and every rename or link of a file into place is
// one step. With a limit of N (set here, or by the environment variable
// WAVEQUILLBOOK_CRASH_AFTER_STEPS, read at the first step) the process is
// killed (SIGKILL) right after its Nth step, as a kill at that moment would
// leave it. 0 or less: no limit.
void set_crash_after_steps(long n);
// Steps taken so far by this process.
long file_steps_taken();
// One step taken, by a writer of files outside this file's own.
void file_step_done();

// Who holds a flock on the file at `path`, from /proc/locks: "process 1234
// (wqbook)", or "" when the system does not tell.
std::string lock_holder(const std::filesystem::path& path);

// Whether the standard error stream is a terminal.
bool standard_error_is_terminal();
// Sets the environment variable `name` to `value` unless it is set already.
void set_environment_default(const char* name, const std::string& value);

// The local date as mm-dd-yyyy.
std::string system_date();
// A date mm-dd-yyyy as mm-dd-yy, the form the settings and books keep; any
// other text is cut to its first eight characters.
std::string short_date(std::string_view date);

// A write beyond the file size limit then fails (EFBIG) and is reported as
// any failed write, instead of the signal ending the program with a torn
// record and the terminal left raw.
void ignore_file_size_signal();

// Runs the interactive shell ($SHELL, else /bin/sh; bash also takes "EXIT"
// for exit) and waits for it. True with its exit status in `status` (128 +
// the signal for one that a signal ended); false with the reason in `error`
// when it could not be started (`status` then as it was). The caller gives the terminal back before
// and takes it again after; the terminal's foreground, which a shell killed outright cannot hand
// back, is taken back here.
bool run_shell(int& status, std::string& error);

}  // namespace wq
