// GPX waypoints read as they come through expat: a buffer of the input at
// a time, the waypoints it completes handed out before the next is read.
#include <expat.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string_view>
#include <utility>

#include "formats/gpx.h"
#include "formats/gpx_screen.h"
#include "formats/record_text.h"

namespace wq::interchange {

using namespace gpx_screen;

namespace {

// Turns the bytes of a GPX into waypoints on demand, with expat doing the XML. GpxStream::next
// pulls: while no waypoint is queued, feed reads a chunk, checks it as UTF-8, has the screen
// overwrite forbidden character references in place, then gives it to expat. Expat's callbacks run
// inside that call; start, characters and end build one waypoint from the nesting depth and queue
// it at its closing tag. The screen and expat share byte offsets into the input, which is how a
// reference overwritten beforehand is charged to the right waypoint. read_gpx_waypoints drives the
// stream over a text in memory, and a second time as Windows-1252 when the first pass asks for it.
int XMLCALL known_encoding(void* data, const XML_Char* name, XML_Encoding* info);

}  // namespace

// Expat holds the address of this object and of `unknown`, so it must not move or be copied;
// GpxStream keeps it on the heap.
struct GpxStream::Parser {
    GpxReadBytes read;
    GpxCharset charset;
    XML_Parser xml = nullptr;
    std::string error;
    bool not_utf8 = false;
    bool finished = false;
    int others = 0;

    // The input as it is read.
    std::string pending;    // bytes read and not yet given to the parser
    // Also the input offset of pending[0], and so the base handed to the screen; it must count
    // every byte expat got, or the offsets in `bad` no longer match expat's.
    std::uint64_t fed = 0;  // bytes given to the parser
    bool started = false;   // the first bytes looked at
    bool screened = true;   // an encoding whose ASCII bytes are ASCII
    bool bom_utf8 = false;  // a UTF-8 byte-order mark
    bool declared = false;  // the XML declaration names an encoding
    std::string unknown;    // an encoding declared that is not read
    Utf8Check utf8;
    ReferenceScreen screen;
    // In the order of their offsets: the screen appends at the back, event() takes from the front.
    std::deque<BadReference> bad;
    std::uint64_t last_event = 0;  // where the latest event began

    // Where the elements are.
    enum class Kind { other, wpt, rte, trk, trkseg };
    // Open elements, the root being 1: a <wpt> is at 2, its <name> at 3, a <trkpt> at 4.
    int depth = 0;
    Kind at2 = Kind::other, at3 = Kind::other;
    GpxWaypointIn point;
    // Indexed like kFields in start(); only the first element of each name in a waypoint is taken.
    std::array<bool, 5> seen{};
    int field = -1;  // the field of the point whose text is read
    std::string field_name;
    std::string text;
    std::deque<GpxWaypointIn> ready;

