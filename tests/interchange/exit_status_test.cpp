// The exit statuses of wqbook, one set for every subcommand: 0 all done,
// 1 not all done (no answer, rows not converted, a directory init cannot
// use), 2 bad input (a malformed number, an unknown triplet, a file that
// cannot be read), the number form being the same for arguments and for
// CSV fields.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/interchange/fixture.h"
#include "tools/wqbook/args.h"
#include "tools/wqbook/commands.h"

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

}  // namespace
}  // namespace wq::test
