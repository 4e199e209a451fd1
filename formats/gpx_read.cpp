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
#include "formats/record_text.h"

namespace wq::interchange {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;
// Deeper nesting than any GPX has; expat keeps a record of each open
// element, so an endless nest would grow without bound.
constexpr int kMaxDepth = 256;
// The longest character reference screened (leading zeros are allowed).
constexpr std::size_t kLongestReference = 40;

// An element's name without its namespace prefix.
std::string_view local_name(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool xml_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A character XML 1.0 allows (the surrogate halves and U+FFFE, U+FFFF are no
// characters; code points above U+10FFFF do not exist).
bool xml_char(char32_t c) {
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

std::string code_point_text(char32_t c) {
    if (c > 0x10FFFF) return "a code point beyond U+10FFFF";
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// Checks that bytes form UTF-8, piece by piece: where the first byte that
// is not part of a UTF-8 character lies, by its line.
class Utf8Check {
  public:
    void add(const char* p, std::size_t n) {
        for (std::size_t i = 0; i < n && ok_; ++i) {
            const auto b = static_cast<unsigned char>(p[i]);
            if (need_ > 0) {
                if ((b & 0xC0) != 0x80 || b < low_ || b > high_) {
                    fail(lead_);
                    break;
                }
                low_ = 0x80;
                high_ = 0xBF;
                --need_;
                continue;
            }
            if (b == '\n') ++line_;
            if (b < 0x80) continue;
            lead_ = b;
            low_ = 0x80;
            high_ = 0xBF;
            if (b >= 0xC2 && b <= 0xDF) {
                need_ = 1;
            } else if (b >= 0xE0 && b <= 0xEF) {
                need_ = 2;
                if (b == 0xE0) low_ = 0xA0;   // no overlong form
                if (b == 0xED) high_ = 0x9F;  // no surrogate half
            } else if (b >= 0xF0 && b <= 0xF4) {
                need_ = 3;
                if (b == 0xF0) low_ = 0x90;
                if (b == 0xF4) high_ = 0x8F;  // nothing beyond U+10FFFF
            } else {
                fail(b);
            }
        }
    }
    // At the end of the text: a character left unfinished is not UTF-8.
    void end() {
        if (ok_ && need_ > 0) fail(lead_);
    }
    bool ok() const { return ok_; }
    unsigned bad_byte() const { return bad_; }
    int bad_line() const { return line_; }

  private:
    void fail(unsigned char b) {
        ok_ = false;
        bad_ = b;
    }
    bool ok_ = true;
    int need_ = 0;
    unsigned char low_ = 0x80, high_ = 0xBF;
    unsigned char lead_ = 0;  // the first byte of the character being read
    unsigned bad_ = 0;
    int line_ = 1;
};

// A character reference to a character XML does not allow, where it
// stood in the input.
struct BadReference {
    std::uint64_t at = 0;   // the offset of its '&'
    char32_t code = 0;      // 0x110000 for any number beyond U+10FFFF
    std::string text;       // as written
    std::string attribute;  // the attribute it is in, "" in text
};

// Finds the character references to characters XML does not allow in the
// text and in attribute values (not in comments, CDATA sections,
// processing instructions or the document type declaration, where they are
// no references), and writes each over, in place and as long as it was,
// as a reference to TAB: the parser, which would stop at the whole
// document, reads on, and the waypoint that held it is refused by what is
// found here.
class ReferenceScreen {
  public:
    // Screens buf[0, n), which starts at offset `base` of the input; returns
    // how many of its bytes are done: the rest (a reference or the start of
    // a markup not yet told apart) is given again in front of the next
    // bytes, or with `at_end` screened as it is.
    std::size_t screen(char* buf, std::size_t n, std::uint64_t base, bool at_end,
                       std::deque<BadReference>& found) {
        std::size_t i = 0;
        for (; i < n; ++i) {
            const char c = buf[i];
            switch (state_) {
                case State::text:
                    if (c == '&') {
                        if (!reference(buf, n, i, base, at_end, "", found)) return i;
                    } else if (c == '<') {
                        if (!markup_start(buf, n, i, at_end, State::text)) return i;
                    }
                    break;
                case State::tag:
                    if (c == '>') {
                        state_ = State::text;
                    } else if (c == '"' || c == '\'') {
                        quote_ = c;
                        attribute_ = token_.empty() ? last_token_ : token_;
                        token_.clear();
                        state_ = State::quoted;
                    } else if (xml_blank(c) || c == '=' || c == '/') {
                        if (!token_.empty()) last_token_ = std::exchange(token_, std::string());
                    } else if (token_.size() < 64) {
                        token_.push_back(c);
                    }
                    break;
                case State::quoted:
                    if (c == quote_) {
                        last_token_.clear();
                        state_ = State::tag;
                    } else if (c == '&') {
                        if (!reference(buf, n, i, base, at_end, attribute_, found)) return i;
                    }
                    break;
                case State::comment:
                    if (c == '>' && dashes_ >= 2) state_ = back_;
                    dashes_ = c == '-' ? dashes_ + 1 : 0;
                    break;
                case State::cdata:
                    if (c == '>' && brackets_ >= 2) state_ = State::text;
                    brackets_ = c == ']' ? brackets_ + 1 : 0;
                    break;
                case State::instruction:
                    if (c == '>' && question_) state_ = back_;
                    question_ = c == '?';
                    break;
                case State::declaration:
                    if (quote_ != 0) {
                        if (c == quote_) quote_ = 0;
                    } else if (c == '"' || c == '\'') {
                        quote_ = c;
                    } else if (c == '[') {
                        ++depth_;
                    } else if (c == ']') {
                        --depth_;
                    } else if (c == '>' && depth_ <= 0) {
                        state_ = State::text;
                    } else if (c == '<' && depth_ > 0) {
                        if (!markup_start(buf, n, i, at_end, State::declaration)) return i;
                    }
                    break;
            }
        }
        return i;
    }

  private:
    enum class State { text, tag, quoted, comment, cdata, instruction, declaration };

    // At a '<' of buf[i]: which markup starts. False when the bytes do not
    // tell yet.
    bool markup_start(const char* buf, std::size_t n, std::size_t& i, bool at_end, State from) {
        const std::string_view rest(buf + i, n - i);
        static constexpr std::string_view kCdata = "<![CDATA[";
        if (rest.size() < kCdata.size() && !at_end && kCdata.starts_with(rest.substr(0, 2)))
            return false;
        if (rest.size() < 4 && !at_end) return false;
        if (rest.starts_with("<!--")) {
            state_ = State::comment;
            back_ = from;
            dashes_ = 0;
            i += 3;
        } else if (rest.starts_with("<?")) {
            state_ = State::instruction;
            back_ = from;
            question_ = false;
            i += 1;
        } else if (from == State::declaration) {
            // A declaration inside the document type's subset: its own
            // brackets and quotes are the subset's.
        } else if (rest.starts_with(kCdata)) {
            state_ = State::cdata;
            brackets_ = 0;
            i += kCdata.size() - 1;
        } else if (rest.starts_with("<!")) {
            state_ = State::declaration;
            quote_ = 0;
            depth_ = 0;
            i += 1;
        } else {
            state_ = State::tag;
            token_.clear();
            last_token_.clear();
        }
        return true;
    }

    // At an '&' of buf[i]: a character reference XML refuses is noted and
    // written over. False when the bytes do not tell yet.
    bool reference(char* buf, std::size_t n, std::size_t i, std::uint64_t base, bool at_end,
                   const std::string& attribute, std::deque<BadReference>& found) {
        std::size_t end = i + 1;
        while (end < n && end - i < kLongestReference && buf[end] != ';' && buf[end] != '<' &&
               buf[end] != '&')
            ++end;
        if (end == n && !at_end && end - i < kLongestReference) return false;
        if (end == n || buf[end] != ';') return true;  // no character reference to screen
        std::string_view ref(buf + i, end - i + 1);    // "&#...;"
        if (ref.size() < 4 || ref[1] != '#') return true;
        const bool hex = ref[2] == 'x';
        std::string_view digits = ref.substr(hex ? 3 : 2, ref.size() - (hex ? 4 : 3));
        if (digits.empty()) return true;
        std::uint32_t value = 0;
        for (char d : digits) {
            int v = -1;
            if (d >= '0' && d <= '9') v = d - '0';
            if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
            if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
            if (v < 0) return true;  // not a reference: the parser says so
            value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + static_cast<std::uint32_t>(v),
                                            0x110000);
        }
        if (xml_char(value)) return true;
        found.push_back(BadReference{base + i, value, std::string(ref), attribute});
        std::string over = "&#" + std::string(ref.size() - 4, '0') + "9;";
        over.copy(buf + i, over.size());
        return true;
    }

    State state_ = State::text;
    State back_ = State::text;  // where a comment or instruction returns
    char quote_ = 0;
    int dashes_ = 0, brackets_ = 0, depth_ = 0;
    bool question_ = false;
    std::string token_, last_token_, attribute_;
};

int XMLCALL known_encoding(void* data, const XML_Char* name, XML_Encoding* info);

}  // namespace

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
    std::uint64_t fed = 0;  // bytes given to the parser
    bool started = false;   // the first bytes looked at
    bool screened = true;   // an encoding whose ASCII bytes are ASCII
    bool bom_utf8 = false;  // a UTF-8 byte-order mark
    bool declared = false;  // the XML declaration names an encoding
    std::string unknown;    // an encoding declared that is not read
    Utf8Check utf8;
    ReferenceScreen screen;
    std::deque<BadReference> bad;
    std::uint64_t last_event = 0;  // where the latest event began

    // Where the elements are.
    enum class Kind { other, wpt, rte, trk, trkseg };
    int depth = 0;
    Kind at2 = Kind::other, at3 = Kind::other;
    GpxWaypointIn point;
    std::array<bool, 5> seen{};
    int field = -1;  // the field of the point whose text is read
    std::string field_name;
    std::string text;
    std::deque<GpxWaypointIn> ready;

    Parser(GpxReadBytes r, GpxCharset c) : read(std::move(r)), charset(c) {
        xml = XML_ParserCreate(charset == GpxCharset::windows_1252 ? "windows-1252" : nullptr);
        if (xml == nullptr) {
            error = "cannot start the XML reader: out of memory";
            finished = true;
            return;
        }
        XML_SetUserData(xml, this);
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
        while (!bad.empty() && bad.front().at < end) {
            if (bad.front().at >= last_event && at2 == Kind::wpt && point.refused.empty()) {
                const BadReference& r = bad.front();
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
            field = -1;
            if (at2 == Kind::wpt) {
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
        event();
    }

    void end() {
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
        if (!started && (pending.size() >= 4 || at_end)) look_at_start();
        if (!started) return true;
        std::size_t done = pending.size();
        if (screened) done = screen.screen(pending.data(), pending.size(), fed, at_end, bad);
        const XML_Status status =
            XML_Parse(xml, pending.data(), static_cast<int>(done), at_end ? XML_TRUE : XML_FALSE);
        fed += done;
        pending.erase(0, done);
        if (status != XML_STATUS_OK) {
            fail();
            return false;
        }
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

    void fail() {
        finished = true;
        const XML_Error code = XML_GetErrorCode(xml);
        if (code == XML_ERROR_ABORTED && !error.empty()) return;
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
    if (!windows && !latin1) {
        *static_cast<std::string*>(data) = std::string(n.substr(0, 40));
        return XML_STATUS_ERROR;
    }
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

GpxStream::~GpxStream() = default;

bool GpxStream::next(GpxWaypointIn& point) {
    while (p_->ready.empty())
        if (!p_->feed()) break;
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
    for (GpxCharset charset : {GpxCharset::declared, GpxCharset::windows_1252}) {
        std::size_t at = 0;
        GpxStream stream(
            [&text, &at](char* buf, std::size_t cap, std::size_t& got, std::string&) {
                got = text.copy(buf, cap, at);
                at += got;
                return true;
            },
            charset);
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
