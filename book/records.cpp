// The three record kinds of a book, field by field at their offsets.
#include "book/records.h"

#include <cmath>

#include "util/bytes.h"

namespace wq {

using namespace bytes;

namespace {

// A text byte 0 stands where a record was never written (a zero-filled
// file, a gap a system left): it reads as a blank, so that such a field
// looks and behaves empty and what is saved from it is blanks.
char text_char(uint8_t b) {
    return b == 0 ? ' ' : static_cast<char>(b);
}

// N comes from the field's own type, so the number of bytes read follows its declared length; off
// + N must lie within b.
template <std::size_t N>
void get_blanked_text(std::span<const uint8_t> b, std::size_t off, FixedText<N>& out) {
    for (std::size_t i = 0; i < N; ++i) out[i] = text_char(b[off + i]);
}

}  // namespace

WaypointRecord blank_waypoint() {
    WaypointRecord r;
    set_text(r.name, "");
    set_text(r.triplet_code, "");
    set_text(r.comments, "");
    // This member starts as zero bytes, so the blanks of an empty page have to be filled in.
    r.reserved_115.fill(' ');
    return r;
}

NoteRecord blank_note() {
    NoteRecord n;
    set_text(n.text, "");
    return n;
}

// The fields cover the record without a gap, from the marker at 0 to the 92 reserved bytes that
// end at 128. decode_control repeats these offsets, so a change to one must be made in both.
std::array<uint8_t, kBookRecordSize> encode(const BookControlRecord& r) {
    std::array<uint8_t, kBookRecordSize> b{};
    std::span<uint8_t> o(b);
    put_text(o, 0, r.marker);
    put_text(o, 8, r.chain_code);
    b[12] = static_cast<uint8_t>(r.secondary_1);
    b[13] = static_cast<uint8_t>(r.secondary_2);
    put_i16(o, 14, r.record_count);
    put_i16(o, 16, r.reserved_16);
    put_i16(o, 18, r.note_count);
    put_f64(o, 20, r.magnetic_correction);
    put_text(o, 28, r.created);
    put_raw(o, 36, r.reserved_36);
    return b;
}

BookControlRecord decode_control(std::span<const uint8_t, kBookRecordSize> b) {
    std::span<const uint8_t> in(b);
    BookControlRecord r;
    get_blanked_text(in, 0, r.marker);
    get_blanked_text(in, 8, r.chain_code);
    r.secondary_1 = text_char(b[12]);
    r.secondary_2 = text_char(b[13]);
    r.record_count = get_i16(in, 14);
    r.reserved_16 = get_i16(in, 16);
    r.note_count = get_i16(in, 18);
    r.magnetic_correction = get_f64(in, 20);
    get_blanked_text(in, 28, r.created);
    // The reserved bytes do not pass through text_char, so a 0 among them is not turned into a
    // blank as it is in a text.
    get_raw(in, 36, r.reserved_36);
    return r;
}

// The five one-byte flags put the 16-bit numbers at odd offsets (63, 65, 67), where a struct in
// memory would normally have padding; each field is therefore placed by its own offset instead of
// copying the struct whole. The last 13 bytes from 115 complete the 128.
std::array<uint8_t, kBookRecordSize> encode(const WaypointRecord& r) {
    std::array<uint8_t, kBookRecordSize> b{};
    std::span<uint8_t> o(b);
    put_f64(o, 0, r.td1);
    put_f64(o, 8, r.td2);
    put_f64(o, 16, r.latitude_dms);
    put_f64(o, 24, r.longitude_dms);
    put_text(o, 32, r.name);
    put_text(o, 52, r.triplet_code);
    b[58] = static_cast<uint8_t>(r.flag1);
    b[59] = static_cast<uint8_t>(r.flag2);
    b[60] = static_cast<uint8_t>(r.flag3);
    b[61] = static_cast<uint8_t>(r.flag4);
    b[62] = static_cast<uint8_t>(r.flag5);
    put_i16(o, 63, r.loran_memory);
    put_i16(o, 65, r.note_record);
    put_i16(o, 67, r.structure_type);
    put_text(o, 69, r.comments);
    put_f64(o, 99, r.latitude_ddmm);
    put_f64(o, 107, r.longitude_ddmm);
    put_raw(o, 115, r.reserved_115);
    return b;
}

// Reads back the layout encode writes, offset for offset. Numbers are taken as they stand, so a
// damaged record can yield a NaN or an absurd position; page_has_position and page_has_tds sort
// those out.
WaypointRecord decode_waypoint(std::span<const uint8_t, kBookRecordSize> b) {
    std::span<const uint8_t> in(b);
    WaypointRecord r;
    r.td1 = get_f64(in, 0);
    r.td2 = get_f64(in, 8);
    r.latitude_dms = get_f64(in, 16);
    r.longitude_dms = get_f64(in, 24);
    get_blanked_text(in, 32, r.name);
    get_blanked_text(in, 52, r.triplet_code);
    r.flag1 = text_char(b[58]);
    r.flag2 = text_char(b[59]);
    r.flag3 = text_char(b[60]);
    r.flag4 = text_char(b[61]);
    r.flag5 = text_char(b[62]);
    r.loran_memory = get_i16(in, 63);
    r.note_record = get_i16(in, 65);
    r.structure_type = get_i16(in, 67);
    get_blanked_text(in, 69, r.comments);
    r.latitude_ddmm = get_f64(in, 99);
    r.longitude_ddmm = get_f64(in, 107);
    get_raw(in, 115, r.reserved_115);
    return r;
}

// Two bytes of owner and 254 of text fill the 256 exactly.
std::array<uint8_t, kNoteRecordSize> encode(const NoteRecord& r) {
    std::array<uint8_t, kNoteRecordSize> b{};
    std::span<uint8_t> o(b);
    put_i16(o, 0, r.owner_record);
    put_text(o, 2, r.text);
    return b;
}

// A latitude of exactly 0 marks a page without a position, as a blank page holds, so a point on
// the equator counts as having none. A longitude of 0 is accepted, and so are the limits 90 and
// 180 themselves.
bool page_has_position(const WaypointRecord& w) {
    return w.latitude_dms != 0.0 && std::isfinite(w.latitude_dms) &&
           std::isfinite(w.longitude_dms) && std::fabs(w.latitude_dms) <= 90.0 &&
           std::fabs(w.longitude_dms) <= 180.0;
}

// Only both numbers at 0, as on a blank page, mean no pair: 0 with 43000 still counts as one. No
// range is checked here.
bool page_has_tds(const WaypointRecord& w) {
    return std::isfinite(w.td1) && std::isfinite(w.td2) && !(w.td1 == 0.0 && w.td2 == 0.0);
}

// The fixed-size span makes the caller hand over exactly one record, so the text read from offset
// 2 ends at its last byte.
NoteRecord decode_note(std::span<const uint8_t, kNoteRecordSize> b) {
    std::span<const uint8_t> in(b);
    NoteRecord r;
    r.owner_record = get_i16(in, 0);
    get_blanked_text(in, 2, r.text);
    return r;
}

}  // namespace wq
