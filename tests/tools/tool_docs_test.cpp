// The tool's own help, its manual page and the README tell the same
// options: every option a subcommand's --help lists is in that
// subcommand's synopsis line and in its entry under COMMANDS in
// man/wqbook.1, neither names an option the subcommand does not take, and
// the README's usage lines name none either. A failure lists every
// disagreement at once, each with the place to mend.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/wqbook/subcommands.h"

namespace wq {
namespace {

using Options = std::set<std::string>;

std::string read_source_file(const std::string& name) {
    std::ifstream in(std::string(WQ_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string help_of(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = tool::run_command_line(args, out, err);
    EXPECT_EQ(status, 0) << err.str();
    return out.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The long options named in a text: "--name", or "\-\-name" in roff.
Options options_in(std::string text) {
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
    Options found;
    static const std::regex option("--([a-z][a-z0-9-]*[a-z0-9])");
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
        found.insert("--" + (*it)[1].str());
    return found;
}

// What the tool itself says: its subcommands (from the top --help) and,
// for each, the options listed in its own --help (not those its closing
// text mentions), --help left out.
std::map<std::string, Options> options_of_the_tool() {
    std::map<std::string, Options> tool;
    bool in_list = false;
    for (const std::string& line : lines_of(help_of({"--help"}))) {
        if (line.rfind("Subcommands:", 0) == 0) {
            in_list = true;
            continue;
        }
        std::smatch m;
        static const std::regex entry("^  ([a-z0-9]+) .*");
        if (in_list && std::regex_match(line, m, entry)) tool[m[1].str()] = {};
    }
    static const std::regex option_line("^  (-[a-z], ?)?(--[a-z][a-z0-9-]*).*");
    for (auto& [name, options] : tool) {
        for (const std::string& line : lines_of(help_of({name, "--help"}))) {
            std::smatch m;
            if (std::regex_match(line, m, option_line) && m[2].str() != "--help")
                options.insert(m[2].str());
        }
    }
    return tool;
}

struct ManPage {
    std::map<std::string, Options> synopsis;  // each "wqbook NAME ..." line
    std::map<std::string, Options> entry;     // each entry under COMMANDS
};

// The manual page by its sections: a synopsis line runs from ".B wqbook
// NAME" to ".br"; an entry under COMMANDS from ".TP" with ".B NAME ..." to
// the next ".TP", ".PP" or section.
ManPage read_man_page(const std::string& text) {
    ManPage man;
    std::string section, current;
    std::map<std::string, Options>* into = nullptr;
    bool entry_head = false;
    static const std::regex synopsis_head("^\\.B wqbook ([a-z0-9]+)\\b.*");
    static const std::regex entry_name("^\\.B ([a-z0-9]+)\\b.*");
    for (const std::string& line : lines_of(text)) {
        std::smatch m;
        if (line.rfind(".SH ", 0) == 0) {
            section = line.substr(4);
            into = nullptr;
            continue;
        }
        if (section == "SYNOPSIS") {
            if (line == ".br") {
                into = nullptr;
            } else if (std::regex_match(line, m, synopsis_head)) {
                current = m[1].str();
                into = &man.synopsis;
                (*into)[current];
            }
        } else if (section == "COMMANDS") {
            if (line == ".TP") {
                into = nullptr;
                entry_head = true;
                continue;
            }
            if (line == ".PP") into = nullptr;
            if (entry_head && std::regex_match(line, m, entry_name)) {
                current = m[1].str();
                into = &man.entry;
                (*into)[current];
            }
            entry_head = false;
        }
        if (into != nullptr)
            for (const std::string& o : options_in(line)) (*into)[current].insert(o);
    }
    return man;
}

// Each "wqbook NAME ..." usage line of the README's own section of the tool.
std::map<std::string, Options> readme_usage(const std::string& text) {
    std::map<std::string, Options> usage;
    bool in_section = false;
    static const std::regex usage_line("^    wqbook ([a-z0-9]+)\\b(.*)");
    for (const std::string& line : lines_of(text)) {
        if (line.rfind("## ", 0) == 0) in_section = line == "## wqbook";
        std::smatch m;
        if (in_section && std::regex_match(line, m, usage_line))
            for (const std::string& o : options_in(m[2].str())) usage[m[1].str()].insert(o);
    }
    return usage;
}

// "A lacks B's options x, y" for every option one side has and the other
// has not; nothing when they agree.
void compare(const std::string& name, const Options& tool, const Options& doc,
             const std::string& where, bool doc_must_have_all, std::vector<std::string>& problems) {
    for (const std::string& o : tool)
        if (doc_must_have_all && doc.count(o) == 0)
            problems.push_back(where + " of `" + name + "` does not name " + o + " (wqbook " +
                               name + " --help lists it)");
    for (const std::string& o : doc)
        if (tool.count(o) == 0)
            problems.push_back(where + " of `" + name + "` names " + o + ", which wqbook " + name +
                               " --help does not list");
}

std::string listed(const std::vector<std::string>& problems) {
    std::string out;
    for (const std::string& p : problems) out += "\n  " + p;
    return out;
}

TEST(ToolDocs, TheManualPageNamesEveryOptionOfEverySubcommandAndNoOther) {
    const std::map<std::string, Options> tool = options_of_the_tool();
    ASSERT_GE(tool.size(), 9u) << "the subcommands were not read from wqbook --help";
    ASSERT_EQ(tool.at("convert").count("--calibrate-constant"), 1u)
        << "the options were not read from wqbook convert --help";
    const ManPage man = read_man_page(read_source_file("man/wqbook.1"));
    std::vector<std::string> problems;
    for (const auto& [name, options] : tool) {
        for (const auto* part : {&man.synopsis, &man.entry}) {
            const std::string where = part == &man.synopsis ? "man/wqbook.1, the SYNOPSIS line"
                                                            : "man/wqbook.1, the COMMANDS entry";
            const auto found = part->find(name);
            if (found == part->end()) {
                problems.push_back(where + " of `" + name + "` is missing");
                continue;
            }
            compare(name, options, found->second, where, true, problems);
        }
    }
    for (const auto* part : {&man.synopsis, &man.entry})
        for (const auto& [name, options] : *part)
            if (tool.count(name) == 0)
                problems.push_back("man/wqbook.1 describes `" + name +
                                   "`, which wqbook --help does not list");
    EXPECT_TRUE(problems.empty()) << "the manual page and --help disagree:" << listed(problems);
}

TEST(ToolDocs, TheReadmeNamesNoOptionTheToolDoesNotTake) {
    const std::map<std::string, Options> tool = options_of_the_tool();
    const std::map<std::string, Options> usage = readme_usage(read_source_file("README.md"));
    ASSERT_GE(usage.size(), 5u) << "no usage lines read from the README's wqbook section";
    std::vector<std::string> problems;
    for (const auto& [name, options] : usage) {
        const auto found = tool.find(name);
        if (found == tool.end()) {
            problems.push_back("README.md shows `wqbook " + name +
                               "`, which wqbook --help does not list");
            continue;
        }
        compare(name, found->second, options, "README.md, the usage line", false, problems);
    }
    EXPECT_TRUE(problems.empty()) << "the README and --help disagree:" << listed(problems);
}

// The reading above finds what a page in this form holds (so that a
// disagreement cannot go unseen for want of parsing), and nothing else.
TEST(ToolDocs, TheManualPageIsReadBySections) {
    const ManPage man = read_man_page(
        ".SH SYNOPSIS\n.B wqbook a\n.RB [ \\-\\-one ]\n.br\n.B wqbook b\n.br\n"
        ".SH COMMANDS\n.TP\n.B a \\fR[\\fB\\-\\-one\\fR]\nText naming \\-\\-two.\n"
        ".TP\n.B b\nNothing.\n.PP\nA note on \\-\\-help.\n.SH EXIT STATUS\n\\-\\-three\n");
    EXPECT_EQ(man.synopsis, (std::map<std::string, Options>{{"a", {"--one"}}, {"b", {}}}));
    EXPECT_EQ(man.entry, (std::map<std::string, Options>{{"a", {"--one", "--two"}}, {"b", {}}}));
}

}  // namespace
}  // namespace wq
