// The conversion of old-layout books into QZ50BOOK.NEW.
#include "files/old_book.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include "book/book_file.h"
#include "dialogs/chain_dialog.h"
#include "dialogs/dialog_window.h"
#include "dialogs/explanations.h"
#include "dialogs/prompts.h"
#include "dialogs/status_row.h"
#include "engine/engine.h"
#include "engine/format.h"
#include "platform/platform.h"
#include "ui/toolkit.h"
#include "util/ascii.h"
#include "util/bytes.h"

namespace wq {

namespace fs = std::filesystem;

namespace {

// Offsets of the old record.
constexpr std::size_t kOldTd2 = 0;  // the first double is the new record's TD2
constexpr std::size_t kOldTd1 = 8;
constexpr std::size_t kOldLatitude = 16;
constexpr std::size_t kOldLongitude = 24;
constexpr std::size_t kOldName = 32;
constexpr std::size_t kOldFlags = 52;
constexpr std::size_t kOldStructure = 57;
constexpr std::size_t kOldComments = 59;
constexpr std::size_t kOldMemory = 89;

// The alerts of the command share one place: interior rows 10 to 14,
// columns 15 to 65.
int convert_alert(Shared& sh, const std::string& text, std::string_view b1, std::string_view b2) {
    return alert_box(sh.ui(), 4, text, 10, 15, 14, 65, b1, b2, "");
}

std::string errno_text(int e) {
    return std::strerror(e);
}

}  // namespace

std::uint64_t old_record_count(std::uint64_t size) {
    const std::uint64_t whole = size / kOldRecordSize;
    const std::uint64_t rest = size % kOldRecordSize;
    if (rest * 2 > kOldRecordSize) return whole + 1;
    if (rest * 2 == kOldRecordSize) return whole % 2 == 0 ? whole : whole + 1;
    return whole;
}

std::array<uint8_t, kOldRecordSize> old_record(std::span<const uint8_t> file, std::uint64_t m) {
    std::array<uint8_t, kOldRecordSize> r{};
    // A blank old record: numbers 0, the texts and the unused bytes blank.
    for (std::size_t i = kOldName; i < kOldStructure; ++i) r[i] = ' ';
    for (std::size_t i = kOldComments; i < kOldMemory; ++i) r[i] = ' ';
    for (std::size_t i = kOldMemory + 2; i < kOldRecordSize; ++i) r[i] = ' ';
    const std::uint64_t start = (m - 1) * kOldRecordSize;
    for (std::size_t i = 0; i < kOldRecordSize && start + i < file.size(); ++i)
        r[i] = file[static_cast<std::size_t>(start + i)];
    return r;
}

WaypointRecord convert_old_record(std::span<const uint8_t, kOldRecordSize> old,
                                  const FixedText<6>& triplet_code) {
    WaypointRecord w = blank_waypoint();
    w.td2 = bytes::get_f64(old, kOldTd2);
    w.td1 = bytes::get_f64(old, kOldTd1);
    w.latitude_dms = bytes::get_f64(old, kOldLatitude);
    w.longitude_dms = bytes::get_f64(old, kOldLongitude);
    bytes::get_text(old, kOldName, w.name);
    w.triplet_code = triplet_code;
    w.flag1 = static_cast<char>(old[kOldFlags]);
    w.flag2 = static_cast<char>(old[kOldFlags + 1]);
    w.flag3 = static_cast<char>(old[kOldFlags + 2]);
    w.flag4 = static_cast<char>(old[kOldFlags + 3]);
    w.flag5 = static_cast<char>(old[kOldFlags + 4]);
    w.structure_type = bytes::get_i16(old, kOldStructure);
    bytes::get_text(old, kOldComments, w.comments);
    w.loran_memory = bytes::get_i16(old, kOldMemory);
    w.note_record = 0;
    waypoint_dms_to_minutes(w);
    w.reserved_115.fill(' ');
    return w;
}

BookControlRecord converted_control_record(const SettingsRecord& s, int record_count) {
    BookControlRecord c = new_control_record(s);
    c.record_count = static_cast<int16_t>(record_count);
    return c;
}

std::vector<uint8_t> converted_book_bytes(std::span<const uint8_t> old, const SettingsRecord& s) {
    const std::uint64_t n = old_record_count(old.size());
    FixedText<6> triplet{};
    for (std::size_t i = 0; i < 4; ++i) triplet[i] = s.chain_gri[i];
    triplet[4] = s.secondary1;
    triplet[5] = s.secondary2;

    std::vector<uint8_t> book;
    book.reserve(static_cast<std::size_t>(n + 1) * kBookRecordSize);
    const auto control = encode(converted_control_record(s, static_cast<int>(n + 1)));
    book.insert(book.end(), control.begin(), control.end());
    for (std::uint64_t m = 1; m <= n; ++m) {
        const auto old_bytes = old_record(old, m);
        const auto page = encode(convert_old_record(old_bytes, triplet));
        book.insert(book.end(), page.begin(), page.end());
    }
    return book;
}

std::optional<fs::path> find_old_book(std::string_view name) {
    if (name.find_first_of("*?") != std::string_view::npos) return std::nullopt;
    fs::path at;
    std::string_view rest = name;
    if (rest.size() >= 2 && rest[1] == ':') {
        std::optional<fs::path> dir = drive_directory(rest[0]);
        if (!dir) return std::nullopt;
        at = *dir;
        rest.remove_prefix(2);
    } else if (!rest.empty() && rest[0] == '/') {
        at = "/";
    } else {
        std::optional<fs::path> dir = drive_directory('C');
        if (!dir) return std::nullopt;
        at = *dir;
    }
    while (!rest.empty()) {
        const std::size_t cut = rest.find_first_of("\\/");
        const std::string_view part = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = at.parent_path();
            continue;
        }
        std::optional<fs::path> found = find_ignoring_case(at, part, EntryKinds::any);
        if (!found) return std::nullopt;
        at = *found;
    }
    // Hidden, system and read-only files count; a directory, a device or a
    // pipe is no book.
    std::error_code ec;
    if (!fs::is_regular_file(at, ec)) return std::nullopt;
    return at;
}

