// Drawing printed pages into a PDF.
#include "render/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <sstream>

#include "platform/file_bytes.h"
#include "render/font_face.h"

namespace wq {

namespace {

// Sizes in PostScript points (1/72 inch).
constexpr double kLetterWidth = 612, kLetterHeight = 792;  // 8.5 x 11 in
constexpr double kA4Width = 595.276, kA4Height = 841.890;  // 210 x 297 mm
constexpr double kMargin = 36;                             // half an inch all round
// Lines are spaced at 1.2 times the font size unless the page holds more
// lines than fit that way (then they close up to fit the height).
constexpr double kLineSpacing = 1.2;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kFontFamily = "DejaVu Sans Mono";

cairo_status_t write_to_stream(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::ostream*>(closure);
    out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    return out->good() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void draw_page(cairo_t* cr, const PrintedPage& page, double width, double height) {
    const double usable_width = width - 2 * kMargin;
    const double usable_height = height - 2 * kMargin;
    // The advance of one character at size 1 gives the size at which the
    // page's columns fill the usable width exactly.
    cairo_set_font_size(cr, 1.0);
    cairo_text_extents_t one{};
    cairo_text_extents(cr, "M", &one);
    const double advance = one.x_advance > 0 ? one.x_advance : 0.6;
    const double size = usable_width / (page.columns() * advance);
    cairo_set_font_size(cr, size);
    cairo_font_extents_t fe{};
    cairo_font_extents(cr, &fe);
    // Baselines at the ascent below the top margin and one step apart; the
    // step closes up when the lines would otherwise run past the bottom.
    double step = size * kLineSpacing;
    const std::size_t n = page.lines.size();
    if (n > 1)
        step =
            std::min(step, (usable_height - fe.ascent - fe.descent) / static_cast<double>(n - 1));
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (page.lines[i].empty()) continue;
        cairo_move_to(cr, kMargin, kMargin + fe.ascent + static_cast<double>(i) * step);
        cairo_show_text(cr, page.lines[i].c_str());
    }
}

}  // namespace

PdfPageWriter::PdfPageWriter(Paper paper, std::ostream& out)
    : out_(out),
      width_(paper == Paper::a4 ? kA4Width : kLetterWidth),
      height_(paper == Paper::a4 ? kA4Height : kLetterHeight) {
    surface_ = cairo_pdf_surface_create_for_stream(write_to_stream, &out_, width_, height_);
    cr_ = cairo_create(surface_);
    if (cairo_font_face_t* face = font_face_from_file(kFontFile))
        cairo_set_font_face(cr_, face);
    else
        cairo_select_font_face(cr_, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

PdfPageWriter::~PdfPageWriter() {
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

void PdfPageWriter::page(const PrintedPage& page) {
    draw_page(cr_, page, width_, height_);
    cairo_show_page(cr_);
    any_page_ = true;
}

bool PdfPageWriter::finish(std::string& error) {
    if (!any_page_) cairo_show_page(cr_);
    cairo_status_t status = cairo_status(cr_);
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    out_.flush();
    if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot draw the PDF: ") + cairo_status_to_string(status);
        return false;
    }
    if (!out_.good()) {
        error = "cannot write the PDF";
        return false;
    }
    return true;
}

bool write_pages_pdf(const std::vector<PrintedPage>& pages, Paper paper, std::ostream& out,
                     std::string& error) {
    PdfPageWriter writer(paper, out);
    for (const PrintedPage& page : pages) writer.page(page);
    return writer.finish(error);
}

bool write_pages_pdf_file(const std::vector<PrintedPage>& pages, Paper paper,
                          const std::filesystem::path& path, std::string& error) {
    std::ostringstream pdf;
    std::string why;
    if (!write_pages_pdf(pages, paper, pdf, why)) {
        error = "cannot write " + path.string() + ": " + why;
        return false;
    }
    const std::string bytes = pdf.str();
    if (!replace_file_bytes(path,
                            std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                            true, why)) {
        error = "cannot write " + path.string() + ": " + why;
        return false;
    }
    return true;
}

}  // namespace wq