    Parser(GpxReadBytes r, GpxCharset c) : read(std::move(r)), charset(c) {
        // An encoding named here overrides the declaration. Expat does not know windows-1252
        // itself, so this too goes through known_encoding.
        xml = XML_ParserCreate(charset == GpxCharset::windows_1252 ? "windows-1252" : nullptr);
        if (xml == nullptr) {
            error = "cannot start the XML reader: out of memory";
            finished = true;
            return;
        }
        XML_SetUserData(xml, this);
        // This handler gets its own data pointer, not the user data: the string that receives the
        // name of an encoding refused.
        XML_SetUnknownEncodingHandler(xml, known_encoding, &unknown);
        XML_SetXmlDeclHandler(xml, [](void* d, const XML_Char*, const XML_Char* encoding, int) {
            auto* p = static_cast<Parser*>(d);
            p->event();
            if (encoding != nullptr) p->declared = true;
        });
        XML_SetElementHandler(
            xml,
            [](void* d, const XML_Char* name, const XML_Char** atts) {
                static_cast<Parser*>(d)->start(name, atts);
            },
            [](void* d, const XML_Char*) { static_cast<Parser*>(d)->end(); });
        XML_SetCharacterDataHandler(xml, [](void* d, const XML_Char* s, int len) {
            static_cast<Parser*>(d)->characters(s, static_cast<std::size_t>(len));
        });
        // Every other piece of the document (comments, instructions, the
        // declarations): only where it is. A default handler also keeps
        // the parser from expanding any entity.
        XML_SetDefaultHandler(
            xml, [](void* d, const XML_Char*, int) { static_cast<Parser*>(d)->event(); });
        XML_SetEntityDeclHandler(
            xml, [](void* d, const XML_Char* name, int, const XML_Char*, int, const XML_Char*,
                    const XML_Char*, const XML_Char*, const XML_Char*) {
                static_cast<Parser*>(d)->refuse(std::string("it declares the entity \"") + name +
                                                "\"; a GPX is read without entity declarations");
            });
        XML_SetSkippedEntityHandler(xml, [](void* d, const XML_Char* name, int) {
            static_cast<Parser*>(d)->refuse(std::string("it refers to the entity \"") + name +
                                            "\", which is not read");
        });
    }
    ~Parser() {
        if (xml != nullptr) XML_ParserFree(xml);
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Keeps the first reason, since expat may still make a callback after it is told to stop. The
    // stop cannot be resumed: XML_Parse then returns an error, and fail() leaves the text set here
    // alone.
    void refuse(std::string why) {
        if (error.empty())
            error =
                std::move(why) + " (line " + std::to_string(XML_GetCurrentLineNumber(xml)) + ")";
        XML_StopParser(xml, XML_FALSE);
    }

    // The event the parser reports now: where it is, and the references
    // written over inside it.
    void event() {
        const XML_Index at = XML_GetCurrentByteIndex(xml);
        if (at < 0) return;
        last_event = static_cast<std::uint64_t>(at);
        const std::uint64_t end =
            last_event + static_cast<std::uint64_t>(XML_GetCurrentByteCount(xml));
        // Takes off everything before the event's end, but only what lies inside the event, in a
        // waypoint not yet refused, is charged. With an event over bytes 100 to 119, a reference
        // at 90 is dropped, one at 105 refuses the waypoint, and one at 130 waits.
        while (!bad.empty() && bad.front().at < end) {
            if (bad.front().at >= last_event && at2 == Kind::wpt && point.refused.empty()) {
                const BadReference& r = bad.front();
                // Below depth 3 field_name still names the waypoint's direct child, so a reference
                // deep in <extensions> is reported as in <extensions>.
                const std::string where = !r.attribute.empty()
                                              ? "its " + r.attribute + " attribute"
                                              : "its <" + (depth >= 3 ? field_name : "wpt") + ">";
                point.refused = where + " holds " + r.text + ", a reference to " +
                                code_point_text(r.code) + ", which XML does not allow";
            }
            bad.pop_front();
        }
    }

    void start(const XML_Char* name, const XML_Char** atts) {
        ++depth;
        if (depth > kMaxDepth) {
            refuse("its elements are nested deeper than " + std::to_string(kMaxDepth));
            return;
        }
        const std::string_view local = local_name(name);
        if (depth == 1) {
            event();
            if (local != "gpx")
                refuse(std::string("not a GPX file: its root element is <") + name + ">");
            return;
        }
        // Only direct children of the root count, so a <wpt> nested deeper is not taken for a
        // waypoint.
        if (depth == 2) {
            at2 = local == "wpt"   ? Kind::wpt
                  : local == "rte" ? Kind::rte
                  : local == "trk" ? Kind::trk
                                   : Kind::other;
            if (at2 == Kind::wpt) {
                point = GpxWaypointIn{};
                point.line = static_cast<int>(XML_GetCurrentLineNumber(xml));
                seen.fill(false);
                bool lat = false, lon = false;
                // Expat gives the attributes as name, value, name, value, closed by a null.
                for (const XML_Char** a = atts; *a != nullptr; a += 2) {
                    const std::string_view key = a[0];
                    if (key == "lat" && !std::exchange(lat, true)) point.lat = a[1];
                    if (key == "lon" && !std::exchange(lon, true)) point.lon = a[1];
                }
            }
        } else if (depth == 3) {
            at3 = local == "trkseg" ? Kind::trkseg : Kind::other;
            if ((at2 == Kind::rte || at2 == Kind::trk) && local == "rtept") ++others;
            field_name = local;
            // A child that is unknown or repeated keeps -1, and characters() then passes over its
            // text.
            field = -1;
            if (at2 == Kind::wpt) {
                // The order must match the pointers in end(): "desc" is 2 here and
                // point.description is 2 there.
                static constexpr std::array<std::string_view, 5> kFields = {"name", "cmt", "desc",
                                                                            "sym", "type"};
                for (std::size_t f = 0; f < kFields.size(); ++f)
                    if (local == kFields[f] && !seen[f]) {
                        seen[f] = true;
                        field = static_cast<int>(f);
                        text.clear();
                    }
            }
        } else if (depth == 4 && (at2 == Kind::rte || at2 == Kind::trk) && at3 == Kind::trkseg &&
                   local == "trkpt") {
            ++others;
        }
        // Comes after the new point is set up: a reference in the <wpt> tag's own attributes must
        // refuse this waypoint, and the reset above would wipe a refusal noted earlier.
        event();
    }

    void end() {
        // Before any state is reset, so that what the closing event covers still goes to the open
        // waypoint.
        event();
        if (depth == 3 && at2 == Kind::wpt && field >= 0) {
            // Only blanks are no text.
            bool blank = true;
            for (char c : text) blank = blank && xml_blank(c);
            if (blank) text.clear();
            std::string* fields[] = {&point.name, &point.comment, &point.description, &point.symbol,
                                     &point.type};
            *fields[field] = std::move(text);
            text = std::string();
            field = -1;
        }
        if (depth == 2 && at2 == Kind::wpt) ready.push_back(std::move(point));
        if (depth == 3) at3 = Kind::other;
        if (depth == 2) at2 = Kind::other;
        --depth;
    }

    void characters(const XML_Char* s, std::size_t len) {
        event();
        // Text of elements nested in a field is left out: <name>A<b>x</b>B</name> gives "AB".
        // Expat may deliver one text in several pieces, so they are appended.
        if (depth != 3 || field < 0) return;
        if (text.size() + len > kMaxTextBytes) {
            if (point.refused.empty())
                point.refused = "its <" + field_name + "> is longer than " +
                                std::to_string(kMaxTextBytes >> 20) + " MB";
            return;
        }
        text.append(s, len);
    }

    // Looks at the first bytes: a byte-order mark, or UTF-16 without one.
    void look_at_start() {
        started = true;
        const std::string_view head(pending);
        bom_utf8 = head.starts_with("\xEF\xBB\xBF");
        // UTF-16 without a mark still shows a zero byte among its first four, as '<' is 3C 00 or
        // 00 3C.
        const bool utf16 = head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE") ||
                           head.substr(0, 4).find('\0') != std::string_view::npos;
        // In UTF-16 the references are not found byte by byte: the parser
        // refuses the document at a reference XML does not allow.
        screened = !utf16;
    }

    // Gives the parser the next bytes; false at the end or on a refusal.
    bool feed() {
        if (finished) return false;
        char buf[kChunk];
        std::size_t got = 0;
        std::string why;
        if (!read(buf, sizeof buf, got, why)) {
            error = why;
            finished = true;
            return false;
        }
        const bool at_end = got == 0;
        if (charset == GpxCharset::declared) utf8.add(buf, got);
        if (at_end) utf8.end();
        pending.append(buf, got);
        // Four bytes are needed to tell UTF-16 apart, so shorter reads are gathered first; at the
        // end of the input whatever is there must do.
        if (!started && (pending.size() >= 4 || at_end)) look_at_start();
        if (!started) return true;
        std::size_t done = pending.size();
        // Must run before XML_Parse, whose callbacks consume `bad`. It may hold back a few bytes,
        // such as a reference cut by the chunk's edge; they stay in `pending` for the next call.
        // At the end nothing is held back.
        if (screened) done = screen.screen(pending.data(), pending.size(), fed, at_end, bad);
        const XML_Status status =
            XML_Parse(xml, pending.data(), static_cast<int>(done), at_end ? XML_TRUE : XML_FALSE);
        fed += done;
        pending.erase(0, done);
        if (status != XML_STATUS_OK) {
            fail();
            return false;
        }
        // Expat buffers a markup until its end, so this bounds memory. If the latest event began
        // at offset 1000, 16 full chunks give 1048576 - 1000, still within the limit; the 17th
        // gives 1113112 and stops the reading.
        if (fed - last_event > kMaxMarkupBytes) {
            // Where the parser stopped: the start of what it is waiting to end.
            error = "a tag, comment or declaration from line " +
                    std::to_string(XML_GetCurrentLineNumber(xml)) + " is longer than " +
                    std::to_string(kMaxMarkupBytes >> 20) + " MB";
            finished = true;
            return false;
        }
        if (at_end) finished = true;
        return !at_end;
    }

    // The order of the tests matters: a reason from refuse() comes first, then the case that can
    // be read again as Windows-1252, then the more general messages.
    void fail() {
        finished = true;
        const XML_Error code = XML_GetErrorCode(xml);
        if (code == XML_ERROR_ABORTED && !error.empty()) return;
        // Needs a text that names no encoding in any way; UTF-16 is excluded through `screened`,
        // as its bytes are not expected to pass the UTF-8 check.
        if (!utf8.ok() && !declared && !bom_utf8 && screened && charset == GpxCharset::declared) {
            not_utf8 = true;
            error = "not UTF-8 (the byte " + hex_byte(utf8.bad_byte()) + " on line " +
                    std::to_string(utf8.bad_line()) + "), and no encoding declared";
            return;
        }
        if (code == XML_ERROR_UNKNOWN_ENCODING) {
            error = "its encoding \"" + unknown +
                    "\" is not one that is read (UTF-8, UTF-16, US-ASCII, ISO-8859-1, "
                    "Windows-1252)";
            return;
        }
        if (!utf8.ok() && (declared || bom_utf8) && code == XML_ERROR_INVALID_TOKEN &&
            static_cast<int>(XML_GetErrorLineNumber(xml)) == utf8.bad_line()) {
            error = "not XML: the byte " + hex_byte(utf8.bad_byte()) + " on line " +
                    std::to_string(utf8.bad_line()) + " is not UTF-8, as the file says its text is";
            return;
        }
        error = std::string("not XML: ") + XML_ErrorString(code) + " on line " +
                std::to_string(XML_GetErrorLineNumber(xml));
    }

    static std::string hex_byte(unsigned b) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%02X", b);
        return text;
    }
};

namespace {

// Folds only A to Z, so the result does not depend on the locale.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The encodings expat does not know itself that a GPX is read in: the
// names of Windows-1252, and other names of Latin-1.
int XMLCALL known_encoding(void* data, const XML_Char* name, XML_Encoding* info) {
    const std::string_view n = name;
    const bool windows =
        same_name(n, "windows-1252") || same_name(n, "cp1252") || same_name(n, "x-cp1252");
    const bool latin1 = same_name(n, "latin1") || same_name(n, "latin-1") ||
                        same_name(n, "iso8859-1") || same_name(n, "iso_8859-1") ||
                        same_name(n, "l1") || same_name(n, "cp819");
    // Expat turns this error into XML_ERROR_UNKNOWN_ENCODING, and fail() then quotes the name, cut
    // to 40 bytes.
    if (!windows && !latin1) {
        *static_cast<std::string*>(data) = std::string(n.substr(0, 40));
        return XML_STATUS_ERROR;
    }
    // Each byte stands for one character, so the table is enough and no convert function is
    // needed. For Latin-1 the byte is the code point: 0xE9 is U+00E9.
    for (int b = 0; b < 256; ++b)
        info->map[b] =
            windows ? static_cast<int>(windows_1252_char(static_cast<unsigned char>(b))) : b;
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

}  // namespace

GpxStream::GpxStream(GpxReadBytes read, GpxCharset charset)
    : p_(std::make_unique<Parser>(std::move(read), charset)) {}

// Defined here, where Parser is a complete type, as the unique_ptr needs to delete it.
GpxStream::~GpxStream() = default;

bool GpxStream::next(GpxWaypointIn& point) {
    while (p_->ready.empty())
        if (!p_->feed()) break;
    // A false from feed() is not yet the end, since the last buffer may have queued waypoints.
    // After an error, though, even those queued from the same buffer are withheld.
    if (p_->ready.empty() || !p_->error.empty()) return false;
    point = std::move(p_->ready.front());
    p_->ready.pop_front();
    return true;
}

bool GpxStream::failed() const {
    return !p_->error.empty();
}
const std::string& GpxStream::error() const {
    return p_->error;
}
int GpxStream::other_points() const {
    return p_->others;
}
bool GpxStream::not_utf8() const {
    return p_->not_utf8;
}

bool read_gpx_waypoints(std::string_view text, std::vector<GpxWaypointIn>& points,
                        int& other_points, std::string& error, bool* windows_1252) {
    other_points = 0;
    if (windows_1252 != nullptr) *windows_1252 = false;
    // The second pass runs only when the first sets not_utf8, which a Windows-1252 pass never
    // does.
    for (GpxCharset charset : {GpxCharset::declared, GpxCharset::windows_1252}) {
        std::size_t at = 0;
        GpxStream stream(
            [&text, &at](char* buf, std::size_t cap, std::size_t& got, std::string&) {
                // `at` never passes the text's size, so copy does not throw; at the end it gives
                // 0, which feed() takes as the end of the input.
                got = text.copy(buf, cap, at);
                at += got;
                return true;
            },
            charset);
        // Waypoints the first pass handed out before it failed were read in the wrong encoding and
        // must not stay in front of the second's.
        points.clear();
        GpxWaypointIn w;
        while (stream.next(w)) points.push_back(std::move(w));
        other_points = stream.other_points();
        if (!stream.failed()) {
            if (windows_1252 != nullptr) *windows_1252 = charset == GpxCharset::windows_1252;
            return true;
        }
        error = stream.error();
        if (!stream.not_utf8()) break;
    }
    points.clear();
    return false;
}

}  // namespace wq::interchange
