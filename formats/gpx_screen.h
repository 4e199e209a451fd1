#pragma once
// The screens a GPX passes before expat reads it: the bytes checked to be
// UTF-8, and the character references and the nesting screened, so that a
// document expat would take apart badly is refused with a clear message.
// Used by gpx_read.cpp only.
#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace wq::interchange::gpx_screen {

constexpr std::size_t kChunk = std::size_t{1} << 16;
// Deeper nesting than any GPX has; expat keeps a record of each open
// element, so an endless nest would grow without bound.
constexpr int kMaxDepth = 256;
// The longest character reference screened (leading zeros are allowed).
constexpr std::size_t kLongestReference = 40;

// An element's name without its namespace prefix.
inline std::string_view local_name(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

inline bool xml_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A character XML 1.0 allows (the surrogate halves and U+FFFE, U+FFFF are no
// characters; code points above U+10FFFF do not exist).
inline bool xml_char(char32_t c) {
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

inline std::string code_point_text(char32_t c) {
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

}  // namespace wq::interchange::gpx_screen
