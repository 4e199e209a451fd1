// wqbook init [DIR] [--force] [--parents]: a first settings file and a sample book, so
// that the program has something to start with. The program itself never
// makes QZ50CNFG.PMS; this is the one place that does.
//
// The sample book is a 7980 (Southeast USA) book on the W and Y secondaries
// with a handful of made-up pages off the Gulf and Atlantic coasts of
// Florida. Each page is stored as an entry by latitude and longitude would
// store it: the position in both forms and the time differences the engine
// computes for it.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "book/records.h"
#include "engine/format.h"
#include "engine/triplet.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "tools/wqbook/args.h"
#include "tools/wqbook/subcommands.h"

namespace wq::tool {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSampleSuffix = "DEM";
constexpr const char* kSampleGri = "7980";
constexpr const char* kSampleChainName = "Southeast USA";
constexpr int16_t kSampleChainIndex = 8;  // 7980 is the eighth row of the chain list
constexpr char kSampleSecondary1 = 'W';
constexpr char kSampleSecondary2 = 'Y';

struct SamplePage {
    const char* name;
    double latitude_dms;   // DD.MMSS, north positive
    double longitude_dms;  // DDD.MMSS, west positive
    int16_t structure_type;
    const char* comments;
};

// Generic features at made-up offshore positions inside the chain's cover.
const SamplePage kSamplePages[] = {
    {"SEA BUOY", 30.0500, 85.4500, 8, "SAMPLE PAGE - SAFE WATER MARK"},
    {"LEDGE 1", 29.4000, 84.2000, 2, "SAMPLE PAGE - 40 FT EDGE"},
    {"WRECK 2", 30.0000, 86.3000, 9, "SAMPLE PAGE - OLD HULL"},
    {"REEF NORTH", 28.3000, 83.3000, 3, "SAMPLE PAGE - ROCK PATCH"},
    {"REEF SOUTH", 27.2000, 83.1500, 3, "SAMPLE PAGE - LOW RELIEF"},
    {"HUMP EAST", 29.5000, 88.0000, 3, "SAMPLE PAGE - 20 FT RISE"},
    {"ROCK PILE", 30.2000, 81.0500, 3, "SAMPLE PAGE - ATLANTIC SIDE"},
};

SettingsRecord first_settings(const std::string& start_date) {
    SettingsRecord s;  // zeros everywhere to begin with
    s.drive_letter_code = 'C';
    s.printer_port_number = 1;
    s.chain_index = kSampleChainIndex;
    s.monochrome = 0;
    s.expert_mode = 1;
    set_text(s.data_drive, "C:");
    set_text(s.book_suffix, kSampleSuffix);
    set_text(s.vessel_name, "");
    set_text(s.captain, "");
    set_text(s.chain_gri, kSampleGri);
    set_text(s.chain_name, kSampleChainName);
    s.secondary1 = kSampleSecondary1;
    s.secondary2 = kSampleSecondary2;
    set_text(s.vhf_call_letters, "");
    set_text(s.vessel_registration, "");
    set_text(s.telephone_min, "");
    set_text(s.start_date, start_date);
    set_text(s.printer_port, "LPT1:");
    return s;
}

// The sample pages, each with both position forms and the TDs the engine
// gives for it.
std::vector<WaypointRecord> sample_pages() {
    const std::string triplet = std::string(kSampleGri) + kSampleSecondary1 + kSampleSecondary2;
    const Triplet sample = Triplet::make(triplet, 0).value();  // a code of the chain table

    std::vector<WaypointRecord> pages;
    int16_t memory = 1;
    for (const SamplePage& p : kSamplePages) {
        WaypointRecord w = blank_waypoint();
        w.latitude_dms = p.latitude_dms;
        w.longitude_dms = p.longitude_dms;
        waypoint_dms_to_minutes(w);
        const TdPair tds = sample.tds_at({w.latitude_dms, w.longitude_dms});
        w.td1 = tds.td1;
        w.td2 = tds.td2;
        set_text(w.name, p.name);
        set_text(w.triplet_code, triplet);
        w.structure_type = p.structure_type;
        w.loran_memory = memory++;
        set_text(w.comments, p.comments);
        pages.push_back(w);
    }
    return pages;
}

// Makes `dir` the current directory until the end of the scope, and then
// returns to the one before, so that init leaves its caller where it was.
class WorkingDirectory {
  public:
    bool enter(const fs::path& dir, std::error_code& ec) {
        previous_ = fs::current_path(ec);
        if (ec) return false;
        fs::current_path(dir, ec);
        entered_ = !ec;
        return entered_;
    }
    ~WorkingDirectory() {
        std::error_code ec;
        if (entered_) fs::current_path(previous_, ec);
    }

  private:
    fs::path previous_;
    bool entered_ = false;
};

// The directory init writes into: it exists, or is made when its parent
// exists, or with `parents` the whole missing chain is made.
bool prepare_directory(const fs::path& dir, bool parents, std::ostream& err) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        fs::path whole = dir.lexically_normal();
        if (whole.filename().empty()) whole = whole.parent_path();  // "a/b/" names "a/b"
        const fs::path parent = whole.parent_path();
        if (!parents && !parent.empty() && !fs::is_directory(parent, ec)) {
            err << "wqbook init: cannot make " << dir.string() << ": its parent directory "
                << parent.string() << " does not exist (--parents makes it too)\n";
            return false;
        }
        if (parents) {
            fs::create_directories(dir, ec);
        } else {
            fs::create_directory(dir, ec);
        }
    }
    if (ec || !fs::is_directory(dir)) {
        err << "wqbook init: cannot use " << dir.string() << " as a directory"
            << (ec ? ": " + ec.message() : std::string()) << "\n";
        return false;
    }
    return true;
}

