#pragma once
// Files read as they come: an input given by name (a regular file, a FIFO,
// a device) and a private scratch copy kept for a second reading.
#include <cstdint>
#include <filesystem>
#include <string>

namespace wq {

class InputFile {
  public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Opens `path` for reading, never as the controlling terminal. False
    // with the system's reason ("No such file or directory").
    bool open(const std::filesystem::path& path, std::string& error);
    // Opens a scratch file in `directory` for writing and reading back: an
    // unnamed file that vanishes with the process, or where the filesystem
    // makes none a named one removed at once, so that nothing is left
    // behind either way. False with the system's reason.
    bool open_scratch(const std::filesystem::path& directory, std::string& error);

    bool is_open() const { return fd_ >= 0; }
    // What the open file is: a directory (which gives no bytes), a regular
    // file (which can be read again from its start).
    bool is_directory() const { return directory_; }
    bool is_regular() const { return regular_; }

    // Up to `cap` bytes from where the reading stands; `got` 0 at the end.
    // False with the system's reason.
    bool read(char* buf, std::size_t cap, std::size_t& got, std::string& error);
    // Appends all of `data` behind what was written (the scratch file).
    // False with the system's reason.
    bool append(const char* data, std::size_t size, std::string& error);
    // The reading from the first byte again; false when the file cannot
    // go back.
    bool rewind();

  private:
    int fd_ = -1;
    bool directory_ = false;
    bool regular_ = false;
    std::uint64_t written_ = 0;
};

}  // namespace wq
