#pragma once
// An output file: written whole or not at all where it can be replaced,
// written straight through where it cannot.
//
// The one rule for replacing a file. A regular file, or a name not made
// yet, gets its bytes in a scratch file that nobody sees until it is whole:
// an unnamed file (O_TMPFILE) in the target's directory, flushed to the disk
// and only then linked in under the name. A new name is linked in at once,
// so the scratch file never has another name; an existing file is replaced
// by a rename, which needs a name to rename from, so the whole new file is
// linked under a hidden name (".NAME.wq-new-XXXXXX") for the moment between
// that link and the rename. A failure or a kill leaves the earlier file as
// it was, and nothing behind but, after a kill in that moment, the hidden
// name. Where the filesystem makes no unnamed files, the scratch file has
// the hidden name from the start. Either way it is held under an advisory
// lock while its writer lives, and the next output made in that directory
// removes the scratch names nobody holds any more.
//
// The target is the name itself: a symbolic link of any kind under it (to a
// file, a FIFO, a device, a name not made) is replaced by the new file and
// never followed. A FIFO, a character or a block device named directly is
// written straight through: there is nothing to rename, and renaming over
// it would destroy it. So is a name of the process's own descriptors
// (/dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N), however the name
// reaches it: such a link is the descriptor.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>

namespace wq {

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // An output neither committed nor abandoned is abandoned.
    ~OutputFile();

    // Opens `target` for writing. With `replace` false an existing target
    // is kept and commit fails. A directory is refused. False with `error`.
    bool open(const std::filesystem::path& target, bool replace, std::string& error);
    // Appends bytes; false with the system's reason ("No space left on
    // device") once a write fails.
    bool write(std::span<const uint8_t> data, std::string& error);
    bool write(std::string_view data, std::string& error);
    // Makes the output whole: a replaced file is flushed to the disk and
    // takes the target's name; a device or FIFO is closed. False with
    // `error`; a replaced target is then as it was.
    bool commit(std::string& error);
    // Drops what was written: a replaced target stays as it was.
    void abandon();

    bool is_open() const { return fd_ >= 0; }
    // True for a FIFO or a device, written straight through.
    bool straight() const { return straight_; }

  private:
    // Closes the descriptor; false with the system's reason.
    bool close_own(std::string& error);

    int fd_ = -1;
    std::filesystem::path target_;
    std::filesystem::path scratch_;  // the hidden name, when the scratch file has one
    bool replace_ = true;
    bool straight_ = false;
};

// The two steps of the rule, for every file that replaces another whole
// (an output here, a book rewritten by Delete):
// The scratch file for a replacement of a file in `directory`, open for
// writing (and reading with `readable`) with `mode`: unnamed where the
// filesystem allows, else a hidden name of its own made with O_EXCL
// (`named` set to it, `stem` in it), held locked either way so that no
// other run takes it for a leftover. The descriptor, or -1 with `error`.
int open_scratch_file(const std::filesystem::path& directory, const std::string& stem,
                      bool readable, mode_t mode, std::filesystem::path& named, std::string& error);
// Puts the scratch file `fd` of open_scratch_file in the place of
// `target`: flushed to the disk, given a name when it has none, renamed
// over the target in one step (linked, never over a file, when `replace`
// is false) and the directory flushed, so that `target` is either the old
// file or this one, whole. The descriptor stays open; `named` is cleared
// once the name is the target's. False with `error`; `target` is then as
// it was.
bool put_scratch_in_place(int fd, std::filesystem::path& named, const std::filesystem::path& target,
                          bool replace, std::string& error);

// Scratch files of the fallback form are made even where unnamed files
// could be (for the tests of that form); false restores the usual choice.
void use_named_scratch_files(bool named);

// Removes, from `directory`, the scratch files of replaced outputs whose
// writers have gone (killed part-way): names ending in ".wq-new-XXXXXX",
// regular files of this user that nobody holds locked. Returns how many.
int remove_abandoned_scratch_files(const std::filesystem::path& directory);

// A stream buffer gathering what is written into 64 KB and handing it on
// through put(), which writes it somewhere or says why not; after the
// first failure nothing more is handed on and reason() keeps the why.
class GatheringBuf : public std::streambuf {
  public:
    GatheringBuf();
    const std::string& reason() const { return reason_; }

  protected:
    virtual bool put(std::string_view bytes, std::string& reason) = 0;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

  private:
    // Hands on what is gathered; true when all of it went.
    bool drain();
    std::string reason_;
    char buffer_[1 << 16];
};

// A std::ostream writing into an OutputFile through a buffer. The stream
// fails at the first failed write; reason() tells why.
class OutputFileStream : public std::ostream {
  public:
    explicit OutputFileStream(OutputFile& file);
    ~OutputFileStream() override;
    const std::string& reason() const { return buf_.reason(); }

  private:
    struct Buf : GatheringBuf {
        explicit Buf(OutputFile& f) : file(f) {}
        bool put(std::string_view bytes, std::string& reason) override {
            return file.write(bytes, reason);
        }
        OutputFile& file;
    };
    Buf buf_;
};

}  // namespace wq
