/*
 * Brings a command to the point where it can work on the current book, or tells the user why it
 * cannot. The suffix in sh.settings names the book and notes files, and sh.book_file carries the
 * state of the open book. open_current_book leaves the book open and returns true, or explains
 * itself through notice_box, closes all files and returns false, so the caller only has to stop.
 * The other functions check a new suffix, report failed writes, format coordinates and let the
 * user choose between two crossings.
 */
#include "dialogs/book_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "book/book.h"
#include "ui/toolkit.h"

namespace wq {

char flag_of(const std::string& text) {
    return text.empty() ? ' ' : upper_ascii(text[0]);
}

std::string suffix_refusal(std::string_view suffix, const std::vector<std::string>& existing) {
    std::string why = suffix_characters_refusal(suffix);
    if (!why.empty()) return why;
    // Both sides of the duplicate test are trimmed at the end, so a padded suffix matches its
    // unpadded twin. Case is compared exactly, which is why the input must already be in upper
    // case.
    std::string s = rtrim(suffix);
    static constexpr std::array<std::string_view, 5> kReserved = {"MAS", "SUB", "DUP", "NEW",
                                                                  "ASC"};
    for (std::string_view r : kReserved)
        if (s == r) return "reserved";
    for (const std::string& e : existing)
        if (rtrim(e) == s) return "duplicate";
    return "";
}

std::string current_book_name(const Shared& sh) {
    return book_file_name(text_of(sh.settings.book_suffix));
}

std::string current_notes_name(const Shared& sh) {
    return notes_file_name(text_of(sh.settings.book_suffix));
}

void notice_box(Shared& sh, const std::string& text) {
    int lines = 1;
    std::size_t longest = 0, run = 0;
    for (char ch : text) {
        if (ch == '|') {
            ++lines;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    // Two lines, the longer of 50 characters, give width 54 and 4 rows: the box covers rows 10 to
    // 13 and columns 14 to 67. At the upper limit of 76 there is room for 72 characters of text.
    int width = std::clamp(static_cast<int>(longest) + 4, 40, 76);
    int rows = lines + 2;  // the text, the separator, the button row
    int row1 = std::max(3, 12 - rows / 2);
    int row2 = std::min(24, row1 + rows - 1);
    int col1 = (80 - width) / 2 + 1;
    alert_box(sh.ui(), 4, text, row1, col1, row2, col1 + width - 1, "OK", "", "");
}

bool open_current_book(Shared& sh, BookAccess access, bool needs_writable_file) {
    const std::string name = current_book_name(sh);
    // Existence is tested before the open, so that a missing book gets advice on choosing another
    // instead of a general open error.
    if (!file_exists(book_file_name(sh.settings))) {
        notice_box(sh, "The data book " + name + " is not on the data drive.|" +
                           "Choose a book with Config, Data File.");
        sh.close_all_files();
        return false;
    }
    std::string error;
    if (!open_book(sh, access, error)) {
        if (sh.book_file.failure == BookOpenFailure::in_use) {
            const std::string& who = sh.book_file.holder;
            notice_box(sh, name + " is in use by another Wavequillbook" +
                               (who.empty() ? std::string() : "|(" + who + ")") +
                               ";|try again when it is done. Nothing was done.");
        } else {
            // The cut at 72 characters keeps the reason within the widest box notice_box makes.
            notice_box(sh,
                       "The data book " + name + " could not be opened:|" + error.substr(0, 72));
        }
        sh.close_all_files();
        return false;
    }
    if (sh.book_file.count_damaged) {
        const int pages = sh.book_file.pages_in_file;
        const std::string held =
            "the file holds " + std::to_string(pages) + (pages == 1 ? " page." : " pages.");
        // A damaged count stops a writer here, while a reader is only warned and goes on to the
        // checks below.
        if (access == BookAccess::write) {
            notice_box(sh, "The record count of " + name + " is damaged:|" + held +
                               "|The book can be read but not changed; nothing was done.");
            sh.close_all_files();
            return false;
        }
        notice_box(sh, "The record count of " + name + " is damaged:|" + held +
                           "|The book is open for reading only and shows no pages.");
    }
    if (needs_writable_file && sh.book_file.read_only()) {
        notice_box(sh, "The data book " + name + " is read-only.|" +
                           "It cannot be changed; nothing was done.");
        sh.close_all_files();
        return false;
    }
    return true;
}

void write_failure_box(Shared& sh, const std::string& file, const std::string& error,
                       const std::string& outcome) {
    std::string why = error.empty() ? std::string("the write failed") : error.substr(0, 72);
    notice_box(sh, file + " could not be written:|" + why + "|" + outcome);
}

std::string dms_text(double dms, bool latitude) {
    // Rounding comes before the digits are split: 77.3005 may be held as slightly less, and
    // cutting it would lose a second. 773005 then splits into 77, 30 and 05. The sign is taken
    // from dms itself, since n has lost it.
    long long n = std::llround(std::fabs(dms) * 10000.0);
    long long degrees = n / 10000, minutes = n / 100 % 100, seconds = n % 100;
    char hemisphere = latitude ? (dms < 0 ? 'S' : 'N') : (dms < 0 ? 'E' : 'W');
    char out[32];
    std::snprintf(out, sizeof out,
                  latitude ? "%02lld\xf8%02lld'%02lld\"%c" : "%03lld\xf8%02lld'%02lld\"%c", degrees,
                  minutes, seconds, hemisphere);
    return out;
}

std::optional<Crossing> crossing_question(Shared& sh, const std::array<Crossing, 2>& crossings) {
    auto line = [](std::string_view label, const Crossing& c) {
        return std::string(label) + dms_text(c.latitude_dms, true) + "  " +
               dms_text(c.longitude_dms, false);
    };
    std::string text = "These time differences fit two positions.|";
    text += "Which one is the waypoint?||";
    text += line("First:   ", crossings[0]) + "|";
    text += line("Second:  ", crossings[1]);
    // Rows 9 to 15 hold the five text lines, counting the empty one, plus the separator and the
    // button row; another text line needs a taller box.
    int answer = alert_box(sh.ui(), 4, text, 9, 15, 15, 65, "First", "Second", "Cancel");
    if (answer == 1) return crossings[0];
    if (answer == 2) return crossings[1];
    return std::nullopt;
}

}  // namespace wq
