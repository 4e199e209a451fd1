// The three record kinds of a book byte for byte.
#include "book/records.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace wq {
namespace {

// Byte i is i * mul + add modulo 256, so pattern(128, 7, 3) starts 3, 10, 17. With an odd mul no
// value repeats within 256 bytes, and a field read from the wrong offset shows up.
std::vector<uint8_t> pattern(std::size_t n, unsigned mul, unsigned add) {
    std::vector<uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * mul + add);
    return b;
}

// Hand-built little-endian images, independent of the code under test.
void put16(std::vector<uint8_t>& b, std::size_t off, int v) {
    // The low byte goes first. A negative number keeps its two's complement form: -7 is 0xFFF9 and
    // is stored as F9 FF.
    b[off] = static_cast<uint8_t>(v & 0xFF);
    b[off + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void put64(std::vector<uint8_t>& b, std::size_t off, double v) {
    // Shifting the bits out of an integer gives the same byte order on any host, which copying the
    // double's memory would not.
    auto u = std::bit_cast<uint64_t>(v);
    for (std::size_t i = 0; i < 8; ++i) b[off + i] = static_cast<uint8_t>(u >> (8 * i));
}
// Writes just the characters of s, with no padding and no terminator. Whatever the buffer held
// after them stays, so a test that wants a blank-filled field has to pad the text itself.
void put(std::vector<uint8_t>& b, std::size_t off, std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) b[off + i] = static_cast<uint8_t>(s[i]);
}

// Views the first N bytes without copying them. The vector must hold at least N bytes and outlive
// the span; a longer one is fine, as where a 256-byte buffer is read as a 128-byte page.
template <std::size_t N>
std::span<const uint8_t, N> fixed(const std::vector<uint8_t>& b) {
    return std::span<const uint8_t, N>(b.data(), N);
}

// Turns an encoded record into a vector, so that it compares directly with the expected images.
template <std::size_t N>
std::vector<uint8_t> vec(const std::array<uint8_t, N>& a) {
    return std::vector<uint8_t>(a.begin(), a.end());
}

// The text fields of each record kind, as offset and length.
struct Span {
    std::size_t offset, length;
};
// Only text belongs in these tables. The numbers and the reserved bytes, from 36 in a control
// record and from 115 in a page, are left out because zeros there must survive the round trip.
const std::vector<Span> kControlTexts = {{0, 8}, {8, 4}, {12, 1}, {13, 1}, {28, 8}};
const std::vector<Span> kWaypointTexts = {{32, 20}, {52, 6}, {58, 5}, {69, 30}};
const std::vector<Span> kNoteTexts = {{2, 254}};

// `img` with every byte 0 inside a text field turned into a blank.
std::vector<uint8_t> with_blank_texts(std::vector<uint8_t> img, const std::vector<Span>& texts) {
    // The image was passed by value, so the caller's copy keeps its zeros and can still be decoded
    // afterwards.
    for (const Span& t : texts)
        for (std::size_t i = t.offset; i < t.offset + t.length; ++i)
            if (img[i] == 0) img[i] = ' ';
    return img;
}

TEST(RecordBytes, EveryByteImageComesBackUnchangedButNulTextsAsBlanks) {
    // Distinctive bytes everywhere (reserved fields included), all ones
    // (doubles that are NaN) and all zeros. A byte 0 in a text field (a
    // zero-filled record) reads as a blank; every other byte, reserved and
    // numeric zeros included, comes back as it was.
    const std::vector<std::vector<uint8_t>> book_images = {
        pattern(128, 7, 3), pattern(128, 13, 200), std::vector<uint8_t>(128, 0xFF),
        std::vector<uint8_t>(128, 0), pattern(128, 1, 0)};
    // Control records and pages are both 128 bytes long, so each image goes through both decoders.
    // The second byte printed on failure tells the images apart: 10, 213, 255, 0 or 1.
    for (const auto& img : book_images) {
        EXPECT_EQ(vec(encode(decode_control(fixed<128>(img)))),
                  with_blank_texts(img, kControlTexts))
            << "control " << int(img[1]);
        EXPECT_EQ(vec(encode(decode_waypoint(fixed<128>(img)))),
                  with_blank_texts(img, kWaypointTexts))
            << "page " << int(img[1]);
    }
    for (const auto& img : {pattern(256, 7, 3), pattern(256, 11, 250),
                            std::vector<uint8_t>(256, 0xFF), std::vector<uint8_t>(256, 0)})
        EXPECT_EQ(vec(encode(decode_note(fixed<256>(img)))), with_blank_texts(img, kNoteTexts))
            << "note " << int(img[1]);
}

TEST(RecordBytes, AZeroFilledPageAndNoteReadAsBlankTexts) {
    const std::vector<uint8_t> zeros(256, 0);
    WaypointRecord w = decode_waypoint(fixed<128>(zeros));
    EXPECT_EQ(text_of(w.name), std::string(20, ' '));
    EXPECT_EQ(trimmed(w.name), "") << "an empty name, not twenty characters of NUL";
    EXPECT_EQ(text_of(w.comments), std::string(30, ' '));
    EXPECT_EQ(text_of(w.triplet_code), std::string(6, ' '));
    EXPECT_EQ(std::string({w.flag1, w.flag2, w.flag3, w.flag4, w.flag5}), "     ");
    EXPECT_EQ(w.latitude_dms, 0.0);
    EXPECT_EQ(w.reserved_115[0], 0) << "reserved bytes are kept as they are";
    NoteRecord n = decode_note(fixed<256>(zeros));
    EXPECT_EQ(trimmed(n.text), "");
    // A NUL in the middle of a name is a blank there too.
    std::vector<uint8_t> b(128, ' ');
    // The explicit length of 5 matters: without it the string would end at the NUL and only AB
    // would be written.
    put(b, 32, std::string("AB\0CD", 5));
    EXPECT_EQ(trimmed(decode_waypoint(fixed<128>(b)).name), "AB CD");
}

TEST(RecordBytes, ControlRecordFieldsAtTheirOffsets) {
    std::vector<uint8_t> b(128, 0);
    put(b, 0, "QZ50CTRL");
    put(b, 8, "9960");
    put(b, 12, "XY");
    put16(b, 14, 301);
    // A negative value checks the sign: F9 FF has to read back as -7 and not as 65529.
    put16(b, 16, -7);
    put16(b, 18, 12);
    put64(b, 20, -4.5);
    put(b, 28, "12-22-26");
    // Each reserved byte gets its own nonzero value, from 0xA4 at offset 36 up to 0xFF at 127,
    // which is the last element, reserved_36[91].
    for (std::size_t i = 36; i < 128; ++i) b[i] = static_cast<uint8_t>(0x80 + i);
    BookControlRecord r = decode_control(fixed<128>(b));
    EXPECT_EQ(text_of(r.marker), kBookMarker);
    EXPECT_EQ(text_of(r.chain_code), "9960");
    EXPECT_EQ(r.secondary_1, 'X');
    EXPECT_EQ(r.secondary_2, 'Y');
    EXPECT_EQ(r.record_count, 301);
    EXPECT_EQ(r.reserved_16, -7);
    EXPECT_EQ(r.note_count, 12);
    EXPECT_EQ(r.magnetic_correction, -4.5);
    EXPECT_EQ(text_of(r.created), "12-22-26");
    EXPECT_EQ(r.reserved_36[0], 0x80 + 36);
    EXPECT_EQ(r.reserved_36[91], static_cast<uint8_t>(0x80 + 127));
    EXPECT_EQ(vec(encode(r)), b);
}

TEST(RecordBytes, WaypointFieldsAtTheirOffsets) {
    // The fields are packed with no alignment gaps: the flags end at 63, where the first 16-bit
    // number starts, and the comments end at 99, where a double starts.
    std::vector<uint8_t> b(128, 0);
    put64(b, 0, 14183.1);
    put64(b, 8, 46488.3);
    put64(b, 16, 30.5923);
    put64(b, 24, 88.1507);
    // Padded to the full 20 characters. Zeros left in the field would decode as blanks, and the
    // comparison of the whole image at the end would fail.
    put(b, 32, "SEA BUOY            ");
    put(b, 52, "7980WY");
    put(b, 58, "ABCDE");
    put16(b, 63, 99);
    put16(b, 65, 3);
    put16(b, 67, 9);
    put(b, 69, "NORTH SIDE OF THE LEDGE       ");
    put64(b, 99, 3059.38);
    put64(b, 107, 8815.12);
    put(b, 115, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d");
    WaypointRecord r = decode_waypoint(fixed<128>(b));
    EXPECT_EQ(r.td1, 14183.1);
    EXPECT_EQ(r.td2, 46488.3);
    EXPECT_EQ(r.latitude_dms, 30.5923);
    EXPECT_EQ(r.longitude_dms, 88.1507);
    EXPECT_EQ(trimmed(r.name), "SEA BUOY");
    EXPECT_EQ(text_of(r.triplet_code), "7980WY");
    EXPECT_EQ(std::string({r.flag1, r.flag2, r.flag3, r.flag4, r.flag5}), "ABCDE");
    EXPECT_EQ(r.loran_memory, 99);
    EXPECT_EQ(r.note_record, 3);
    EXPECT_EQ(r.structure_type, 9);
    EXPECT_EQ(trimmed(r.comments), "NORTH SIDE OF THE LEDGE");
    // The degrees and minutes form is read from its own bytes and not worked out from
    // latitude_dms: 30.5923 would give 3059.3833, yet the stored 3059.38 comes back.
    EXPECT_EQ(r.latitude_ddmm, 3059.38);
    EXPECT_EQ(r.longitude_ddmm, 8815.12);
    EXPECT_EQ(r.reserved_115[0], 1);
    EXPECT_EQ(r.reserved_115[12], 13);
    EXPECT_EQ(vec(encode(r)), b);
}

TEST(RecordBytes, NoteFieldsAtTheirOffsets) {
    std::vector<uint8_t> b(256, ' ');
    // The two bytes differ, so a swapped order would read as 0x3412.
    put16(b, 0, 0x1234);
    put(b, 2, "GOOD SNAPPER ON THE EAST EDGE");
    // The last byte of the record is text[253], as the text starts at offset 2.
    b[255] = 'Z';
    NoteRecord n = decode_note(fixed<256>(b));
    EXPECT_EQ(n.owner_record, 0x1234);
    EXPECT_EQ(std::string(n.text.data(), 29), "GOOD SNAPPER ON THE EAST EDGE");
    EXPECT_EQ(n.text[253], 'Z');
}

TEST(RecordBytes, BlankRecordsHaveZeroNumbersAndBlankTexts) {
    std::vector<uint8_t> page(128, 0);
    // What stays zero is numeric: the four doubles before 32, the three 16-bit numbers from 63 and
    // the two doubles from 99.
    for (std::size_t i = 32; i < 63; ++i) page[i] = ' ';    // name, triplet, flags
    for (std::size_t i = 69; i < 99; ++i) page[i] = ' ';    // comments
    // A blank page has blanks in its reserved bytes, whereas a decoded zero-filled page keeps
    // zeros there.
    for (std::size_t i = 115; i < 128; ++i) page[i] = ' ';  // reserved
    EXPECT_EQ(vec(encode(blank_waypoint())), page);
    std::vector<uint8_t> note(256, ' ');
    note[0] = note[1] = 0;
    EXPECT_EQ(vec(encode(blank_note())), note);
}

TEST(RecordBytes, StructureNames) {
    // The index is the type number, so the order matters as much as the wording. Type 0 has an
    // empty name.
    const char* expected[] = {
        "",           "DEPRESSION", "DROPOFF/LEDGE",       "MOUND/ROCKS",    "UNDERCUT",
        "PASS/INLET", "LANDMARK",   "MANMADE OBSTRUCTION", "NAVIGATION AID", "WRECK"};
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_STREQ(kStructureNames[i], expected[i]) << "type " << i;
}

// What makes a page's position and its TDs usable, the one rule the
// crossing reference, the sheets, export and import go by: a latitude of
// exactly 0 is "no position", a NaN or a number off the earth is damage;
// TDs of 0 and 0 are "no TDs", a NaN is damage.
TEST(PageContents, PositionAndTdsUsableOnlyWhenSetAndOnTheEarth) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    // The two answers are independent: a page may have usable TDs and no position, or the reverse.
    // The rows also fix the edges: 90 and 180 themselves are accepted, -0.0 counts as 0, a
    // longitude of 0 is valid, and one nonzero TD is enough when the other is 0.
    struct Case {
        double latitude, longitude, td1, td2;
        bool position, tds;
    } cases[] = {
        {29.2959, 85.0, 14183.1, 47000.5, true, true},
        {0.0, 85.0, 0.0, 47000.5, false, true},
        {-0.0, 85.0, 14183.1, 0.0, false, true},
        {0.0, 0.0, 0.0, 0.0, false, false},
        {-33.5, -151.2, 0.0, -0.0, true, false},
        {90.0, 180.0, nan, 47000.5, true, false},
        {-90.0, -180.0, 14183.1, inf, true, false},
        {90.0001, 85.0, 1, 2, false, true},
        {29.0, 180.0001, 1, 2, false, true},
        {nan, 85.0, 1, 2, false, true},
        {29.0, nan, 1, 2, false, true},
        {inf, 85.0, 1, 2, false, true},
        {29.0, -inf, 1, 2, false, true},
        {0.0001, 0.0, 0.0001, 0.0, true, true},
    };
    for (const Case& c : cases) {
        // Starting from a blank page leaves these four numbers as the only difference between
        // cases.
        WaypointRecord w = blank_waypoint();
        w.latitude_dms = c.latitude;
        w.longitude_dms = c.longitude;
        w.td1 = c.td1;
        w.td2 = c.td2;
        EXPECT_EQ(page_has_position(w), c.position) << c.latitude << " " << c.longitude;
        EXPECT_EQ(page_has_tds(w), c.tds) << c.td1 << " " << c.td2;
    }
}

}  // namespace
}  // namespace wq
