// The register's exchange sort against the loop it stands for, and the
// printed register byte for byte.
#include "reports/register.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/format.h"
#include "reports/printout.h"
#include "tests/support/golden.h"
#include "tests/support/sheet_lines.h"
#include "util/fixed_text.h"

namespace wq {
namespace {

// The register's loop as it stands: t from 1 to N + 1, u from N down to
// t + 1, exchange when key(u) <= key(t). Indexes here are 0-based.
template <class K, class LessEq>
void loop_sort(std::vector<K>& keys, std::vector<int16_t>& records, LessEq le) {
    // A signed count matters here: with an empty book n - 1 is -1, so the inner loop ends at once,
    // where an unsigned count would wrap round to a huge index.
    const int n = static_cast<int>(keys.size());
    // The last two rounds, t = n - 1 and t = n, find no u to compare, so running t up to n never
    // reads past the end.
    for (int t = 0; t <= n; ++t)
        for (int u = n - 1; u >= t + 1; --u)
            if (le(keys[static_cast<std::size_t>(u)], keys[static_cast<std::size_t>(t)])) {
                // Equal keys are exchanged too, so the sort is not stable and the order of ties
                // depends on exactly this sequence of comparisons. Three equal keys 1, 2, 3 become
                // 3, 2, 1, then 2, 3, 1 in the first round, and 2, 1, 3 in the second.
                std::swap(keys[static_cast<std::size_t>(u)], keys[static_cast<std::size_t>(t)]);
                // The record number must move with its key, since it is the only link from a
                // sorted key back to its waypoint.
                std::swap(records[static_cast<std::size_t>(u)],
                          records[static_cast<std::size_t>(t)]);
            }
}

// Sets just the three fields that the sort orders read; everything else stays as blank_waypoint
// leaves it.
WaypointRecord page(std::string_view name, double td1 = 0, int16_t memory = 0) {
    WaypointRecord w = blank_waypoint();
    set_text(w.name, name);
    w.td1 = td1;
    w.loran_memory = memory;
    return w;
}

// Builds the arrays in book order. Record numbers start at 2 because page 1 is stored in record 2,
// so index 0 gives record 2.
RegisterArrays arrays_of(const std::vector<WaypointRecord>& pages) {
    RegisterArrays a;
    for (std::size_t i = 0; i < pages.size(); ++i)
        register_add_entry(a, static_cast<int16_t>(i + 2), pages[i]);
    return a;
}

// Undoes the offset of arrays_of, record r being page r - 1, so that expected orders can be
// written as page numbers.
std::vector<int> page_order(const RegisterArrays& a) {
    std::vector<int> pages;
    for (int16_t r : a.record) pages.push_back(r - 1);
    return pages;
}

// Books whose keys repeat a lot: names from a few prefixes, TD1 from a few
// values, memory positions mostly 0.
std::vector<WaypointRecord> random_book(std::mt19937& rng, int n, int distinct) {
    // A smaller distinct means fewer values of k and so more ties. The TD1 and the nonzero memory
    // positions all derive from k.
    std::uniform_int_distribution<int> pick(0, distinct - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    // The prefixes differ in case, in leading blanks and in a byte above 127, so a key comparison
    // that folds case, trims or treats bytes as signed would give another order than the loop.
    const char* prefixes[] = {"WRECK", "wreck", "REEF ", "AB", "  X", "A\xc8", "Z"};
    std::vector<WaypointRecord> pages;
    for (int i = 0; i < n; ++i) {
        const int k = pick(rng);
        // The running number makes each name unique, yet names that start with a five-letter
        // prefix such as WRECK still agree in their first five characters.
        std::string name = std::string(prefixes[k % 7]) + std::to_string(i);
        // For k = 1 the 14000 is taken off again, leaving 0.25, while k = 2 gives 14000.5. One
        // small value thus sorts among the large ones.
        double td1 = 14000.0 + k * 0.25 - (k == 1 ? 14000.0 : 0.0);  // 0.25 and its like
        // About a fifth of the pages get a position centred on zero: with distinct = 7, k from 0
        // to 6 gives -3 to 3. With distinct = 5000 the range is -2500 to 2499, which still fits
        // int16_t.
        auto memory = static_cast<int16_t>(percent(rng) < 80 ? 0 : k - distinct / 2);
        // The lowest possible value catches a sort that negates or subtracts keys in 16 bits. It
        // needs distinct to be at least 3, or k never reaches 2.
        if (k == 2) memory = INT16_MIN;
        pages.push_back(page(name, td1, memory));
    }
    return pages;
}

TEST(RegisterSort, SameOrderAsTheLoopOnBooksWithManyEqualKeys) {
    // The fixed seed gives the same books on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 rng(20261223);
    for (int n : {0, 1, 2, 3, 63, 64, 65, 129, 300, 1000}) {
        // With one distinct value all TD1 and memory keys tie; with 5000, more than the largest
        // book has pages, ties are rare.
        for (int distinct : {1, 2, 3, 7, 40, 400, 5000}) {
            const std::vector<WaypointRecord> book = random_book(rng, n, distinct);
            for (RegisterOrder order :
                 {RegisterOrder::by_name, RegisterOrder::by_td1, RegisterOrder::by_memory}) {
                // Both sorts work in place, so each gets its own arrays built from the same book.
                RegisterArrays fast = arrays_of(book);
                RegisterArrays slow = arrays_of(book);
                register_sort(fast, order);
                switch (order) {
                    case RegisterOrder::by_name:
                        // memcmp compares the whole key as unsigned bytes, which puts codes above
                        // 127 after the letters.
                        loop_sort(slow.name_key, slow.record, [](const auto& a, const auto& b) {
                            return std::memcmp(a.data(), b.data(), a.size()) <= 0;
                        });
                        EXPECT_EQ(fast.name_key, slow.name_key);
                        break;
                    case RegisterOrder::by_td1:
                        loop_sort(slow.td1, slow.record, [](double a, double b) { return a <= b; });
                        EXPECT_EQ(fast.td1, slow.td1);
                        break;
                    // Only by_memory gets here, because the list of orders above leaves out
                    // by_page.
                    default:
                        loop_sort(slow.memory, slow.record,
                                  [](int16_t a, int16_t b) { return a <= b; });
                        EXPECT_EQ(fast.memory, slow.memory);
                        break;
                }
                // Equal key arrays alone would prove only that both are sorted. Comparing the
                // records also checks that ties end up in the loop's order.
                EXPECT_EQ(fast.record, slow.record) << "n " << n << " distinct " << distinct
                                                    << " order " << static_cast<int>(order);
            }
        }
    }
}

TEST(RegisterSort, KeyRulesAndTheLoopsOrderOfEqualKeys) {
    struct Case {
        const char* what;
        RegisterOrder order;
        std::vector<WaypointRecord> pages;
        std::vector<int> expected;  // pages in register order
    };
    // In the TD1 case the first round moves page 4 ahead of page 1, then page 3 ahead of page 4,
    // giving 3, 2, 4, 1. The second round exchanges the equal pages 2 and 4, which yields 3, 4, 2,
    // 1.
    const std::vector<Case> cases = {
        // Three equal keys: the loop leaves them as 2, 1, 3.
        {"names equal in five characters",
         RegisterOrder::by_name,
         {page("WRECK A"), page("WRECK B"), page("WRECK C")},
         {2, 1, 3}},
        {"capitals before small letters, a blank before letters, high codes last",
         RegisterOrder::by_name,
         {page("apple"), page("\x82TOILE"), page("Zebra"), page(" ZZZ"), page("APPLE")},
         {4, 5, 3, 1, 2}},
        {"TD1 numerically",
         RegisterOrder::by_td1,
         {page("A", 46000.5), page("B", 14183.1), page("C", 9000), page("D", 14183.1)},
         {3, 4, 2, 1}},
        {"memory positions as signed numbers",
         RegisterOrder::by_memory,
         {page("A", 0, 5), page("B", 0, -1), page("C", 0, INT16_MIN), page("D", 0, 0)},
         {3, 2, 4, 1}},
        {"book order is kept as it stands",
         RegisterOrder::by_page,
         {page("Z", 3, 9), page("A", 1, 1), page("M", 2, 5)},
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        RegisterArrays a = arrays_of(c.pages);
        register_sort(a, c.order);
        EXPECT_EQ(page_order(a), c.expected) << c.what;
    }
}

// A comparison with NaN is false, so the loop never exchanges a NaN and it keeps its place. Here
// pages 2 and 5 stay put while the others move round them, giving 6, 2, 3, 1, 5, 4.
TEST(RegisterSort, TdThatIsNotANumberSortsAsTheLoopDoes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<WaypointRecord> book = {page("A", 5), page("B", nan), page("C", 3),
                                        page("D", 5), page("E", nan), page("F", 1)};
    RegisterArrays fast = arrays_of(book);
    RegisterArrays slow = arrays_of(book);
    register_sort(fast, RegisterOrder::by_td1);
    loop_sort(slow.td1, slow.record, [](double a, double b) { return a <= b; });
    // Only the records are compared: NaN is unequal to itself, so comparing the td1 arrays would
    // fail even when they agree.
    EXPECT_EQ(fast.record, slow.record);
}

// ---- the printed register ----------------------------------------------

SettingsRecord register_settings() {
    SettingsRecord s = test::vessel_settings();
    // The suffix and the start date set here reappear as literal text in header_lines, so both
    // places must change together.
    set_text(s.book_suffix, "ABC");
    set_text(s.start_date, "12-22-26");
    return s;
}

RegisterEntry entry(int page_number, std::string_view name) {
    RegisterEntry e;
    e.page = page_number;
    e.record = blank_waypoint();
    set_text(e.record.name, name);
    return e;
}

using test::blanks;
using test::golden_text;
using test::lines_of;
using test::readable;

const std::string kRule(132, '=');

// After an eject the byte \x8c begins the line and counts as one column, so one blank fewer is
// needed. The title starts at column 56 either way: 29 + 26 characters before it, or 1 + 29 + 25.
// The two condensed-print bytes take no column.
std::vector<std::string> header_lines(bool after_eject) {
    return {
        std::string(after_eject ? "\x8c" : "") + "\x0fWAYPOINT REGISTER - Book: ABC\x14" +
            blanks(after_eject ? 25 : 26) + "THE WAVEQUILLBOOK Ver 5.0" + blanks(43) + "12-22-26",
        "VESSEL: SEA LARK" + blanks(17) + blanks(6) + "NUMBER: FL1234AB  " + blanks(12) +
            "CAPT: THE SKIPPER" + blanks(14) + blanks(11) + "VHF CALL: WXY123    ",
        kRule,
        std::string("*=*=*=*  STRICTLY CONFIDENTIAL  *=*=*=*           LATITUDE  LONGITUDE     "
                    "             ") +
            "      *=*=*=*  STRICTLY CONFIDENTIAL  *=*=*=*",
        std::string("       NAME           PAGE    7980W      7980Y    DDMM.mm   DDDMM.mm  DETAIL  "
                    "TYPE   ") +
            "L/WP   FLAGS             COMMENTS",
        kRule,
    };
}

// The empty-looking footer lines hold one blank each, unlike the padding lines above the footer,
// which hold nothing. The exact comparison tells the two apart.
std::vector<std::string> footer_lines() {
    return {
        " ",
        " ",
        blanks(29) + "*=* NOTICE *=*  PROPRIETARY INFORMATION DO NOT DIVULGE   *=* NOTICE *=*",
        " ",
        "FLAGS:" + blanks(65) + "TYPE:",
        blanks(5) +
            "F1:   A=Primary location          F2=  H=Home port of call                "
            "1=Depression             5=Pass/Inlet",
        blanks(5) +
            "      B=Secondary location             G=Grouper caught here              "
            "2=Dropoff/Ledge          6=Landmark",
        blanks(5) +
            "      C=Don't chart this number        C=Don't chart this number          "
            "3=Mound/Rocks            7=Manmade obstruction",
        blanks(5) +
            "      T=Tourist Attraction                                                "
            "4=Undercut/Cave          8=Navigation aid",
        blanks(5) +
            "                                                                          "
            "                         9=Wreck",
    };
}

TEST(RegisterPrint, OneEntryPageByteForByte) {
    RegisterEntry e = entry(12, "BLACK ROCK");
    WaypointRecord& w = e.record;
    w.td1 = 14183.095;
    w.td2 = 46488.317;
    w.latitude_ddmm = 2917.596;
    w.longitude_ddmm = 8500.004;
    w.note_record = 3;
    w.structure_type = 3;
    w.loran_memory = 7;
    w.flag1 = 'A';
    w.flag2 = 'H';
    set_text(w.comments, "GOOD FISHING");

    Printout p;
    compose_register(p, register_settings(), std::span<const RegisterEntry>(&e, 1));

    // The header, then the entry in columns 1-20 name, 23-26 page, 30-37
    // TD1, 40-47 TD2, 50-57 latitude, 61-68 longitude, 71-74 note, 81 type,
    // 87-88 memory, 93-97 flags, 102-131 comments, 46 blank lines, the
    // footer and the eject without a line end.
    EXPECT_EQ(readable(escaped_bytes(p.bytes)), golden_text("register_one_entry.txt"));
    // Index 6 is the first entry line, after the six header lines. It is filled to the full 132
    // columns although the comment text is short.
    EXPECT_EQ(lines_of(p.bytes)[6].size(), 132u);
}

TEST(RegisterPrint, NumbersThatDoNotFitShowAsOverflowed) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*set)(RegisterEntry&);
        int column;
        std::string expected;
    };
    // Numbers wider than their field turn into asterisks, but a longitude may borrow the blank
    // before columns 61-68: -11830.50 has nine characters and so starts at column 60, while
    // -830.50 has seven and is padded to eight.
    const std::vector<Case> cases = {
        {"five-digit page in four places", [](RegisterEntry& e) { e.page = 12345; }, 23, "****"},
        {"memory position 123 in two places", [](RegisterEntry& e) { e.record.loran_memory = 123; },
         87, "**"},
        {"east longitude of three degree digits takes the blank before it for its sign",
         [](RegisterEntry& e) { e.record.longitude_ddmm = -11830.5; }, 60, "-11830.50"},
        {"south latitude of two degree digits",
         [](RegisterEntry& e) { e.record.latitude_ddmm = -3502.0; }, 50, "-3502.00"},
        {"east longitude that fits", [](RegisterEntry& e) { e.record.longitude_ddmm = -830.5; }, 61,
         " -830.50"},
        {"structure type 10 in one place", [](RegisterEntry& e) { e.record.structure_type = 10; },
         81, "*"},
        {"negative note link", [](RegisterEntry& e) { e.record.note_record = -12; }, 71, " -12"},
    };
    for (const Case& c : cases) {
        RegisterEntry e = entry(1, "X");
        c.set(e);
        Printout p;
        compose_register(p, register_settings(), std::span<const RegisterEntry>(&e, 1));
        const std::string line = lines_of(p.bytes)[6];
        // Columns count from 1 and substr from 0. The expected text also sets the width compared,
        // so its leading blanks are checked too.
        EXPECT_EQ(line.substr(static_cast<std::size_t>(c.column - 1), c.expected.size()),
                  c.expected)
            << c.what;
    }
}

TEST(RegisterPrint, PagesOfFortySixEntriesPaddedAndClosed) {
    struct Case {
        int entries;
        int pages;
        int padding_on_last_page;
    };
    // A last page with fewer than 46 entries is padded to 47 lines: 1 entry takes 46 blank lines,
    // 10 take 37 and 45 take 2. A full last page gets none, so it is one line shorter.
    const std::vector<Case> cases = {{1, 1, 46},  {10, 1, 37}, {45, 1, 2}, {46, 1, 0},
                                     {47, 2, 46}, {92, 2, 0},  {93, 3, 46}};
    for (const Case& c : cases) {
        std::vector<RegisterEntry> entries;
        for (int i = 1; i <= c.entries; ++i) entries.push_back(entry(i, "P" + std::to_string(i)));
        Printout p;
        compose_register(p, register_settings(), entries);
        const std::vector<std::string> lines = lines_of(p.bytes);

        // Walk the pages: header, entry lines, padding, footer, eject.
        std::size_t at = 0;
        // Runs on across the pages, so an entry lost or repeated at a page break shows up as a
        // wrong name.
        int next = 1;
        for (int page = 1; page <= c.pages; ++page) {
            // From the second page on, the header's first line carries the eject byte of the page
            // before, which was sent without a line end.
            const std::vector<std::string> header = header_lines(page > 1);
            for (const std::string& h : header) {
                // The ASSERT ends the test before lines[at] could be read past the end when the
                // output is too short.
                ASSERT_LT(at, lines.size());
                EXPECT_EQ(escaped_bytes(lines[at]), escaped_bytes(h))
                    << c.entries << " entries, page " << page;
                ++at;
            }
            // Pages before the last are full; the last takes the rest, for example 93 - 46 * 2 = 1
            // entry on page 3.
            const int on_page = page < c.pages ? 46 : c.entries - 46 * (c.pages - 1);
            for (int k = 0; k < on_page; ++k, ++at, ++next) {
                ASSERT_LT(at, lines.size());
                // Only the name columns are checked, against the name padded with blanks to 20, as
                // the other fields are covered by the one-entry test.
                EXPECT_EQ(lines[at].substr(0, 20),
                          text_of(make_text<20>("P" + std::to_string(next))))
                    << c.entries << " entries, entry " << next;
            }
            const int padding = page < c.pages ? 0 : c.padding_on_last_page;
            for (int k = 0; k < padding; ++k, ++at) {
                ASSERT_LT(at, lines.size());
                EXPECT_EQ(lines[at], "") << c.entries << " entries, padding line " << k + 1;
            }
            for (const std::string& f : footer_lines()) {
                ASSERT_LT(at, lines.size());
                EXPECT_EQ(lines[at], f) << c.entries << " entries, page " << page;
                ++at;
            }
        }
        // The last eject ends the stream, with no line end after it.
        ASSERT_EQ(at + 1, lines.size()) << c.entries << " entries";
        // No header follows the final eject, so the byte stands alone as the last element.
        EXPECT_EQ(lines[at], "\x8c");
        EXPECT_EQ(next, c.entries + 1);
    }
}

}  // namespace
}  // namespace wq