namespace {

// The new book can only be written on a drive that stands for a directory.
void unmapped_drive_alert(Shared& sh, const std::string& drive) {
    const char letter = drive.size() >= 2 && drive[1] == ':' ? upper_ascii(drive[0]) : 'C';
    convert_alert(sh,
                  "The data drive " + std::string(1, letter) + ": is not mapped.|Map it with " +
                      "WAVEQUILLBOOK_DRIVE_" + letter + "=/path|Nothing was converted.",
                  "OK", "");
}

// Asks for the old book until a name finds one file; false for EXIT. A
// name with wildcards matches files but names no one file: it is refused
// as a name that names none.
bool ask_old_book(Shared& sh, std::string& name, fs::path& old_path) {
    for (;;) {
        file_name_prompt(sh, name);
        if (std::optional<fs::path> found = find_old_book(name)) {
            old_path = *found;
            return true;
        }
        if (convert_alert(sh, name + "| Is not on drive and directory specified.", "Retry",
                          "EXIT") == 2)
            return false;
    }
}

// The old book read whole into `old`, `n` its records; false (after the
// alert) for a file that cannot be read, is in the new format already or
// holds more pages than a book can.
bool read_old_book(Shared& sh, const std::string& name, const fs::path& old_path,
                   std::vector<uint8_t>& old, std::uint64_t& n) {
    std::ifstream in(old_path, std::ios::binary);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(old_path, ec);
    if (!in || ec) {
        convert_alert(sh, name + "| could not be read:|" + errno_text(ec ? ec.value() : errno),
                      "OK", "");
        return false;
    }
    std::array<char, kOldRecordSize> first{};
    in.read(first.data(), first.size());
    if (std::string_view(first.data(), 8) == kBookMarker) {
        convert_alert(sh, name + " | is already in new format.", "OK", "");
        return false;
    }
    n = old_record_count(size);
    if (n > kMaxOldRecords) {
        // The record count of a book is 16 bits: more pages than it can
        // count would wrap it round and lose them all.
        convert_alert(sh,
                      name + "| holds " + std::to_string(n) + " records, more than the " +
                          std::to_string(kMaxOldRecords) + "|pages a book can hold. Nothing was " +
                          "converted.",
                      "OK", "");
        return false;
    }
    old.resize(static_cast<std::size_t>(size));
    in.clear();
    in.seekg(0);
    in.read(reinterpret_cast<char*>(old.data()), static_cast<std::streamsize>(old.size()));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        convert_alert(sh, name + "| could not be read whole.|Nothing was converted.", "OK", "");
        return false;
    }
    return true;
}

