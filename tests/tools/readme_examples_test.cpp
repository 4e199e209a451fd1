// The README's examples work exactly as written: in a fresh directory with
// the sample book of `wqbook init`, every file a `$ cat FILE` block shows is
// written, every `$ wqbook ...` line runs, and each line shown after it is
// a line the command printed (on stdout or stderr); what it printed on
// stdout is all shown, unless the example cuts it with `| head -N` or ends
// with "...". A `$ gpsbabel ...` line runs too, making the file the next
// example reads. Charts and printer output are left to their own tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/wqbook/subcommands.h"

namespace wq {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The words of a command line as the shell splits them: blanks apart,
// double or single quotes holding blanks.
std::vector<std::string> shell_words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    char quote = 0;
    for (char c : line) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            in_word = true;
        } else if (c == ' ') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

struct Example {
    std::string command;             // after "$ wqbook "
    std::vector<std::string> shown;  // the lines after it
};

class ReadmeExamples : public test::TempDirTest {};

TEST_F(ReadmeExamples, RunAsWritten) {
    std::ifstream in(std::string(WQ_SOURCE_DIR) + "/README.md", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<std::string> readme = lines_of(text.str());
    ASSERT_FALSE(readme.empty());
    {
        std::ostringstream out, err;
        ASSERT_EQ(tool::run_command_line({"init", "."}, out, err), 0) << err.str();
    }
    int ran = 0;
    for (std::size_t i = 0; i < readme.size(); ++i) {
        const std::string& line = readme[i];
        if (line.rfind("    $ ", 0) != 0) continue;
        const std::string command = line.substr(6);
        std::vector<std::string> shown;
        std::size_t k = i + 1;
        for (; k < readme.size() && readme[k].rfind("    ", 0) == 0 &&
               readme[k].rfind("    $ ", 0) != 0;
             ++k)
            shown.push_back(readme[k].substr(4));
        if (command.rfind("cat ", 0) == 0) {
            std::ofstream file(command.substr(4), std::ios::binary | std::ios::trunc);
            for (const std::string& s : shown) file << s << "\n";
            continue;
        }
        // gpsbabel (installed with the tests' packages) makes the files
        // the examples after it read.
        if (command.rfind("gpsbabel ", 0) == 0) {
            EXPECT_EQ(std::system((command + " 2>&1").c_str()), 0) << "README: $ " << command;
            continue;
        }
        if (command.rfind("wqbook ", 0) != 0) continue;
        std::string args = command.substr(7);
        if (args.rfind("plot ", 0) == 0 || args.rfind("render ", 0) == 0) continue;
        std::size_t keep = std::string::npos;  // stdout lines shown
        if (const std::size_t bar = args.find(" | head -"); bar != std::string::npos) {
            keep = std::stoul(args.substr(bar + 9));
            args.resize(bar);
        }
        if (const std::size_t hash = args.find("  #"); hash != std::string::npos) args.resize(hash);
        std::ostringstream out, err;
        tool::run_command_line(shell_words(args), out, err);
        ++ran;
        std::vector<std::string> printed = lines_of(out.str());
        if (keep < printed.size()) printed.resize(keep);
        std::vector<std::string> all = printed;
        for (const std::string& e : lines_of(err.str())) all.push_back(e);
        const bool cut = !shown.empty() && shown.back() == "...";
        for (const std::string& s : shown) {
            if (s == "...") continue;
            EXPECT_NE(std::find(all.begin(), all.end(), s), all.end())
                << "README: $ " << command << "\nshows: " << s << "\nprinted:\n"
                << out.str() << err.str();
        }
        if (!cut) {
            for (const std::string& p : printed) {
                EXPECT_NE(std::find(shown.begin(), shown.end(), p), shown.end())
                    << "README: $ " << command << "\ndoes not show: " << p;
            }
        }
    }
    EXPECT_GE(ran, 8);
}

}  // namespace
}  // namespace wq
