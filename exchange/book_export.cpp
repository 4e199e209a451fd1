/*
 * Turns the pages of a waypoint book into GPX, KML or CSV text. exported_pages runs first: it
 * picks the pages that have a position, or can get one from their TDs, and lists them with decimal
 * degrees and their page number. fit_names may then put shortened, distinct names into that list,
 * and each writer walks it in order. The entries hold no copy of the record, only the page number
 * counted from 1, so the list must be used with the book it was made from, its pages in the same
 * places. Pages left out and names changed are told to the caller as lines of text.
 */
#include "exchange/book_export.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <pugixml.hpp>
#include <set>

#include "book/book_file.h"
#include "engine/format.h"
#include "exchange/export_parts.h"
#include "formats/coords.h"
#include "formats/csv.h"
#include "formats/description.h"
#include "formats/gpx.h"
#include "formats/record_text.h"
#include "geometry/triplet_fix.h"
#include "render/chart.h"
#include "util/ascii.h"
#include "util/number.h"
#include "util/text.h"

namespace wq::interchange {

// The 20 names stand in the order of the cells f[0] to f[19] that write_book_csv fills; a column
// added, dropped or moved here needs the same change there.
const char* const kBookCsvHeader =
    "page,name,latitude,longitude,lat_dm,lon_dm,td1,td2,triplet,type,flags,memory,comments,note,"
    "dms_north,dms_west,ddmm_north,ddmm_west,note_record,datum";

namespace {

// A TD as the program shows it: two decimals, cut, not rounded, from its
// text with ten decimals (so 14183.1, stored a little below, shows 14183.10).
std::string td_text(double td) {
    // A TD that is not finite, or is 1e9 or more in size, shows as "*" instead of a number.
    if (!std::isfinite(td) || std::fabs(td) >= 1e9) return "*";
    return fixed_text(td, 2, Rounding::cut);
}

// All five flags are kept, blanks included, so a character's place tells which flag it is.
std::string flags_of(const WaypointRecord& w) {
    return std::string{w.flag1, w.flag2, w.flag3, w.flag4, w.flag5};
}

// The page's own triplet code comes first; a blank one means the book's triplet applies.
std::string page_triplet(const BookPages& book, const WaypointRecord& w) {
    const std::string t = trimmed(w.triplet_code);
    return t.empty() ? book_triplet(book.control) : record_text_utf8(t);
}

// The page's description (formats/description.h): its comments first,
// then the triplet, the TDs and the rest.
std::string description(const BookPages& book, const ExportedPage& e) {
    const WaypointRecord& w = book.pages[static_cast<std::size_t>(e.page - 1)];
    WaypointDescription d;
    d.comments = std::string(trim(record_text_utf8(text_of(w.comments))));
    d.triplet = page_triplet(book, w);
    d.td1 = td_text(w.td1);
    d.td2 = td_text(w.td2);
    d.from_tds = e.from_tds;
    d.page = e.page;
    const std::string flags = flags_of(w);
    // Five blanks mean that no flag is set, and d.flags then stays empty. Otherwise the characters
    // are converted one at a time and blanks are kept, so each flag holds its place.
    if (flags != "     ")
        for (char c : flags)
            d.flags += c == ' ' ? std::string(" ") : record_text_utf8(std::string(1, c));
    // A memory of 0 is left out of the description, while the KML data and the CSV write it as 0.
    if (w.loran_memory != 0) d.memory = std::to_string(w.loran_memory);
    d.note = record_text_utf8(book.notes[static_cast<std::size_t>(e.page - 1)]);
    return description_text(d);
}

// The name a waypoint takes: the one fitted to a unit's length, else the
// page's own.
std::string waypoint_name(const WaypointRecord& w, const ExportedPage& e) {
    return e.fitted_name.empty() ? std::string(trim(record_text_utf8(text_of(w.name))))
                                 : e.fitted_name;
}

}  // namespace

// A stored position wins over the TDs, which are used only when there is none. Each page left out
// adds a warning, and the list keeps the book's order, so page numbers may skip: if page 2 of
// three has neither position nor TDs, the entries are pages 1 and 3.
std::vector<ExportedPage> exported_pages(const BookPages& book, std::vector<std::string>& warnings,
                                         bool closed_form) {
    std::vector<ExportedPage> out;
    out.reserve(book.pages.size());
    TripletFix fix;
    fix.set_closed_form(closed_form);
    // A triplet that cannot be set up does not end the export: pages with a stored position need
    // no engine, and only those holding nothing but TDs are lost.
    const bool engine_ready = fix.set_up(book_triplet(book.control));
    std::optional<DmsPosition> reference;
    double mlat = 0, mlon = 0;
    // Two lines of position may cross twice, so every fix from TDs is given the book's median
    // position as its reference. It is taken once, before the loop, so a page's result does not
    // depend on the pages before it. Without a median the reference stays empty.
    if (median_position(book.pages, mlat, mlon)) reference = DmsPosition{mlat, mlon};
    bool told_triplet = false;
    for (std::size_t i = 0; i < book.pages.size(); ++i) {
        const WaypointRecord& w = book.pages[i];
        const int page = static_cast<int>(i + 1);
        const std::string label = "page " + std::to_string(page);
        if (page_has_position(w)) {
            out.push_back({page, latitude_degrees(w.latitude_dms),
                           east_longitude_degrees(w.longitude_dms), false});
            continue;
        }
        if (!page_has_tds(w)) {
            warnings.push_back(label + " has neither a position nor TDs: left out");
            continue;
        }
        if (!engine_ready) {
            // The cause is told once for the whole book; each page it affects still gets its own
            // line.
            if (!told_triplet)
                warnings.push_back("the book's triplet " + book_triplet(book.control) +
                                   " is not in the chain table: pages holding only TDs are "
                                   "left out");
            told_triplet = true;
            warnings.push_back(label + " holds only TDs: left out");
            continue;
        }
        const TripletFix::Result r = fix.position(w.td1, w.td2, reference);
        if (r.fault != FixFault::none) {
            warnings.push_back(label + " has no position and its TDs give none (" +
                               fault_text(r.fault) + "): left out");
            continue;
        }
        // The final true marks a position worked out from TDs, which description() passes on to
        // the reader.
        out.push_back({page, latitude_degrees(r.position.latitude_dms),
                       east_longitude_degrees(r.position.longitude_dms), true});
    }
    return out;
}

namespace {

// The characters of a UTF-8 text (its bytes that start one).
std::size_t utf8_length(std::string_view s) {
    // Bytes of the form 10xxxxxx continue a character and are not counted: "é" is the two bytes C3
    // A9, and only C3 adds to n.
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The first `n` characters of a UTF-8 text, blanks at the cut dropped.
std::string utf8_head(std::string_view s, std::size_t n) {
    std::size_t at = 0, count = 0;
    while (at < s.size()) {
        // The loop stops at the byte that starts character n + 1, so a character is never split.
        // For "Café X" and n = 4, the count reaches 4 at C3, A9 is passed as a continuation, and
        // the blank after it ends the loop, giving "Café".
        if ((static_cast<unsigned char>(s[at]) & 0xC0) != 0x80 && count++ == n) break;
        ++at;
    }
    return std::string(trim_right(s.substr(0, at), " "));
}

}  // namespace

// The same name the GPX and KML writers use, for callers outside this code.
std::string exported_name(const BookPages& book, const ExportedPage& page) {
    return waypoint_name(book.pages[static_cast<std::size_t>(page.page - 1)], page);
}

// The length is in characters, not bytes. The first pass reserves the names that can stay as they
// are, and the second finds free ones for the rest. When it returns false, error is set, but
// entries before the failing page already have their fitted names and their lines in changes.
bool fit_names(const BookPages& book, std::vector<ExportedPage>& pages, int length,
               std::vector<std::string>& changes, std::string& error) {
    const auto limit = static_cast<std::size_t>(length);
    std::vector<std::string> names;
    names.reserve(pages.size());
    for (const ExportedPage& e : pages)
        names.push_back(std::string(trim(
            record_text_utf8(text_of(book.pages[static_cast<std::size_t>(e.page - 1)].name)))));
    // The names that fit and come first with their text keep it, whatever
    // page comes before them.
    std::set<std::string> taken;
    std::vector<bool> keeps(pages.size(), false);
    // Names are compared in upper case, so "Wreck" and "WRECK" count as the same and only the
    // first keeps its text. insert().second is true just for that first one.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (!names[i].empty() && utf8_length(names[i]) <= limit)
            keeps[i] = taken.insert(upper_ascii(names[i])).second;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // A page without a name stays without one; it is neither numbered nor reported.
        if (keeps[i] || names[i].empty()) continue;
        std::string fitted = utf8_head(names[i], limit);
        // Counts up until the name is free, giving up characters of the name to make room for the
        // number. With a limit of 6, "Lobster 1" becomes "Lobste"; "Lobster 2" cuts to the same
        // text, so it becomes "Lobst1".
        for (int k = 1; taken.count(upper_ascii(fitted)) > 0; ++k) {
            const std::string number = std::to_string(k);
            // At least one character must be left for the name itself. With a limit of 2 the
            // numbers 1 to 9 are tried, and 10 ends the search with an error.
            if (number.size() >= limit) {
                error = "page " + std::to_string(pages[i].page) + ": no name of " +
                        std::to_string(length) + " characters is left for \"" + names[i] + "\"";
                return false;
            }
            fitted = utf8_head(names[i], limit - number.size()) + number;
        }
        // Reserved at once, so that later pages in this pass avoid it too.
        taken.insert(upper_ascii(fitted));
        pages[i].fitted_name = fitted;
        // A name that comes this far is too long, already taken, or both; when both hold, the
        // length is the reason given.
        const bool long_name = utf8_length(names[i]) > limit;
        changes.push_back("page " + std::to_string(pages[i].page) + ": \"" + names[i] + "\" is \"" +
                          fitted + "\" (" +
                          (long_name ? "cut to " + std::to_string(length) + " characters"
                                     : std::string("another page has that name")) +
                          ")");
    }
    return true;
}

// The comments are part of the description in any case; comment_element only decides whether they
// also fill the waypoint's comment field.
bool write_book_gpx(std::ostream& out, const BookPages& book,
                    const std::vector<ExportedPage>& pages, const SymbolTable& symbols,
                    bool comment_element) {
    std::vector<GpxWaypoint> points;
    points.reserve(pages.size());
    for (const ExportedPage& e : pages) {
        const WaypointRecord& w = book.pages[static_cast<std::size_t>(e.page - 1)];
        points.push_back({e.latitude, e.longitude, waypoint_name(w, e),
                          comment_element ? record_text_utf8(text_of(w.comments)) : std::string(),
                          description(book, e),
                          symbols.names[static_cast<std::size_t>(type_of_page(w))],
                          structure_type_name(w.structure_type)});
    }
    std::string title = book.path.filename().string() + " " + book_triplet(book.control);
    return write_gpx(out, record_text_utf8(title), points);
}

bool write_book_kml(std::ostream& out, const BookPages& book,
                    const std::vector<ExportedPage>& pages, const SymbolTable& symbols) {
    pugi::xml_document doc;
    pugi::xml_node document = kml_document(
        doc, record_text_utf8(book.path.filename().string() + " " + book_triplet(book.control)));

    // A style per structure type present: the marker's colour on the chart
    // (KML writes it alpha, blue, green, red) and the symbol's name.
    std::array<bool, 10> present{};
    // Indexed by type_of_page, which therefore has to stay within 0 to 9, as must the index into
    // symbols.names.
    for (const ExportedPage& e : pages)
        present[static_cast<std::size_t>(
            type_of_page(book.pages[static_cast<std::size_t>(e.page - 1)]))] = true;
    for (int t = 0; t < 10; ++t) {
        if (!present[static_cast<std::size_t>(t)]) continue;
        pugi::xml_node style = document.append_child("Style");
        style.append_attribute("id") = ("type-" + std::to_string(t)).c_str();
        const unsigned rgb = chart_type_colour(t);
        char colour[16];
        // The red and blue bytes change places: 0x1E90FF becomes "ffff901e", the leading ff
        // meaning fully opaque.
        std::snprintf(colour, sizeof colour, "ff%02x%02x%02x", rgb & 0xFF, (rgb >> 8) & 0xFF,
                      (rgb >> 16) & 0xFF);
        pugi::xml_node icon = style.append_child("IconStyle");
        xml_child(icon, "color", colour);
        xml_child(icon, "scale", "1.0");
        pugi::xml_node balloon = style.append_child("BalloonStyle");
        // $[name] and $[description] are KML placeholders that the viewer fills from the placemark
        // clicked, so one style serves all marks of its type.
        xml_child(balloon, "text",
                  "$[name] (" + chart_type_name(t) + ", " +
                      symbols.names[static_cast<std::size_t>(t)] + ")<br/>$[description]");
    }

    for (const ExportedPage& e : pages) {
        const WaypointRecord& w = book.pages[static_cast<std::size_t>(e.page - 1)];
        pugi::xml_node mark = document.append_child("Placemark");
        xml_child(mark, "name", waypoint_name(w, e));
        const std::string comments = std::string(trim(record_text_utf8(text_of(w.comments))));
        xml_child(mark, "description", description(book, e));
        // Must match the id given to the style above, or the mark loses its colour and balloon.
        xml_child(mark, "styleUrl", "#type-" + std::to_string(type_of_page(w)));
        pugi::xml_node data = mark.append_child("ExtendedData");
        // Repeats the parts of the description as named values, so that a program can read them
        // without taking the description text apart.
        auto field = [&](const char* name, const std::string& value) {
            pugi::xml_node d = data.append_child("Data");
            d.append_attribute("name") = name;
            d.append_child("value")
                .append_child(pugi::node_pcdata)
                .set_value(xml_text(value, false).c_str());
        };
        field("page", std::to_string(e.page));
        field("triplet", page_triplet(book, w));
        field("td1", td_text(w.td1));
        field("td2", td_text(w.td2));
        field("type", structure_type_name(w.structure_type));
        field("symbol", symbols.names[static_cast<std::size_t>(type_of_page(w))]);
        field("flags", record_text_utf8(flags_of(w)));
        field("memory", std::to_string(w.loran_memory));
        field("comments", comments);
        field("note", record_text_utf8(book.notes[static_cast<std::size_t>(e.page - 1)]));
        // KML wants the longitude first, the reverse of the usual spoken order.
        xml_child(mark.append_child("Point"), "coordinates",
                  degrees_text(e.longitude) + "," + degrees_text(e.latitude));
    }
    return save_xml(doc, out);
}

bool write_book_csv(std::ostream& out, const BookPages& book,
                    const std::vector<ExportedPage>& pages, const std::string& datum) {
    std::string s;
    // A rough size per line, to save reallocations; longer records still fit, as the string grows.
    s.reserve(160 * (pages.size() + 1));
    s += kBookCsvHeader;
    s += '\n';
    std::vector<std::string> f(20);
    std::vector<std::string_view> views(20);
    for (const ExportedPage& e : pages) {
        const WaypointRecord& w = book.pages[static_cast<std::size_t>(e.page - 1)];
        f[0] = std::to_string(e.page);
        // Text cells guarded against a spreadsheet's formulas.
        f[1] =
            guarded_text(e.fitted_name.empty() ? record_text_utf8(text_of(w.name)) : e.fitted_name);
        // These four cells hold the exported position, which may come from the TDs. The stored one
        // goes into f[14] to f[17], so for a page holding only TDs the two sets differ.
        f[2] = degrees_text(e.latitude);
        f[3] = degrees_text(e.longitude);
        f[4] = latitude_dm_text(e.latitude);
        f[5] = longitude_dm_text(e.longitude);
        // Not td_text, whose cut to two decimals would lose part of the stored value.
        f[6] = exact_number_text(w.td1);
        f[7] = exact_number_text(w.td2);
        f[8] = page_triplet(book, w);
        f[9] = structure_type_name(w.structure_type);
        f[10] = guarded_text(record_text_utf8(flags_of(w)));
        f[11] = std::to_string(w.loran_memory);
        f[12] = guarded_text(record_text_utf8(text_of(w.comments)));
        f[13] = guarded_text(record_text_utf8(book.notes[static_cast<std::size_t>(e.page - 1)]));
        // The position as the book stores it, exactly (0 for a page that has
        // none), so that import gives back the very page.
        f[14] = exact_number_text(w.latitude_dms);
        f[15] = exact_number_text(w.longitude_dms);
        f[16] = exact_number_text(w.latitude_ddmm);
        f[17] = exact_number_text(w.longitude_ddmm);
        // The page's record in the notes file, so that a new book gets its
        // notes in the same records.
        f[18] = std::to_string(w.note_record);
        // The datum of the four position columns before the TDs.
        f[19] = datum;
        // The views are taken again for every record, after all cells are set: assigning to a
        // string may move its buffer, and a view from the page before would then point at freed
        // memory.
        for (std::size_t k = 0; k < f.size(); ++k) views[k] = f[k];
        append_csv_record(s, views);
    }
    return write_text(out, s);
}

}  // namespace wq::interchange
