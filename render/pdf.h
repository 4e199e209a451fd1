#pragma once
// Printed pages drawn as a PDF with cairo, in DejaVu Sans Mono: each page
// of the stream is one sheet of paper, its columns (80, or 132 on a
// condensed page) filling the width inside the margins, its lines spaced to
// fit the height.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "render/pages.h"

// cairo's own types, declared as cairo.h declares them (the names are
// cairo's, hence reserved-looking).
struct _cairo;          // NOLINT(bugprone-reserved-identifier)
struct _cairo_surface;  // NOLINT(bugprone-reserved-identifier)

namespace wq {

enum class Paper { letter, a4 };

// A PDF written a page at a time, as the pages come. The drawing of each
// sheet goes out at once, but the document keeps some fifty bytes a sheet
// to the end (its page tree), so the sheets of one PDF are bounded.
constexpr long kMostPdfSheets = 500'000;

class PdfPageWriter {
  public:
    PdfPageWriter(Paper paper, std::ostream& out);
    ~PdfPageWriter();
    PdfPageWriter(const PdfPageWriter&) = delete;
    PdfPageWriter& operator=(const PdfPageWriter&) = delete;
    void page(const PrintedPage& page);
    // Ends the document (one blank sheet when no page came: a PDF holds at
    // least one). False with the reason when cairo fails or the stream
    // refuses the bytes.
    bool finish(std::string& error);

  private:
    std::ostream& out_;
    double width_, height_;
    ::_cairo_surface* surface_ = nullptr;
    ::_cairo* cr_ = nullptr;
    bool any_page_ = false;
};

// Writes the PDF to `out`. An empty list of pages gives one blank sheet (a
// PDF holds at least one page). False with the reason when cairo fails or
// the stream refuses the bytes.
bool write_pages_pdf(const std::vector<PrintedPage>& pages, Paper paper, std::ostream& out,
                     std::string& error);

// Writes the PDF to `path`, replacing what was there only once the whole
// PDF is written (a scratch file beside it is renamed over it), so a
// failure leaves the previous file as it was. False with the reason.
bool write_pages_pdf_file(const std::vector<PrintedPage>& pages, Paper paper,
                          const std::filesystem::path& path, std::string& error);

}  // namespace wq
