// Opening a book, moving its records to and from the shared buffers, and the
// crossing reference the engine takes from a book's pages.
//
// Damaged files are read, never trusted to be whole: a record that lies past
// the end of its file, wholly or in part, reads as a blank record with what
// bytes the file does hold laid over it, so a truncated book shows its last
// pages blank instead of stopping the program.
#include "book/book.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "util/number.h"

namespace wq {

namespace {

// The bytes of `record` that the file holds, laid over the bytes of `blank`.
// True when the whole record lay in the file.
template <std::size_t N>
bool read_over(RecordFile& file, int record, std::array<uint8_t, N>& bytes) {
    if (!file.is_open() || record < 1) return false;
    std::array<uint8_t, N> got{};
    bool whole = file.read(record, got);
    if (whole) {
        bytes = got;
        return true;
    }
    const std::uint64_t start = static_cast<std::uint64_t>(record - 1) * N;
    const std::uint64_t size = file.file_size();
    const std::size_t held =
        size > start ? static_cast<std::size_t>(std::min<std::uint64_t>(size - start, N)) : 0;
    std::copy_n(got.begin(), held, bytes.begin());
    return false;
}

WaypointRecord load_page(RecordFile& file, int record, bool& whole) {
    std::array<uint8_t, kBookRecordSize> bytes = encode(blank_waypoint());
    whole = record >= 2 && read_over(file, record, bytes);
    return decode_waypoint(bytes);
}

bool has_position(const WaypointRecord& w) {
    return w.latitude_dms != 0.0 && std::isfinite(w.latitude_dms) &&
           std::isfinite(w.longitude_dms) && std::fabs(w.latitude_dms) <= 90.0 &&
           std::fabs(w.longitude_dms) <= 180.0;
}

// The lower median: always one of the values themselves, so a DMS number
// stays a valid DMS number (the mean of two need not be one).
double lower_median(std::vector<double>& v) {
    auto mid = v.begin() + static_cast<std::ptrdiff_t>((v.size() - 1) / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

}  // namespace

bool open_book(Shared& sh, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        sh.book_file.close();
        return false;
    };
    sh.book_file.close();
    const std::string name = book_file_name(sh.settings);
    // A book that has gone (deleted from the shell, a drive mapping changed)
    // is not made again empty: the record file would create it.
    if (!resolve_file(name)) return fail("The book file " + name + " cannot be reached.");
    if (!file_exists(name)) return fail("The book file " + name + " cannot be found.");
    if (!sh.book_file.open(name, kBookRecordSize))
        return fail("The book file " + name + " cannot be opened: " + sh.book_file.last_error());
    // Without a whole control record there is no triplet to set the engine
    // up with; that is a damaged file, not a book the engine cannot serve.
    if (sh.book_file.file_size() < kBookRecordSize)
        return fail("The book file " + name + " is damaged: it holds no control record.");

    std::array<uint8_t, kBookRecordSize> bytes{};
    sh.book_file.read(1, bytes);
    sh.control = decode_control(bytes);
    if (sh.control.record_count < 1) sh.control.record_count = 1;

    set_text(sh.settings.chain_gri, text_of(sh.control.chain_code));
    sh.settings.secondary1 = sh.control.secondary_1;
    sh.settings.secondary2 = sh.control.secondary_2;
    // round_to_int16 rounds halves to even and keeps a damaged correction
    // (huge, NaN) inside the 16-bit field.
    sh.settings.magnetic_correction = round_to_int16(sh.control.magnetic_correction * 100.0);

    int16_t mode = CALC_SET_TRIPLET;
    double a = sh.control.magnetic_correction, b = 0, c = 0, d = 0;
    loran_calc(mode, a, b, c, d, triplet_code(sh.settings));
    update_crossing_reference(sh);
    return true;
}

bool read_waypoint(Shared& sh, int record) {
    bool whole = false;
    sh.waypoint = load_page(sh.book_file, record, whole);
    return whole;
}

bool write_waypoint(Shared& sh, int record) {
    // Record 1 is the control record; the 16-bit count bounds the rest.
    if (record < 2 || record > kMaxBookRecords) return false;
    return sh.book_file.write(record, encode(sh.waypoint));
}

bool write_control_record(Shared& sh) {
    return sh.book_file.write(1, encode(sh.control));
}

bool open_notes(Shared& sh, std::string* error) {
    sh.notes_file.close();
    const std::string name = notes_file_name(sh.settings);
    if (!sh.notes_file.open(name, kNoteRecordSize)) {
        if (error)
            *error = "The notes file " + name + " cannot be opened: " + sh.notes_file.last_error();
        return false;
    }
    return true;
}

bool read_note(Shared& sh, int record) {
    std::array<uint8_t, kNoteRecordSize> bytes = encode(blank_note());
    bool whole = read_over(sh.notes_file, record, bytes);
    sh.note = decode_note(bytes);
    return whole;
}

bool write_note(Shared& sh, int record) {
    // A page links its note through a 16-bit field.
    if (record < 1 || record > 32767) return false;
    return sh.notes_file.write(record, encode(sh.note));
}

int page_count(const Shared& sh) {
    return std::max(0, sh.control.record_count - 1);
}

bool book_median_position(Shared& sh, double& latitude_dms, double& longitude_dms) {
    std::vector<double> latitudes, longitudes;
    // Pages past the end of the file read blank and have no position.
    const int last = std::min<int>(sh.control.record_count, sh.book_file.records_in_file() + 1);
    for (int r = 2; r <= last; ++r) {
        bool whole = false;
        WaypointRecord w = load_page(sh.book_file, r, whole);
        if (!has_position(w)) continue;
        latitudes.push_back(w.latitude_dms);
        longitudes.push_back(w.longitude_dms);
    }
    if (latitudes.empty()) return false;
    latitude_dms = lower_median(latitudes);
    longitude_dms = lower_median(longitudes);
    return true;
}

void update_crossing_reference(Shared& sh) {
    double latitude = 0, longitude = 0;
    if (book_median_position(sh, latitude, longitude))
        loran_set_reference(latitude, longitude);
    else
        loran_clear_reference();
}

}  // namespace wq
