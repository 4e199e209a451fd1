// A book read and its pages converted by a program that has no screen: this
// program links the book layer and the engine only (the build refuses a
// user interface library in its link), opens a book under a shared lock,
// reads all its pages in one read and converts each on a triplet made from
// the page's own code and the book's correction.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "book/book_file.h"
#include "engine/triplet.h"
#include "tests/support/temp_dir.h"

namespace wq {
namespace {

namespace fs = std::filesystem;

// DMS (DD.MMSS) to seconds of arc, for comparing positions.
double dms_seconds(double dms) {
    const double a = std::fabs(dms);
    const double degrees = std::floor(a + 1e-9);
    const double minutes = std::floor((a - degrees) * 100 + 1e-7);
    const double seconds = ((a - degrees) * 100 - minutes) * 100;
    return std::copysign(degrees * 3600 + minutes * 60 + seconds, dms);
}

WaypointRecord page_at(const char* name, double latitude, double longitude, const char* code) {
    WaypointRecord w = blank_waypoint();
    set_text(w.name, name);
    set_text(w.triplet_code, code);
    w.latitude_dms = latitude;
    w.longitude_dms = longitude;
    return w;
}

BookControlRecord control_7980wy(double correction) {
    SettingsRecord s{};
    set_text(s.chain_gri, "7980");
    s.secondary1 = 'W';
    s.secondary2 = 'Y';
    s.magnetic_correction = static_cast<int16_t>(std::lround(correction * 100));
    set_text(s.start_date, "12-23-26");
    return new_control_record(s);
}

class ScreenlessBook : public test::TempDirTest {
  protected:
    // Writes `pages` as a new book and reads it back the way a report or
    // the companion tool does.
    void make_and_read(const std::vector<WaypointRecord>& pages, double correction) {
        std::string error;
        const std::string path = (dir() / "QZ50BOOK.OFF").string();
        ASSERT_TRUE(create_book_file(path, control_7980wy(correction), pages, false, error))
            << error;
        ASSERT_TRUE(open_book_file(path, BookAccess::read, book_, error)) << error;
        ASSERT_TRUE(read_all_pages(book_, read_, error)) << error;
        ASSERT_EQ(read_.size(), pages.size());
    }
    BookFile book_;
    std::vector<WaypointRecord> read_;
};

// Pages off Cape Fear, where the lines of position of 7980WY cross a second
// time in the Gulf: only the book's own crossing reference (the median of
// its pages) brings each page's TDs back to the page and not to the other
// crossing. Pages of another chain in the same book convert on their own
// triplet.
TEST_F(ScreenlessBook, EveryPageComesBackFromItsTdsNearTheBooksMedian) {
    const std::vector<WaypointRecord> pages = {
        page_at("FRYING PAN TOWER", 33.2910, 77.2008, "7980WY"),
        page_at("WRECK 12", 33.3001, 77.2959, "7980WY"),
        page_at("LEDGE", 33.4015, 77.3530, "7980WY"),
        page_at("OUTER BAR", 33.5230, 78.0545, "7980WY"),
        page_at("SHOAL", 34.0512, 77.1034, "7980WY"),
        page_at("BLOCK ISLAND", 41.0900, 71.3500, "9960WX"),
    };
    make_and_read(pages, 0);
    double lat = 0, lon = 0;
    ASSERT_TRUE(median_position(read_, lat, lon));
    const Position reference{lat, lon};

    constexpr double kSeconds = 3.0;
    int ambiguous = 0;
    for (const WaypointRecord& w : read_) {
        const std::string code = text_of(w.triplet_code);
        const std::optional<Triplet> t = Triplet::make(code, book_.control.magnetic_correction);
        ASSERT_TRUE(t.has_value()) << code;
        const Position at{w.latitude_dms, w.longitude_dms};
        const TdPair tds = t->tds_at(at);
        std::array<Crossing, 2> both{};
        if (t->crossings(tds, both) == 2) ++ambiguous;
        const std::optional<Position> back = t->position(tds, reference);
        ASSERT_TRUE(back.has_value()) << text_of(w.name);
        // The conversion comes back within a few seconds of arc (the worked
        // example 29.30 85.00 itself comes back as 29.2959); the other
        // crossing lies hundreds of miles away.
        EXPECT_NEAR(dms_seconds(back->latitude_dms), dms_seconds(at.latitude_dms), kSeconds)
            << text_of(w.name);
        EXPECT_NEAR(dms_seconds(back->longitude_dms), dms_seconds(at.longitude_dms), kSeconds)
            << text_of(w.name);
    }
    // The fixture is only worth having if some pages had two crossings.
    EXPECT_GE(ambiguous, 1);
}

// The book's correction reaches every heading, and the distance between two
// pages is the same both ways.
TEST_F(ScreenlessBook, HeadingsBetweenPagesCarryTheBooksCorrection) {
    make_and_read(
        {page_at("A", 29.1500, 85.1000, "7980WY"), page_at("B", 29.4000, 84.3000, "7980WY")}, -4.5);
    ASSERT_DOUBLE_EQ(book_.control.magnetic_correction, -4.5);
    const std::optional<Triplet> with = Triplet::make("7980WY", book_.control.magnetic_correction);
    const std::optional<Triplet> without = Triplet::make("7980WY", 0);
    ASSERT_TRUE(with && without);
    const Position a{read_[0].latitude_dms, read_[0].longitude_dms};
    const Position b{read_[1].latitude_dms, read_[1].longitude_dms};
    const HeadingDistance there = with->heading_distance(a, b);
    const HeadingDistance true_there = without->heading_distance(a, b);
    const HeadingDistance back = with->heading_distance(b, a);
    EXPECT_NEAR(there.heading - true_there.heading, -4.5, 1e-9);
    EXPECT_GT(there.distance_nm, 0);
    EXPECT_DOUBLE_EQ(there.distance_nm, back.distance_nm);
    // Going the other way turns the true heading through about 180 degrees.
    const double turn = std::fmod(back.heading - there.heading + 720.0, 360.0);
    EXPECT_NEAR(turn, 180.0, 1.0);
}

// A page of the book holding the TDs of the worked example converts to
// its position with no screen and no shared engine state.
TEST_F(ScreenlessBook, APagesTdsGiveItsPosition) {
    WaypointRecord w = page_at("EXAMPLE", 0, 0, "7980WY");
    w.td1 = 14183.1;
    w.td2 = 46488.3;
    make_and_read({w}, 0);
    const std::optional<Triplet> t = Triplet::make(text_of(read_[0].triplet_code), 0);
    ASSERT_TRUE(t.has_value());
    const std::optional<Position> p = t->position({read_[0].td1, read_[0].td2});
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->latitude_dms, 29.2959, 1e-9);
    EXPECT_NEAR(p->longitude_dms, 85.0000, 1e-9);
}

}  // namespace
}  // namespace wq
