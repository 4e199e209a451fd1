// The exit statuses of wqbook, one set for every subcommand: 0 all done,
// 1 not all done (no answer, rows not converted, a directory init cannot
// use), 2 bad input (a malformed number, an unknown triplet, a file that
// cannot be read), the number form being the same for arguments and for
// CSV fields.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/fixture.h"
#include "tools/wqbook/args.h"
#include "tools/wqbook/interchange_commands.h"
#include "tools/wqbook/subcommands.h"

namespace wq::test {
namespace {

using ExitStatusTest = InterchangeTest;

TEST_F(ExitStatusTest, EverySubcommandEndsWithTheSameThreeStatuses) {
    write_book("QZ50BOOK.ABC", "7980WY", {});
    write_text("good.csv", "name,td1,td2\nA,14183.1,46488.3\n");
    write_text("mixed.csv", "name,td1,td2\nA,14183.1,46488.3\nB,11000,46488.3\n");
    write_text("exponent.csv", "name,td1,td2\nA,14183.1,46488.3\nB,1.4e4,46488.3\n");
    struct Case {
        const char* line;
        int status;
    } cases[] = {
        {"td2ll 7980WY 14183.1 46488.3 --near 29.4 -85.1", tool::kDone},
        {"td2ll 7980WY 11000 46488.3", tool::kNoAnswer},
        {"td2ll 7980WY 1.4e4 46488.3", tool::kBadInput},
        {"td2ll 1234QQ 14183.1 46488.3", tool::kBadInput},
        {"convert --triplet 7980WY --near 29.4 -85.1 good.csv", tool::kDone},
        {"convert --triplet 7980WY --near 29.4 -85.1 mixed.csv", tool::kNoAnswer},
        {"convert --triplet 7980WY --near 29.4 -85.1 exponent.csv", tool::kNoAnswer},
        {"convert --triplet 7980WY --near 2.9e1 -85.1 good.csv", tool::kBadInput},
        {"convert --triplet 7980WY --near 29.4 -85.1 missing.csv", tool::kBadInput},
        {"export QZ50BOOK.ABC --csv -", tool::kDone},
        {"export QZ50BOOK.NOT --csv -", tool::kBadInput},
        {"init made", tool::kDone},
        {"init made", tool::kNoAnswer},
        {"td2ll", tool::kBadInput},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        std::istringstream in(c.line);
        for (std::string w; in >> w;) words.push_back(w);
        std::ostringstream out, err;
        EXPECT_EQ(tool::run_command_line(words, out, err), c.status) << "wqbook " << c.line << "\n"
                                                                     << err.str();
    }
}

// The standard output on a full disk: every subcommand tells the system's
// reason once, in the same words, and ends with status 2.
TEST_F(ExitStatusTest, AFailedStandardOutputIsToldWithTheSystemsReason) {
    write_book(
        "QZ50BOOK.ABC", "7980WY",
        {make_page("ONE", 29.3000, 85.0000, 0, 0), make_page("TWO", 29.4000, 85.1000, 0, 0)});
    write_text("good.csv", "name,td1,td2\nA,14183.1,46488.3\n");
    write_text("new.csv", "name,latitude,longitude\nNEW LEDGE,29.7512,-84.9021\n");
    write_text("page.txt", "A PRINTED PAGE\n");
    const char* lines[] = {
        "td2ll 7980WY 14183.1 46488.3 --near 29.4 -85.1",
        "ll2td 7980WY 29.499722 -85",
        "hd 7980WY 30 -80 31 -80",
        "convert --triplet 7980WY --near 29.4 -85.1 good.csv",
        "import QZ50BOOK.ABC new.csv --dry-run",
        "import QZ50BOOK.ABC new.csv",
        "export QZ50BOOK.ABC --csv -",
        "export QZ50BOOK.ABC --gpx -",
        "export QZ50BOOK.ABC --to unicsv -",
        "plot QZ50BOOK.ABC --svg -",
        "route QZ50BOOK.ABC 1 2",
        "route QZ50BOOK.ABC 1 2 --csv -",
        "render page.txt --text -",
        "init made",
        "td2ll --help",
        "--version",
    };
    const std::string book = text_of_file("QZ50BOOK.ABC");
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    for (const char* line : lines) {
        std::vector<std::string> words;
        std::istringstream in(line);
        for (std::string w; in >> w;) words.push_back(w);
        const std::string who = words[0].starts_with("--") || words.back() == "--help"
                                    ? "wqbook"
                                    : "wqbook " + words[0];
        tool::StandardOutput out(full);
        std::ostringstream err;
        EXPECT_EQ(tool::run_command_line(words, out, err), tool::kBadInput) << line;
        const std::string told =
            who + ": cannot write to the standard output: No space left on device";
        const std::size_t at = err.str().find(told);
        EXPECT_NE(at, std::string::npos) << line << "\n" << err.str();
        EXPECT_EQ(err.str().find(told, at + 1), std::string::npos) << line << ": told twice";
    }
    ::close(full);
    // An import whose pages cannot be told adds none.
    EXPECT_EQ(text_of_file("QZ50BOOK.ABC"), book);
}

}  // namespace
}  // namespace wq::test
