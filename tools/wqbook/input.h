#pragma once
// The tool's inputs read in pieces, never whole: a file by name, or the
// standard input for "-".
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "formats/csv.h"
#include "formats/csv_columns.h"
#include "platform/input_file.h"

namespace wq::tool {

class ToolInput {
  public:
    ToolInput() = default;
    ToolInput(const ToolInput&) = delete;
    ToolInput& operator=(const ToolInput&) = delete;
    ~ToolInput();

    // Opens `name` ("-" is `standard_input`). With `twice` the input can be
    // read a second time (rewind): a regular file is read again from its
    // start; a pipe or a device is kept, as it is read the first time, in
    // an unnamed scratch file that vanishes with the process. False with
    // `error` naming the input.
    bool open(const std::string& name, std::istream& standard_input, bool twice,
              std::string& error);
    // Up to `cap` bytes into `buf`; got 0 at the end. False with `error`.
    bool read(char* buf, std::size_t cap, std::size_t& got, std::string& error);
    // The reading function for a CsvStream.
    interchange::ReadBytes reader();
    // From the first byte again (opened with `twice`). False with `error`.
    bool rewind(std::string& error);
    // "the standard input" or the file's name, for messages.
    const std::string& what() const { return what_; }

  private:
    std::istream* stream_ = nullptr;  // the standard input, when it is the input
    InputFile file_;                  // the file, when it is one
    InputFile spool_;                 // the kept copy of a pipe or device
    bool twice_ = false;
    bool from_spool_ = false;
    std::uint64_t kept_ = 0;  // bytes copied into the spool
    std::string what_;
};

// The whole of a small input (at most `limit` bytes), a file or "-" for
// `standard_input`. False with `error`.
bool read_small_input(const std::string& name, std::istream& standard_input, std::size_t limit,
                      std::string& text, std::string& error);

// What --columns and --no-header say of a CSV's columns (the header's
// names alone when neither is given). False, said on `err` as the
// command's, for a text --columns cannot be, or --no-header without it.
bool column_choice(const std::string& columns, bool no_header, interchange::ColumnChoice& choice,
                   const char* command, std::ostream& err);

}  // namespace wq::tool
