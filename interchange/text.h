#pragma once
// Texts between the book (PC character set bytes, blank padded) and the
// interchange files (UTF-8).
#include <string>
#include <string_view>

namespace wq::interchange {

// A record text for a file: trailing blanks dropped, each byte turned into
// the UTF-8 form of its PC character set glyph (so a control byte in a
// damaged record becomes a visible glyph, never a raw control character).
std::string record_text_utf8(std::string_view bytes);

// The PC character set bytes of a UTF-8 text. False when the text is not
// valid UTF-8 or holds a character the PC character set has not.
bool utf8_to_record_text(std::string_view utf8, std::string& bytes);

}  // namespace wq::interchange
