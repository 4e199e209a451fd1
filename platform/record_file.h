#pragma once
// A file of fixed-length records (the books, the settings, the scratch files
// of the reports), opened by a program name or a path, locked, read and
// written a record or a run at a time.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace wq {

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
    // Cuts the file to `size` bytes when it is longer (never lengthens it);
    // false with `error`.
    bool cut_to(std::uint64_t size, std::string& error);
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
    // Closes what is open and takes the path and the record length of the
    // next opening; false for a length of 0.
    bool start_open(const std::filesystem::path& path, std::size_t length, std::string& error);

    int fd_ = -1;
    std::filesystem::path pending_name_;  // a named stand-in for an unnamed file, removed on close
    std::size_t length_ = 0;
    bool read_only_ = false;
    std::filesystem::path path_;
};

}  // namespace wq
