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

// The character a byte of Windows-1252 stands for (the five codes it
// leaves free keep their C1 code points).
char32_t windows_1252_char(unsigned char b);

// The first character of a UTF-8 text that utf8_to_record_text refuses,
// named for a message: "TAB", "LF", "CR", "NUL", "U+001B" for another
// control character, "U+20AC \"€\"" for one the PC character set has not,
// "the byte 0xE9" where the text is not UTF-8; "" when none is refused.
std::string unkept_character(std::string_view utf8);

// A text of an input that is not UTF-8, read as Windows-1252 (the usual
// form of a spreadsheet's text on a PC), as UTF-8.
std::string windows_1252_to_utf8(std::string_view bytes);

// A text from an input file fit for XML: UTF-8 (read as Windows-1252 when
// `windows_1252`, and any byte that is not part of a UTF-8 character
// read so too), each control character the glyph the PC character set
// shows for it, as a book's texts are written; U+FFFE and U+FFFF, which
// XML has not, become U+FFFD.
std::string xml_text(std::string_view bytes, bool windows_1252);

}  // namespace wq::interchange