// The new book's bytes on the triplet the user chooses; the current book's
// triplet is put back after. False (after the alert) for a choice that is
// no triplet.
bool convert_on_chosen_triplet(Shared& sh, const std::vector<uint8_t>& old,
                               std::vector<uint8_t>& book) {
    SettingsRecord& st = sh.settings;
    const FixedText<4> gri = st.chain_gri;
    const char secondary1 = st.secondary1;
    const char secondary2 = st.secondary2;
    const int16_t chain_index = st.chain_index;
    const FixedText<20> chain_name = st.chain_name;
    chain_selection(sh);
    const bool known = loran_triplet_known(trimmed(st.chain_gri) + st.secondary1 + st.secondary2);
    const std::string chosen = trimmed(st.chain_gri) + st.secondary1 + st.secondary2;
    if (known) book = converted_book_bytes(old, st);
    // All of the current book's chain comes back, its place in the chain
    // list and its name included: the TD limits of the calculator and of
    // Add are looked up by that place, and the next Config command saves it.
    st.chain_gri = gri;
    st.secondary1 = secondary1;
    st.secondary2 = secondary2;
    st.chain_index = chain_index;
    st.chain_name = chain_name;
    status_show_triplet(sh);  // the chain dialog showed the new chain's number there
    if (!known) {
        // Escape in the pair dialog keeps the letters of the current book,
        // which the chosen chain may not have: such a book could never be
        // opened.
        convert_alert(sh,
                      "The chain and secondaries " + chosen + "|are not a LORAN triplet.|" +
                          "Nothing was converted.",
                      "OK", "");
        return false;
    }
    return true;
}

// Writes the new book whole in place of any file of its name; false (after
// the alert) when it could not.
bool write_converted_book(Shared& sh, const fs::path& target, const std::vector<uint8_t>& book) {
    Ui& ui = sh.ui();
    open_dialog_window(sh, 1, 12, 15, 14, 65, false, "");
    window_locate(ui, 1, 2);
    window_print(ui, 4, " ");
    window_print(ui, 4, "File conversion in process... Please wait.");
    ui_present(ui);
    std::string error;
    const BookReplace written = replace_book_file(target, book, true, error);
    window_close(ui, 1);
    if (written == BookReplace::in_use) {
        alert_box(ui, 4,
                  std::string(kConvertedBookName) + " is in use by another Wavequillbook" +
                      (error.empty() ? std::string() : "|(" + error.substr(0, 45) + ")") +
                      ";|try again when it is done.|Nothing was converted.",
                  10, 15, 15, 65, "OK", "", "");
        return false;
    }
    if (written != BookReplace::done) {
        convert_alert(sh,
                      std::string(kConvertedBookName) + " could not be written:|" +
                          error.substr(0, 50) + "|Nothing was converted.",
                      "OK", "");
        return false;
    }
    return true;
}

}  // namespace

void convert_old_book(Shared& sh) {
    if (!explain_command(sh, Explanation::old_book)) return;

    // The new book can only be written on a drive that stands for a
    // directory: said before anything is asked, not after every step.
    const std::string drive = trimmed(sh.settings.data_drive);
    if (!resolve_file(drive + std::string(kConvertedBookName))) {
        unmapped_drive_alert(sh, drive);
        return;
    }
    std::string name;
    fs::path old_path;
    if (!ask_old_book(sh, name, old_path)) return;
    magnetic_correction_prompt(sh);
    std::vector<uint8_t> old;
    std::uint64_t n = 0;
    if (!read_old_book(sh, name, old_path, old, n)) return;

    // The new book on the data drive (its name again: a file of that name
    // may have come or gone meanwhile).
    const std::optional<fs::path> target = resolve_file(drive + std::string(kConvertedBookName));
    if (!target) {
        unmapped_drive_alert(sh, drive);
        return;
    }
    if (file_exists(drive + std::string(kConvertedBookName))) {
        // Overwriting replaces the old file only once the new one is whole.
        if (convert_alert(sh, " | QZ50BOOK.NEW exists! Is it OK to overwrite?", "Overwrite",
                          "EXIT") != 1)
            return;
    }

    std::vector<uint8_t> book;
    if (!convert_on_chosen_triplet(sh, old, book)) return;
    if (!write_converted_book(sh, *target, book)) return;

    // The buffers hold the new book's control record and last page.
    sh.control =
        decode_control(std::span<const uint8_t, kBookRecordSize>(book.data(), kBookRecordSize));
    if (n > 0)
        sh.waypoint = decode_waypoint(std::span<const uint8_t, kBookRecordSize>(
            book.data() + n * kBookRecordSize, kBookRecordSize));
    alert_box(sh.ui(), 4, "File conversion complete.", 10, 25, 12, 55, "OK", "", "");
}

}  // namespace wq
