// The command line of wqbook as a whole: one rule for a triplet code in
// every subcommand that reads one, on the command line and in a CSV
// column; messages that name the unknown subcommand or option (with the
// list of subcommands) and say what form a number takes; usage lines that
// name the tool.
#include <string>
#include <vector>

#include "tests/tools/fixture.h"
#include "tools/wqbook/subcommands.h"

namespace wq::test {
namespace {

// Runs one command line in process: run_tool supplies the two streams, run_command_line writes to
// them, and the ToolRun that comes back holds the status and both texts. `words` begins at the
// subcommand, without the program's name, so an empty list is a bare wqbook.
ToolRun wqbook(const std::vector<std::string>& words) {
    return run_tool([&](std::ostream& out, std::ostream& err) {
        return tool::run_command_line(words, out, err);
    });
}

using CommandLineTest = InterchangeTest;

// Each line runs first with a plain code, whose output is the reference, then with variants that
// must match it, then with codes that must be refused. A subcommand that reads a code is covered
// only if it has a line in the table.
TEST_F(CommandLineTest, EverySubcommandReadsATripletCodeTheSameWay) {
    // This file has no triplet column, so the convert line that reads it can get its code only
    // from --triplet.
    write_text("tds.csv", "name,td1,td2\nA,14183.1,46488.3\n");
    // A command line for each reader of a code; CODE stands for the code.
    const std::vector<std::vector<std::string>> lines = {
        {"td2ll", "CODE", "14183.1", "46488.3", "--near", "29.5", "-85"},
        {"ll2td", "CODE", "29.5", "-85"},
        {"hd", "CODE", "30", "-80", "31", "-80", "--magnetic", "2"},
        {"convert", "--triplet", "CODE", "tds.csv"},
        {"convert", "column.csv"},
    };
    // `line` is taken by value: CODE is replaced in the copy, and the table keeps its placeholder
    // for the next code.
    auto run_with = [&](std::vector<std::string> line, const std::string& code) {
        for (std::string& w : line)
            if (w == "CODE") w = code;
        // Written anew before each run, as the line that reads column.csv has no CODE word and
        // meets the code only here. The quotes keep a leading or trailing blank or tab inside the
        // field.
        write_text("column.csv", "name,td1,td2,triplet\nA,14183.1,46488.3,\"" + code + "\"\n");
        return wqbook(line);
    };
    for (const std::vector<std::string>& line : lines) {
        // An ASSERT, because the comparisons below mean nothing against a reference that failed.
        const ToolRun reference = run_with(line, "7980WY");
        ASSERT_EQ(reference.status, 0) << line[0] << "\n" << reference.err;
        for (const char* code : {"7980wy", " 7980WY", "7980WY ", "\t7980Wy"}) {
            const ToolRun r = run_with(line, code);
            EXPECT_EQ(r.status, 0) << line[0] << " [" << code << "]\n" << r.err;
            // The row's own triplet column is given back as it was read.
            if (line[1] != "column.csv") {
                // Byte for byte the same output, so the code's case and outer blanks must leave no
                // trace in it.
                EXPECT_EQ(r.out, reference.out) << line[0] << code;
            }
        }
        // Blanks are dropped at the ends only, so one inside the code makes it unknown. "798OWY"
        // has the letter O for the zero. "7980ww" gets a message of its own, with the letter in
        // upper case.
        struct Bad {
            const char *code, *err_has;
        } bad[] = {
            {"7980 WY", "unknown triplet \"7980 WY\""}, {"7980WQ", "unknown triplet \"7980WQ\""},
            {"798OWY", "unknown triplet \"798OWY\""},   {"7980WYX", "unknown triplet \"7980WYX\""},
            {"7980ww", "names secondary W twice"},
        };
        for (const Bad& b : bad) {
            const ToolRun r = run_with(line, b.code);
            if (line[1] == "column.csv") {
                // A row of a code that names no triplet is that row's fault.
                EXPECT_EQ(r.status, 1) << b.code;
                // The row's status goes to the output, not to the error text, and reads the same
                // for "7980ww" too, so err_has is not used here.
                EXPECT_NE(r.out.find("unknown triplet"), std::string::npos) << r.out;
                continue;
            }
            // A bad code given on the command line stops the whole run: status 2, where a bad row
            // gives 1.
            EXPECT_EQ(r.status, 2) << line[0] << " [" << b.code << "]";
            EXPECT_NE(r.err.find(b.err_has), std::string::npos) << line[0] << "\n" << r.err;
        }
    }
}

// The book exists so that the plot and export cases fail for the word under test and not for a
// missing book.
TEST_F(CommandLineTest, MessagesNameWhatIsWrong) {
    write_book("QZ50BOOK.ABC", "7980WY", {make_page("A", 29.30, 85.0, 0, 0)});
    // Matched as one unbroken piece, so adding, renaming or reordering a subcommand means changing
    // this text.
    const std::string subcommands =
        "the subcommands are td2ll, ll2td, hd, init, render, export, convert, import, plot, route";
    // Each piece of err_has must occur somewhere in the error text; their order is not checked.
    struct Case {
        std::vector<std::string> line;
        int status;
        std::vector<std::string> err_has;
    } cases[] = {
        {{"frobnicate"}, 2, {"wqbook: unknown subcommand \"frobnicate\"", subcommands}},
        {{}, 2, {"wqbook: a subcommand is required", subcommands}},
        {{"--frob"}, 2, {"wqbook: unknown option \"--frob\"", subcommands}},
        {{"td2ll", "--frob", "7980WY", "1", "2"},
         2,
         {"wqbook td2ll: unknown option \"--frob\"", "wqbook td2ll --help", subcommands}},
        {{"plot", "QZ50BOOK.ABC", "--png", "x.png", "--sizes=1x1"},
         2,
         {"wqbook plot: unknown option \"--sizes=1x1\"", subcommands}},
        {{"td2ll", "7980WY", "14183.1", "46488.3", "3"}, 2, {"wqbook td2ll: ", "expected: 3"}},
        {{"route"}, 2, {"wqbook route: ", "BOOK is required"}},
        {{"td2ll", "7980WY", "1.4e4", "46488.3"},
         2,
         {"wqbook td2ll: malformed TD1 \"1.4e4\": a number is an optional sign and digits with "
          "at most one point"}},
        {{"hd", "7980WY", "30", "-80", "31", "-80", "--magnetic", "1,5"},
         2,
         {"wqbook hd: malformed magnetic correction \"1,5\": a number is an optional sign"}},
        {{"plot", "QZ50BOOK.ABC", "--png", "x.png", "--around", "1", "--radius", "1e1"},
         2,
         {"malformed --radius \"1e1\": a number is"}},
        {{"ll2td", "7980WY", "29.3O", "85", "--dms-form"}, 2, {"wqbook ll2td: ", "(a number is"}},
        {{"hd", "7980WA", "30", "-80", "31", "-80"}, 2, {"wqbook hd: unknown triplet \"7980WA\""}},
        {{"ll2td", "7980WY", "29.5", "-85", "--datum", "ED50"},
         2,
         {"wqbook ll2td: 29.500000 -85.000000 lies outside the area of use of ED50"}},
        {{"export", "QZ50BOOK.ABC", "--csv", "x.csv", "--name-length", "1e1"},
         2,
         {"\"1e1\": the length is a whole number of characters from 1 to 255"}},
        {{"ll2td", "7980WY", "N.", "W85"}, 2, {"\".\" is not a number (a number is"}},
        {{"plot", "QZ50BOOK.ABC", "--png", "x.png", "--around", "1", "--radius", "-5"},
         2,
         {"wqbook plot: --radius must be a distance in nautical miles above 0"}},
        {{"ll2td", "7980WY", "29.5", "-85", "--datum", ""},
         2,
         {"wqbook ll2td: --datum: an empty text names no datum"}},
        {{"export", "QZ50BOOK.ABC", "--csv", "x.csv", "--datum", ""},
         2,
         {"wqbook export: --datum: an empty text names no datum"}},
    };
    for (const Case& c : cases) {
        const ToolRun r = wqbook(c.line);
        // Only for the failure messages; an empty word, as after --datum, shows as a trailing
        // blank.
        std::string shown;
        for (const std::string& w : c.line) shown += " " + w;
        EXPECT_EQ(r.status, c.status) << "wqbook" << shown << "\n" << r.err;
        // A refused command line leaves standard output empty, so a pipe reading it gets no
        // partial result.
        EXPECT_EQ(r.out, "") << shown;
        for (const std::string& piece : c.err_has)
            EXPECT_NE(r.err.find(piece), std::string::npos) << "wqbook" << shown << "\n" << r.err;
    }
    // Checked once after the loop: several plot cases name x.png, and none of them may have
    // created it.
    EXPECT_FALSE(std::filesystem::exists("x.png"));

    // The usage lines name the tool, and its subcommands under it.
    for (const std::vector<std::string>& line :
         std::vector<std::vector<std::string>>{{"--help"}, {"route", "--help"}, {"td2ll", "-h"}}) {
        const ToolRun r = wqbook(line);
        EXPECT_EQ(r.status, 0) << line[0];
        // {"--help"} gives "Usage: wqbook " and {"route", "--help"} gives "Usage: wqbook route ".
        // The closing blank keeps a longer name from matching.
        const std::string usage =
            "Usage: wqbook " + (line.size() == 1 ? std::string() : line[0] + " ");
        EXPECT_NE(r.out.find(usage), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace wq::test
