// The command line of wqbook: the parser with every subcommand, the reading
// of negative numbers, --version, and the run of the chosen subcommand.
#include <CLI/CLI.hpp>
#include <sstream>

#include "geometry/datum.h"
#include "tools/wqbook/interchange_commands.h"
#include "tools/wqbook/render.h"
#include "tools/wqbook/subcommands.h"

namespace wq::tool {

namespace {

constexpr const char* kVersion = "wqbook 5.0 (Wavequillbook companion tool)";

// A leading '-' that begins a number is kept from the parser under this
// byte, and given back before any subcommand sees its arguments.
constexpr char kMinusStandIn = '\x1f';

bool starts_with_word(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if ((text[i] | 0x20) != word[i]) return false;
    return true;
}

// "-12.5", "-.5", "-inf", "-nan": the parser would take these for options
// (only a digit right after the '-' marks a number to it). No option of the
// tool starts so.
bool negative_number_like(std::string_view arg) {
    if (arg.size() < 2 || arg[0] != '-') return false;
    const std::string_view rest = arg.substr(1);
    if ((rest[0] >= '0' && rest[0] <= '9') || rest[0] == '.') return true;
    return starts_with_word(rest, "inf") || starts_with_word(rest, "nan");
}

std::string given_back(std::string text) {
    for (char& c : text)
        if (c == kMinusStandIn) c = '-';
    return text;
}

// Every option and positional of every subcommand gets its minus back.
void give_minus_back(CLI::App& app) {
    for (CLI::Option* opt : app.get_options())
        opt->transform([](std::string value) { return given_back(std::move(value)); },
                       std::string(), "minus");
    for (CLI::App* sub : app.get_subcommands({})) give_minus_back(*sub);
}

// "td2ll, ll2td, ...": the subcommands in the order --help lists them.
std::string subcommand_list(CLI::App& app) {
    std::string names;
    for (const CLI::App* sub : app.get_subcommands({}))
        names += (names.empty() ? "" : ", ") + sub->get_name();
    return names;
}

bool is_subcommand(CLI::App& app, const std::string& word) {
    for (const CLI::App* sub : app.get_subcommands({}))
        if (sub->get_name() == word) return true;
    return false;
}

// The first word of `words` that looks like an option ("--frob",
// "--frob=2", "-x") and is none of `sub`'s; "" when every one is known.
std::string unknown_option(CLI::App& sub, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (word.size() < 2 || word[0] != '-' || negative_number_like(word)) continue;
        if (word == "--") break;
        const std::string name = word.substr(0, word.find('='));
        bool known = false;
        for (const CLI::Option* opt : sub.get_options()) known = known || opt->check_name(name);
        if (!known) return word;
    }
    return "";
}

}  // namespace

void add_datum_option(CLI::App& command, std::string& datum) {
    command
        .add_option("--datum", datum,
                    std::string("the map datum of the positions given and written: ") +
                        interchange::kDatumNames +
                        " or EPSG:n (default WGS84, the book's own); see below")
        ->type_name("NAME")
        // An empty name (a script's variable left unset) names no datum:
        // refused rather than taken for WGS 84 without a word.
        ->check(CLI::Validator(
            [](const std::string& name) {
                return name.empty() ? std::string("an empty text names no datum: expected ") +
                                          interchange::kDatumNames + " or EPSG:n"
                                    : std::string();
            },
            ""));
    // Asked of PROJ only when the help is shown.
    const std::string footer = command.get_footer();
    command.footer("");
    command.footer(
        [footer] { return (footer.empty() ? "" : footer + "\n") + interchange::datum_help(); });
}

int run_command_line(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{"wqbook - companion tool of the Wavequillbook electronic numbers book", "wqbook"};
    app.require_subcommand(1);
    app.set_version_flag("--version", kVersion);
    Chosen chosen;
    add_td2ll_ll2td_hd_commands(app, chosen);
    add_init_command(app, chosen);
    add_render_command(app, chosen);
    add_interchange_commands(app, chosen);
    give_minus_back(app);

    // The subcommand first: a word that names none is named, with the list.
    const std::string first = args.empty() ? std::string() : args[0];
    if (first != "--help" && first != "-h" && first != "--version" && !is_subcommand(app, first)) {
        if (first.empty() && args.empty())
            err << "wqbook: a subcommand is required";
        else if (first.size() > 1 && first[0] == '-' && !negative_number_like(first))
            err << "wqbook: unknown option \"" << first << "\"";
        else
            err << "wqbook: unknown subcommand \"" << first << "\"";
        err << "; the subcommands are " << subcommand_list(app)
            << " (wqbook --help tells what each does)\n";
        return kBadInput;
    }

    // The parser takes its arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    for (std::string& arg : reversed)
        if (negative_number_like(arg)) arg[0] = kMinusStandIn;
    // Whatever was written on the standard output must have arrived: a
    // failed write or flush (a full disk, a closed pipe) is told once, with
    // the system's reason, and ends with status 2.
    const auto delivered = [&](const std::string& who, int status) {
        out.flush();
        if (out) return status;
        if (!standard_output_failure_told(out))
            err << who << ": " << standard_output_failure(out) << "\n";
        return kBadInput;
    };
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // Help and the version end with status 0; a message about an
        // argument shows it as it was typed.
        if (e.get_exit_code() == 0) {
            std::ostringstream usage_out, usage_err;
            app.exit(e, usage_out, usage_err);
            out << given_back(usage_out.str());
            err << given_back(usage_err.str());
            return delivered("wqbook", kDone);
        }
        // Usage errors: the subcommand named, an unknown option named.
        const std::string command = is_subcommand(app, first) ? "wqbook " + first : "wqbook";
        const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
        const std::string option =
            command == "wqbook" ? "" : unknown_option(*app.get_subcommand(first), rest);
        if (!option.empty())
            err << command << ": unknown option \"" << option << "\"; " << command
                << " --help lists its options; the subcommands are " << subcommand_list(app)
                << "\n";
        else
            err << command << ": " << given_back(e.what()) << " (" << command
                << " --help tells more)\n";
        return kBadInput;
    }
    if (!chosen.run) return kBadInput;  // require_subcommand makes this unreachable
    const std::vector<CLI::App*> named = app.get_subcommands();
    const std::string who = named.empty() ? "wqbook" : "wqbook " + named.front()->get_name();
    return delivered(who, chosen.run(out, err));
}

}  // namespace wq::tool
