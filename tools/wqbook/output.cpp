// A command's output: the standard output, or a file by the platform's rule
// (replaced whole, or a FIFO or device written straight through).
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <span>

#include "book/book_file.h"
#include "book/book_reader.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "tools/wqbook/interchange_commands.h"
#include "util/ascii.h"

namespace wq::tool {

namespace {

// Whether `a` and `b` are one file: the same file when both exist, else the
// same name (case ignored, as the books' files are found) in one directory.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    namespace fs = std::filesystem;
    // With an error_code these calls report failure instead of throwing; a path that cannot be
    // examined counts as not existing and falls to the comparison by name.
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    // A bare name such as out.gpx has an empty parent path, which equivalent could not look up, so
    // the current directory stands for it.
    const fs::path da = a.parent_path().empty() ? fs::path(".") : a.parent_path();
    const fs::path db = b.parent_path().empty() ? fs::path(".") : b.parent_path();
    return equal_ignoring_case(a.filename().string(), b.filename().string()) &&
           fs::equivalent(da, db, ec);
}

}  // namespace

bool is_kept_file(const std::string& target, const std::vector<KeptFile>& keep,
                  std::string& error) {
    for (const KeptFile& k : keep) {
        if (!same_file(target, k.path)) continue;
        error = "the output " + target + " is " + k.what + "; it is never written";
        return true;
    }
    return false;
}

std::vector<KeptFile> book_files(const std::string& book) {
    std::vector<KeptFile> files{{book, "the book itself"}};
    const std::filesystem::path notes = notes_beside_book(book);
    if (!notes.empty()) files.push_back({notes.string(), "the book's notes file"});
    return files;
}

ToolOutput::~ToolOutput() = default;

bool ToolOutput::open(const std::string& target, std::ostream& out,
                      const std::vector<KeptFile>& keep, std::string& error) {
    target_ = target;
    if (target == "-") {
        stream_ = &out;
        return true;
    }
    if (is_kept_file(target, keep, error)) return false;
    std::string why;
    if (!file_.open(target, true, why)) {
        error = "cannot write " + target + ": " + why;
        return false;
    }
    // The stream writes into file_, so it is made only once that is open; a set file_stream_ is
    // also how finish and failure tell a file from the standard output.
    file_stream_ = std::make_unique<OutputFileStream>(file_);
    stream_ = file_stream_.get();
    return true;
}

bool ToolOutput::finish(std::string& error) {
    if (stream_ == nullptr) {
        error = "the output is not open";
        return false;
    }
    // Bytes still buffered must go out first, since a full disk may show only here, and the checks
    // below decide whether the file is put in place.
    stream_->flush();
    if (!file_stream_) {
        if (*stream_) return true;
        error = standard_output_failure(*stream_);
        return false;
    }
    std::string why = file_stream_->reason();
    // The commit runs only when the stream is good and no reason was recorded; otherwise the file
    // is abandoned.
    if (*stream_ && why.empty() && file_.commit(why)) return true;
    if (why.empty()) why = "the output failed";
    file_.abandon();
    error = "cannot write " + target_ + ": " + why;
    return false;
}

namespace {

// The slot of a stream's words that marks its failure as told.
int told_slot() {
    // Allocated once, so that the setter and the query below use the same index; iword reads 0 on
    // a stream where it was never set.
    static const int slot = std::ios_base::xalloc();
    return slot;
}

}  // namespace

std::string standard_output_failure(std::ostream& out) {
    out.iword(told_slot()) = 1;
    std::string text = "cannot write to the standard output";
    const auto* own = dynamic_cast<const StandardOutput*>(&out);
    if (own != nullptr && !own->reason().empty()) text += ": " + own->reason();
    return text;
}

bool standard_output_failure_told(std::ostream& out) {
    return out.iword(told_slot()) != 0;
}

std::string ToolOutput::failure() const {
    if (!file_stream_) return standard_output_failure(*stream_);
    const std::string& why = file_stream_->reason();
    return "cannot write " + target_ + ": " + (why.empty() ? "the output failed" : why);
}

bool StandardOutput::Buf::put(std::string_view bytes, std::string& reason) {
    return write_all(fd, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                     std::nullopt, reason);
}

// The base is constructed before buf_, so it starts with no buffer; rdbuf then attaches the member
// and clears the bad state that a null buffer leaves.
StandardOutput::StandardOutput(int fd) : std::ostream(nullptr), buf_(fd) {
    rdbuf(&buf_);
}

StandardOutput::~StandardOutput() {
    // Members are destroyed before the base, so what is buffered goes out and the buffer is
    // detached while buf_ still exists.
    flush();
    rdbuf(nullptr);
}

bool deliver_output(const std::string& target, const std::string& content, std::ostream& out,
                    const std::vector<KeptFile>& keep, std::string& error) {
    ToolOutput output;
    if (!output.open(target, out, keep, error)) return false;
    // A failed write is not tested here: it stays in the stream's state, where finish finds it.
    output.stream().write(content.data(), static_cast<std::streamsize>(content.size()));
    return output.finish(error);
}

}  // namespace wq::tool