// What is under a name that is no plain file, in words.
const char* kind_of(const fs::file_status& st) {
    switch (st.type()) {
        case fs::file_type::directory:
            return "a directory";
        case fs::file_type::fifo:
            return "a FIFO";
        case fs::file_type::character:
            return "a character device";
        case fs::file_type::block:
            return "a block device";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "no plain file";
    }
}

struct Output {
    std::string name;
    std::string label;
    // Writes the file whole over `target` (or beside it first).
    std::function<bool(const fs::path& target, std::string& error)> write;
};

// How the writing of one output of init ended.
enum class InitStep { written, kept, unusable, failed };

// Writes `file` in `dir` (the current directory) unless it is there and
// --force is not given, and says so on out or err.
InitStep write_output(const InitArgs& opt, const fs::path& dir, const Output& file,
                      std::ostream& out, std::ostream& err) {
    std::optional<fs::path> target = resolve_file(file.name);
    const fs::path shown = dir / (target ? target->filename() : fs::path(file.name));
    if (!target) {
        err << "wqbook init: cannot name " << shown.string() << "\n";
        return InitStep::failed;
    }
    // A link to nothing, or to what is no plain file (a FIFO, a device,
    // a directory), is no file the program could read: it is replaced as
    // a missing file is made, never followed. Such a thing under the
    // name itself is left as it is, and the directory is not ready.
    std::error_code lec, fec;
    const fs::file_status own = fs::symlink_status(*target, lec);
    const fs::file_status led = fs::status(*target, fec);
    const bool named = own.type() != fs::file_type::not_found;
    const bool link = fs::is_symlink(own);
    const bool dangling = link && !fs::exists(led);
    const bool no_file = named && !fs::is_regular_file(led);
    if (named && !link && no_file && !opt.force) {
        err << "wqbook init: " << shown.string() << " is " << kind_of(own)
            << ", not a file the program can read: left as it is\n";
        return InitStep::unusable;
    }
    if (named && !no_file && !opt.force) {
        out << "kept " << shown.string() << " (it exists; --force overwrites it)\n";
        return InitStep::kept;
    }
    std::string error;
    if (!file.write(fs::absolute(*target), error)) {
        err << "wqbook init: cannot write " << shown.string() << ": " << error << "\n";
        return InitStep::failed;
    }
    out << "wrote " << shown.string() << " (" << file.label << ")"
        << (dangling ? ", in the place of a link to a missing file"
            : link   ? ", in the place of a link (what it led to is left alone)"
                     : "")
        << "\n";
    return InitStep::written;
}

}  // namespace

int run_init(const InitArgs& opt, std::ostream& out, std::ostream& err) {
    const fs::path dir = opt.directory;
    if (!prepare_directory(dir, opt.parents, err)) return kNoAnswer;
    // The platform finds files in the current directory (drive C), whatever
    // the case of their names.
    std::error_code ec;
    WorkingDirectory cwd;
    if (!cwd.enter(dir, ec)) {
        err << "wqbook init: cannot enter " << dir.string() << ": " << ec.message() << "\n";
        return kNoAnswer;
    }

    const std::string today = short_date(system_date());
    const SettingsRecord settings = first_settings(today);
    const std::string book_name = book_file_name(kSampleSuffix);
    const std::array<uint8_t, kSettingsSize> settings_bytes = encode(settings);
    const std::vector<WaypointRecord> pages = sample_pages();
    const Output outputs[] = {
        {kSettingsFileName, "settings: data drive C:, printer LPT1:, book DEM (7980WY)",
         [&](const fs::path& target, std::string& error) {
             return replace_file_bytes(target, settings_bytes, true, error);
         }},
        {book_name, "sample book 7980WY, " + std::to_string(pages.size()) + " pages",
         [&](const fs::path& target, std::string& error) {
             // The settings hold the sample book's chain, letters and date.
             return create_book_file(target.string(), new_control_record(settings), pages, true,
                                     error);
         }},
    };

    int written = 0;
    bool unusable = false;  // a name held by what is no file
    for (const Output& file : outputs) {
        const InitStep step = write_output(opt, dir, file, out, err);
        if (step == InitStep::failed) return kNoAnswer;
        if (step == InitStep::unusable) unusable = true;
        if (step != InitStep::written) continue;
        ++written;
    }
    if (unusable) return kNoAnswer;
    if (written == 0) {
        err << "wqbook init: nothing written: the files exist in " << dir.string()
            << " (use --force to overwrite them)\n";
        return kNoAnswer;
    }
    return kDone;
}

void add_init_command(CLI::App& app, Chosen& chosen) {
    auto opt = std::make_shared<InitArgs>();
    CLI::App* cmd = app.add_subcommand(
        "init", "Write a first settings file QZ50CNFG.PMS and the sample book QZ50BOOK.DEM");
    cmd->add_option("DIR", opt->directory,
                    "Directory to write into (made when missing, if its parent exists)")
        ->capture_default_str();
    cmd->add_flag("--force", opt->force, "Overwrite files that exist");
    cmd->add_flag("--parents", opt->parents, "Make missing parent directories of DIR as well");
    cmd->callback([opt, &chosen] {
        chosen.run = [opt](std::ostream& out, std::ostream& err) {
            return run_init(*opt, out, err);
        };
    });
}

}  // namespace wq::tool
