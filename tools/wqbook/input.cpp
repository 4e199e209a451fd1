// Inputs read in pieces, with a second reading kept on the disk for the
// inputs that cannot be read twice.
#include "tools/wqbook/input.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace wq::tool {

namespace {

// A pipe or device is kept on the disk for its second reading up to this
// size; a larger input is given as a file by name, which is read twice in
// place. So an endless input (`yes td1,td2`) ends with a refusal rather
// than a full disk.
constexpr std::uint64_t kMostKeptBytes = std::uint64_t{1} << 30;

}  // namespace

ToolInput::~ToolInput() = default;

// The object keeps a pointer to standard_input, so that stream must outlive it. A file by name
// leaves stream_ null, and read() picks its source by that. An object is for one open: stream_,
// kept_ and from_spool_ are not set back here.
bool ToolInput::open(const std::string& name, std::istream& standard_input, bool twice,
                     std::string& error) {
    twice_ = twice;
    // Stays false for the standard input even when the shell has redirected a file into it, so
    // with `twice` that input is copied to the scratch file as a pipe is.
    bool seekable = false;
    std::string why;
    if (name == "-") {
        what_ = "the standard input";
        stream_ = &standard_input;
    } else {
        what_ = name;
        if (!file_.open(name, why)) {
            error = "cannot open " + name + ": " + why;
            return false;
        }
        if (file_.is_directory()) {
            error = "cannot read " + name + ": it is a directory";
            return false;
        }
        seekable = file_.is_regular();
    }
    if (twice && !seekable) {
        // A copy in the temporary directory.
        const char* tmp = std::getenv("TMPDIR");
        // A TMPDIR that is set but empty counts as unset.
        const std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
        if (!spool_.open_scratch(dir, why)) {
            error = "cannot make a scratch file in " + dir + ": " + why;
            return false;
        }
    }
    return true;
}

// The source is chosen in this order: the kept copy once rewind() has switched to it, then the
// standard input, then the file by name.
bool ToolInput::read(char* buf, std::size_t cap, std::size_t& got, std::string& error) {
    got = 0;
    std::string why;
    if (from_spool_) {
        if (spool_.read(buf, cap, got, why)) return true;
        error = "cannot read the copy of " + what_ + ": " + why;
        return false;
    }
    if (stream_ != nullptr) {
        // After the end of the stream good() is false, so got stays 0, which is the sign of the
        // end. A short last block sets eofbit and failbit yet its bytes count; badbit alone is an
        // error.
        if (stream_->good()) {
            stream_->read(buf, static_cast<std::streamsize>(cap));
            got = static_cast<std::size_t>(stream_->gcount());
        }
        if (stream_->bad()) {
            error = "cannot read the standard input";
            return false;
        }
    } else if (!file_.read(buf, cap, got, why)) {
        error = "cannot read " + what_ + ": " + why;
        return false;
    }
    // An open spool at this point means a first reading whose bytes must be kept, since the second
    // reading returned above.
    if (!spool_.is_open()) return true;
    // Counted before the append, so a block that would pass the limit is refused before it reaches
    // the disk. Exactly 1 << 30 bytes are still accepted.
    kept_ += got;
    if (kept_ > kMostKeptBytes) {
        error = what_ +
                " is larger than 1 GB, more than is kept for a second reading: give it "
                "as a file by name";
        return false;
    }
    if (spool_.append(buf, got, why)) return true;
    error = "cannot keep a copy of the input: " + why;
    return false;
}

// The function holds `this`, so the ToolInput must outlive it. It stays good across rewind() and
// then delivers the second reading.
interchange::ReadBytes ToolInput::reader() {
    return [this](char* buf, std::size_t cap, std::size_t& got, std::string& error) {
        return read(buf, cap, got, error);
    };
}

// The copy holds just what the first reading took, so read to the end before calling this.
bool ToolInput::rewind(std::string& error) {
    InputFile& again = spool_.is_open() ? spool_ : file_;
    if (!twice_ || !again.is_open() || !again.rewind()) {
        error = "cannot read " + what_ + " a second time";
        return false;
    }
    from_spool_ = spool_.is_open();
    return true;
}

bool read_small_input(const std::string& name, std::istream& standard_input, std::size_t limit,
                      std::string& text, std::string& error) {
    ToolInput in;
    if (!in.open(name, standard_input, false, error)) return false;
    text.clear();
    char buf[1 << 16];
    for (;;) {
        std::size_t got = 0;
        if (!in.read(buf, sizeof buf, got, error)) return false;
        if (got == 0) return true;
        // Checked before the append, so text never grows past limit; an input of exactly limit
        // bytes passes.
        if (text.size() + got > limit) {
            error = in.what() + " is larger than " + std::to_string(limit >> 20) +
                    " MB, too large to be read whole";
            return false;
        }
        text.append(buf, got);
    }
}

bool column_choice(const std::string& columns, bool no_header, interchange::ColumnChoice& choice,
                   const char* command, std::ostream& err) {
    choice = interchange::ColumnChoice{};
    if (no_header && columns.empty()) {
        // The view makes this a comparison of the characters, where == on two char pointers would
        // compare addresses.
        err << "wqbook " << command
            << ": --no-header needs --columns to number the columns (e.g. --columns "
            << (std::string_view(command) == "convert" ? "1=name,2=td1,3=td2"
                                                       : "1=name,2=lat,3=lon")
            << ")\n";
        return false;
    }
    std::string error;
    if (!columns.empty() && !interchange::parse_column_choice(columns, !no_header, choice, error)) {
        err << "wqbook " << command << ": " << error << "\n";
        return false;
    }
    return true;
}

}  // namespace wq::tool
