// wqbook td2ll, ll2td and hd, run in-process from the command line on: the
// printed line, the messages on the error stream and the exit status.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/triplet.h"
#include "tools/wqbook/subcommands.h"

namespace {

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// The words of `args`, split at blanks; '' stands for an empty argument.
std::vector<std::string> words(const std::string& args) {
    std::vector<std::string> w;
    std::istringstream in(args);
    for (std::string word; in >> word;) w.push_back(word == "''" ? std::string() : word);
    return w;
}

// The whole tool, in this process: parsing, the subcommand and its streams.
ToolRun wqbook(const std::string& args) {
    std::ostringstream out, err;
    ToolRun r;
    r.status = wq::tool::run_command_line(words(args), out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

struct Case {
    const char* args;
    int status;
    const char* out;      // the whole of stdout
    const char* err_has;  // a piece of stderr ("" for none expected)
};

void check(const Case& c) {
    const ToolRun r = wqbook(c.args);
    EXPECT_EQ(r.status, c.status) << "wqbook " << c.args << "\nstderr: " << r.err;
    EXPECT_EQ(r.out, c.out) << "wqbook " << c.args;
    if (*c.err_has == '\0') {
        EXPECT_EQ(r.err, "") << "wqbook " << c.args;
    } else {
        EXPECT_NE(r.err.find(c.err_has), std::string::npos)
            << "wqbook " << c.args << "\nstderr: " << r.err;
    }
    EXPECT_EQ(r.out.find("nan"), std::string::npos) << "wqbook " << c.args;
    EXPECT_EQ(r.err.find("NO TRIPLET"), std::string::npos) << "wqbook " << c.args;
}

TEST(Convert, Conversions) {
    const Case cases[] = {
        {"td2ll 7980WY 14183.1 46488.3 --dms-form --closed-form", 0, "29.2959 85.0000\n",
         "warning"},
        {"td2ll 9960YX 43605.0159 26030.1755 --dms-form --closed-form", 0, "40.3000 72.0001\n", ""},
        {"td2ll 9960XY 26030.1755 43605.0159 --dms-form --closed-form", 0, "40.3000 72.0001\n", ""},
        {"td2ll 7970YW 51886.6124 28687.3178 --dms-form --closed-form", 0, "58.0002 -5.0003\n",
         "warning"},
        {"ll2td 7980WY 29.30 85.00 --dms-form", 0, "14183.0949 46488.3267\n", ""},
        {"ll2td 9960YX 41.00 71.00 --dms-form", 0, "43765.7408 25536.4606\n", ""},
        {"ll2td 7970YW 58.00 -5.00 --dms-form", 0, "51886.6125 28687.3178\n", ""},
        {"hd 7980WY 30.0 80.0 31.0 80.0 --dms-form", 0, "359.999993 59.86\n", ""},
        {"hd 7980WY 30.0 80.0 29.3 81.15 --dms-form", 0, "245.684578 71.82\n", ""},
        {"hd 7980WY 30.0 80.0 30.0 79.0 --magnetic 5 --dms-form", 0, "94.749995 52.10\n", ""},
        {"hd 7980WY 30.0 80.0 31.0 80.0 --magnetic -5 --dms-form", 0, "354.999993 59.86\n", ""},
        {"hd 9960YX 0 0 0 180 --dms-form", 0, "0.000000 10801.26\n", ""},
    };
    for (const Case& c : cases) check(c);
}

// A heading, true or magnetic, always reads within [0, 360): the engine adds
// the correction as it is, and the tool brings the sum round the compass.
TEST(Convert, HeadingsComeRoundTheCompass) {
    const Case cases[] = {
        // Due north is 359.99999348 true.
        {"hd 7980WY 30 -80 31 -80 --magnetic 10", 0, "9.999993 59.86\n", ""},
        {"hd 7980WY 30 -80 31 -80 --magnetic -200", 0, "159.999993 59.86\n", ""},
        {"hd 7980WY 30 -80 31 -80 --magnetic 360", 0, "359.999993 59.86\n", ""},
        {"hd 7980WY 30 -80 31 -80 --magnetic -360", 0, "359.999993 59.86\n", ""},
        // Just below 360 rounds to the north, which reads 0, never 360.
        {"hd 7980WY 30 -80 31 -80 --magnetic 0.0000062", 0, "0.000000 59.86\n", ""},
        {"hd 7980WY 30 -80 31 -80 --magnetic 0.00001", 0, "0.000003 59.86\n", ""},
        // Due east is 89.749995 true.
        {"hd 7980WY 30 -80 30 -79 --magnetic -90", 0, "359.749995 52.10\n", ""},
        {"hd 7980WY 30 -80 30 -79 --magnetic 300", 0, "29.749995 52.10\n", ""},
        // Identical points: heading 0 plus the correction, distance 0.
        {"hd 7980WY 30 -80 30 -80 --magnetic -3.5", 0, "356.500000 0.00\n", ""},
        {"hd 7980WY 30 -80 30 -80 --magnetic 360", 0, "0.000000 0.00\n", ""},
        {"hd 7980WY 30 -80 30 -80 --magnetic -360", 0, "0.000000 0.00\n", ""},
    };
    for (const Case& c : cases) check(c);
}

// Positions as GPS sets and charts write them, north and east positive, in
// every notation; printed in decimal degrees and degrees and minutes, or in
// the one form --format names.
TEST(Convert, PositionsInEveryNotation) {
    const Case cases[] = {
        {"td2ll 7980WY 14183.1 46488.3 --closed-form", 0,
         "29.499722 -85.000000  N29\xC2\xB0"
         "29.9833' W085\xC2\xB0"
         "00.0000'\n",
         "warning"},
        {"td2ll 7980WY 14183.1 46488.3 --near 29.5 -85.0 --closed-form", 0,
         "29.499722 -85.000000  N29\xC2\xB0"
         "29.9833' W085\xC2\xB0"
         "00.0000'\n",
         ""},
        {"td2ll 7980WY 14183.1 46488.3 --near 29.5 -85.0 --format dd --closed-form", 0,
         "29.499722 -85.000000\n", ""},
        {"td2ll 7980WY 14183.1 46488.3 --near N29.5 W85 --format ddm --closed-form", 0,
         "N29\xC2\xB0"
         "29.9833' W085\xC2\xB0"
         "00.0000'\n",
         ""},
        {"td2ll 7980WY 14183.1 46488.3 --near 29:30 -85:00 --format dms --closed-form", 0,
         "N29\xC2\xB0"
         "29'59.00\" W085\xC2\xB0"
         "00'00.00\"\n",
         ""},
        {"td2ll 7980WY 14183.1 46488.3 --near 29.5N 85W --format book --closed-form", 0,
         "2929.98 8500.00\n", ""},
        // The crossing off the Carolinas, named in minutes, and the other.
        {"td2ll 7980WY 14545.3 45154.1 --near 34N 78W --format dd --closed-form", 0,
         "33.500278 -77.499722\n", ""},
        {"td2ll 7980WY 14545.3 45154.1 --near 29 -82 --format dd --closed-form", 0,
         "29.640000 -81.872778\n", ""},
        {"td2ll 7980WY 14545.3 45154.1 --all --format dd --closed-form", 0,
         "29.640000 -81.872778\n33.500278 -77.499722\n", ""},
        {"ll2td 7980WY 29.5 -85", 0, "14183.0949 46488.3267\n", ""},
        {"ll2td 7980WY 29 30N 85 00W", 0, "14183.0949 46488.3267\n", ""},
        {"ll2td 7980WY N29\xC2\xB0"
         "30.000' W085\xC2\xB0"
         "00.000'",
         0, "14183.0949 46488.3267\n", ""},
        {"ll2td 7980WY 29:30:00 -85:00:00", 0, "14183.0949 46488.3267\n", ""},
        {"ll2td 7980WY 29.5,-85", 0, "14183.0949 46488.3267\n", ""},
        {"hd 7980WY 30 -80 31 -80", 0, "359.999993 59.86\n", ""},
        {"hd 7980WY 30N 80W 29 30N 81 15W", 0, "245.684578 71.82\n", ""},
        // Minutes of 60 or more are refused in every notation, never carried.
        {"ll2td 7980WY 29.75 85 --dms-form", 2, "", "latitude \"29.75\": minutes of 60 or more"},
        {"ll2td 7980WY 29 75 -85 00", 2, "", "latitude \"29 75\": minutes of 60 or more"},
        {"ll2td 7980WY -29.5S 85W", 2, "", "a minus sign together with S"},
        {"ll2td 7980WY 29.5 -85 x", 2, "", "\"x\" is no part"},
        {"td2ll 7980WY 14183.1 46488.3 --near 29.5 -185", 2, "", "beyond 180"},
        {"td2ll 7980WY 14183.1 46488.3 --format deg", 2, "", "expected dd, ddm, dms or book"},
        {"td2ll 7980WY 14183.1 46488.3 --format dd --dms-form", 2, "", "excludes"},
    };
    for (const Case& c : cases) check(c);
}

// td2ll gives the exact position by default: its TDs by the engine are the
// given ones. The TDs of 40 30 N 72 W come back to it; those of 58 N 5 E,
// cut to four decimals, within a few hundredths of a second; the book's
// DMS form shows it to the whole second, carried. A pair next to a
// baseline extension, far outside coverage, finds none and says so, where
// the closed form names a point; a position the triplet cannot serve gets
// no TDs.
TEST(Convert, ExactPositionsAndWhereThereIsNone) {
    const Case cases[] = {
        {"td2ll 7980WY 14183.1 46488.3 --format dd", 0, "29.499975 -84.999958\n", "warning"},
        {"td2ll 7980WY 14183.1 46488.3 --format dms", 0,
         "N29\xC2\xB0"
         "29'59.91\" W084\xC2\xB0"
         "59'59.85\"\n",
         "warning"},
        {"td2ll 7980WY 14183.1 46488.3", 0,
         "29.499975 -84.999958  N29\xC2\xB0"
         "29.9985' W084\xC2\xB0"
         "59.9975'\n",
         "34.975138 -82.256187"},
        {"td2ll 7980WY 14183.1 46488.3 --dms-form", 0, "29.3000 85.0000\n", "34.5830 82.1522"},
        {"td2ll 9960YX 43605.0159 26030.1755 --format dd", 0, "40.500000 -72.000000\n", ""},
        {"td2ll 9960XY 26030.1755 43605.0159 --dms-form", 0, "40.3000 72.0000\n", ""},
        {"td2ll 7970YW 51886.6124 28687.3178 --format dms", 0,
         "N57\xC2\xB0"
         "59'59.98\" E004\xC2\xB0"
         "59'59.96\"\n",
         "warning"},
        {"td2ll 7980WY 14545.3 45154.1 --near 34N 78W --format dd", 0, "33.500129 -77.499849\n",
         ""},
        {"td2ll 7980WY 14545.3 45154.1 --all --format dd", 0,
         "29.640389 -81.872248\n33.500129 -77.499849\n", ""},
        // Half a world from the master the closed form is 19 minutes off.
        {"td2ll 9960XY 26030.1755 43605.0159 --all --dms-form", 0,
         "-36.2716 -99.2959\n40.3000 72.0000\n", ""},
        {"td2ll 7980WY 11003.5 43031.7", 1, "", "did not converge"},
        {"td2ll 7980WY 11003.5 43031.7 --all", 1, "", "crossing 1: no exact position"},
        {"td2ll 7980WY 11003.5 43031.7 --closed-form --dms-form", 0, "-30.4638 -94.5313\n", ""},
        // A Gulf longitude typed without its minus sign, and Sydney.
        {"ll2td 7980WY 29.7 85.4", 1, "", "7135 nm from the master, beyond loran reach (1200 nm)"},
        {"ll2td 7980WY 33.86S 151.21E", 1, "", "outside the coverage of 7980WY"},
        {"ll2td 7980WY 29.7 -85.4", 0, "14110.3866 46708.3137\n", ""},
    };
    for (const Case& c : cases) check(c);
}

TEST(Convert, ChoosingBetweenTheCrossings) {
    // 7980 W/Y off the Carolinas (33 30 N 77 30 W): with no reference the
    // standard root lands inland near 29 38 N 81 52 W, with a warning.
    const Case cases[] = {
        {"td2ll 7980WY 14545.3 45154.1 --dms-form --closed-form", 0, "29.3824 81.5222\n",
         "33.3001 77.2959"},
        {"td2ll 7980WY 14545.3 45154.1 --near 34.00 78.00 --dms-form --closed-form", 0,
         "33.3001 77.2959\n", ""},
        {"td2ll 7980WY 14545.3 45154.1 --near 29.00 82.00 --dms-form --closed-form", 0,
         "29.3824 81.5222\n", ""},
        {"td2ll 7980WY 14545.3 45154.1 --all --dms-form --closed-form", 0,
         "29.3824 81.5222\n33.3001 77.2959\n", ""},
        {"td2ll 9960XY 26030.1755 43605.0159 --all --dms-form --closed-form", 0,
         "-36.4601 -99.4612\n40.3000 72.0001\n", ""},
        {"td2ll 7980WY 14545.3 45154.1 --near 34.00 --dms-form", 2, "", "--near"},
        {"td2ll 7980WY 14545.3 45154.1 --near 34 78 --all --dms-form", 2, "", "excludes"},
        {"td2ll 7980WY 14545.3 45154.1 --near 34 north --dms-form", 2, "", "malformed longitude"},
    };
    for (const Case& c : cases) check(c);
}

TEST(Convert, RefusalsAndTheirStatus) {
    const Case cases[] = {
        {"td2ll 7980WY 11000 46488.3 --dms-form", 1, "", "out of range"},
        {"td2ll 7980WY 14183.1 43000 --dms-form", 1, "", "out of range"},
        {"td2ll 7980WY 11001 47151 --dms-form", 1, "", "do not meet"},
        {"td2ll 7980WW 14183.1 46488.3 --dms-form", 2, "", "twice"},
        {"td2ll ZZZZZZ 14183.1 46488.3 --dms-form", 2, "", "unknown triplet"},  // no chain ZZZZ
        {"ll2td 7930XZ 29.30 85.00 --dms-form", 2, "", "unknown triplet"},
        {"hd 1234XY 30 80 31 80 --dms-form", 2, "", "unknown triplet"},
        {"td2ll 7980wq 14183.1 46488.3 --dms-form", 2, "", "unknown triplet \"7980wq\""},
        {"td2ll 7980WYZ 14183.1 46488.3 --dms-form", 2, "", "unknown triplet"},
        {"td2ll 7980WY abc 46488.3 --dms-form", 2, "", "malformed TD1"},
        {"td2ll 7980WY 14183.1 4e4 --dms-form", 2, "", "malformed TD2"},
        {"td2ll 7980WY nan 46488.3 --dms-form", 2, "", "malformed TD1"},
        {"td2ll 7980WY 1.2.3 46488.3 --dms-form", 2, "", "malformed TD1"},
        {"td2ll 7980WY inf 46488.3 --dms-form", 2, "", "malformed TD1"},
        {"ll2td 7980WY 95 80 --dms-form", 2, "", "beyond 90"},
        {"ll2td 7980WY 29.30 185.00 --dms-form", 2, "", "beyond 180"},
        {"ll2td 7980WY '' 85 --dms-form", 2, "", "malformed latitude"},
        {"hd 7980WY 30 80 31 80 --magnetic east --dms-form", 2, "", "malformed magnetic"},
        {"hd 7980WY 30 80 31 80 --magnetic 1000 --dms-form", 2, "", "beyond 360"},
        {"hd 7980WY 30 80 31 --dms-form", 2, "", "4 numbers are wanted, not 3"},
        {"hd 7980WY 30 80 31", 2, "", "not 4 coordinates"},
        {"hd 7980WY", 2, "", "required"},
        {"ll2td", 2, "", "required"},
    };
    for (const Case& c : cases) check(c);
}

TEST(Convert, HugeNumbersAreRefusedNotPrinted) {
    const std::string huge = "1" + std::string(400, '0');
    for (const std::string& args :
         {"td2ll 7980WY " + huge + " 46488.3", "ll2td 7980WY " + huge + " 80",
          "ll2td 7980WY " + huge + " 80 --dms-form", "hd 7980WY 30 80 31 80 --magnetic " + huge}) {
        const ToolRun r = wqbook(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
    }
    // A long but finite TD is read and refused by the range test.
    const ToolRun r = wqbook("td2ll 7980WY 99999999999999999999 46488.3 --dms-form");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

TEST(Convert, HelpOnTheToolAndEachSubcommand) {
    struct HelpCase {
        const char* args;
        const char* has;
    };
    const HelpCase cases[] = {{"--help", "td2ll"},         {"td2ll --help", "--near"},
                              {"td2ll --help", "--all"},   {"ll2td --help", "LAT"},
                              {"hd --help", "--magnetic"}, {"hd --help", "DMS form"}};
    for (const HelpCase& c : cases) {
        const ToolRun r = wqbook(c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_NE(r.out.find(c.has), std::string::npos) << c.args << "\n" << r.out;
    }
}

// A negative number after a subcommand is a number, however it is written,
// and a message about one shows it as it was typed.
TEST(Convert, NegativeNumbersAreArgumentsNotOptions) {
    const Case cases[] = {
        {"td2ll 9960XY 26030.1755 43605.0159 --near -36.46 -99.46 --dms-form --closed-form", 0,
         "-36.4601 -99.4612\n", ""},
        {"td2ll 7980WY -inf 46488.3 --dms-form", 2, "", "malformed TD1 \"-inf\""},
        {"td2ll 7980WY 14183.1 -INF --dms-form", 2, "", "malformed TD2 \"-INF\""},
        {"ll2td 7980WY -nan 80 --dms-form", 2, "", "malformed latitude \"-nan\""},
        {"ll2td 7980WY 29 -infinity --dms-form", 2, "", "malformed longitude \"-infinity\""},
        {"hd 7980WY 29 85 -12.5 -170 --magnetic -inf --dms-form", 2, "",
         "malformed magnetic correction"},
        {"hd 7980WY -.5 85 31 85 --magnetic -1.5. --dms-form", 2, "",
         "malformed magnetic correction"},
    };
    for (const Case& c : cases) check(c);

    // The same numbers written in other ways give the same answers.
    const std::pair<const char*, const char*> same[] = {
        // (0 30 S, 70 E would be out of coverage: a point of 7970 instead.)
        {"ll2td 7970YW 58 -.5 --dms-form", "ll2td 7970YW 58.0 -0.50 --dms-form"},
        {"td2ll 9960XY 26030.1755 43605.0159 --near -.5 -.5 --dms-form",
         "td2ll 9960XY 26030.1755 43605.0159 --near -0.5 -0.5 --dms-form"},
        {"hd 7980WY 29 85 -12.5 -170 --dms-form", "hd 7980WY 29.0 85.0 -12.50 -170 --dms-form"},
        {"hd 7980WY 29 85 30 86 --magnetic -.25 --dms-form",
         "hd 7980WY 29 85 30 86 --magnetic -0.25 --dms-form"},
    };
    for (const auto& [a, b] : same) {
        const ToolRun ra = wqbook(a), rb = wqbook(b);
        EXPECT_EQ(ra.status, 0) << a << "\n" << ra.err;
        EXPECT_EQ(ra.out, rb.out) << a << " / " << b;
        EXPECT_FALSE(ra.out.empty()) << a;
    }
}

TEST(Convert, VersionOnTheTool) {
    const ToolRun r = wqbook("--version");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("wqbook ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find_first_of("0123456789"), std::string::npos) << r.out;
}

// Each command holds its own triplet: the engine's current triplet and
// reference, those of an open book, are as they were afterwards.
TEST(Convert, CommandsLeaveTheEnginesCurrentTripletAlone) {
    wq::test::set_triplet("9960YX");
    wq::loran_set_reference(40.0, 72.0);
    for (const char* args :
         {"td2ll 7980WY 14545.3 45154.1 --near 34.00 78.00 --dms-form",
          "td2ll 7980WY 14545.3 45154.1 --dms-form", "ll2td 7970YW 58.00 -5.00 --dms-form",
          "hd 7980WY 30.0 80.0 31.0 80.0 --magnetic 5 --dms-form", "td2ll 7980WW 1 2 --dms-form"}) {
        wqbook(args);
        EXPECT_TRUE(wq::loran_reference_set()) << args;
        EXPECT_NEAR(wq::test::tds_at(40.30, 72.00).td1, 43605.0159, 1e-4) << args;
        int16_t mode = wq::CALC_HEADING_DISTANCE;
        double a = 30.0, b = 80.0, c = 31.0, d = 80.0;
        wq::loran_calc(mode, a, b, c, d, "");
        EXPECT_NEAR(c, 359.99999348, 1e-5) << args << ": the correction is the book's";
    }
    wq::loran_clear_reference();
}

}  // namespace
