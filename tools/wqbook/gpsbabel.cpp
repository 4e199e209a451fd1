// gpsbabel run as a separate program, for the formats of GPS units.
#include "tools/wqbook/gpsbabel.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "util/ascii.h"
#include "util/text.h"

namespace wq::tool {

// Only the part before the first comma is held to letters, digits and underscores, so it cannot
// begin with a dash; the whole string, options included, must also be free of control characters.
// In "garmin_txt,prec=6" the name is "garmin_txt", and the "=" passes because it stands after the
// comma.
bool gpsbabel_format_serves(const std::string& format, std::string& error) {
    const std::size_t comma = format.find(',');
    const std::string_view name = std::string_view(format).substr(0, comma);
    bool ok = !name.empty();
    for (char c : name) ok = ok && (is_ascii_letter(c) || is_ascii_digit(c) || c == '_');
    // The cast matters where char is signed: a UTF-8 byte in the options would otherwise be
    // negative and fail the test against 0x20.
    for (char c : format) ok = ok && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
    if (ok) return true;
    error = "\"" + format +
            "\" is no gpsbabel format: give its code (gdb, garmin_txt, lowranceusr, unicsv, ... "
            "as gpsbabel -h lists them), its options after commas (garmin_txt,prec=6)";
    return false;
}

bool run_gpsbabel(const std::string& in_format, const std::string& in,
                  const std::string& out_format, const std::string& out, std::string& error) {
    // A variable set to an empty string counts as unset.
    const char* named = std::getenv(kGpsbabelVariable);
    const std::string program = named != nullptr && *named != '\0' ? named : "gpsbabel";
    ProgramRun run;
    bool missing = false;
    std::string why;
    if (!run_program(program, {"-i", in_format, "-f", in, "-o", out_format, "-F", out}, run,
                     missing, why)) {
        error = missing ? "gpsbabel is needed for the formats of GPS units and " + program +
                              " is not there (install the package gpsbabel, or name the "
                              "program in " +
                              kGpsbabelVariable + ")"
                        : why;
        return false;
    }
    // Both are tested, so a run ended by a signal never passes as a success.
    if (run.status == 0 && run.signal == 0) return true;
    std::string said(trim(run.err, " \t\r\n"));
    if (said.empty()) said = std::string(trim(run.out, " \t\r\n"));
    error = "gpsbabel refused the conversion from " + in_format + " to " + out_format + " (" +
            (run.signal != 0 ? "killed by signal " + std::to_string(run.signal)
                             : "exit status " + std::to_string(run.status)) +
            ")" + (said.empty() ? std::string() : ": " + said);
    return false;
}

namespace {

// A gdb file of gpsbabel's making: the signature, the D and A records and
// "MapSource" (the head), the W records (the waypoints), the V record (the
// end). Each record is a 32-bit little-endian length, its letter, and that
// many bytes.
struct GdbParts {
    // Views into the bytes given to split_gdb, which must stay alive and unchanged while these are
    // used.
    std::string_view head, waypoints, end;
};

// Walks the records strictly in order and returns false at the first departure from the layout, so
// gpx_to_unit_file joins nothing it has not fully accounted for.
bool split_gdb(std::string_view b, GdbParts& parts) {
    // The lengths are given because the terminating zero belongs to each mark; built from the bare
    // literal, the view would stop before it.
    constexpr std::string_view kSignature("MsRcf\0", 6), kMapSource("MapSource\0", 10);
    if (!b.starts_with(kSignature)) return false;
    std::size_t at = kSignature.size();
    // Steps `at` over one record if it has this letter, and leaves `at` alone otherwise. A length
    // of 3 moves it 8 bytes: 4 of length, 1 of letter, 3 of content.
    auto record = [&](char letter) {
        if (b.size() - at < 5 || b[at + 4] != letter) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
        // The top byte is widened before its shift, since 0x80 or more shifted by 24 would not fit
        // an int.
        const std::size_t length = p[0] | (p[1] << 8) | (p[2] << 16) | (std::size_t{p[3]} << 24);
        // Compared with what remains rather than added to `at`, so a huge length cannot overflow,
        // and `at` never passes the end.
        if (length > b.size() - at - 5) return false;
        at += 5 + length;
        return true;
    };
    if (!record('D') || !record('A') || !b.substr(at).starts_with(kMapSource)) return false;
    at += kMapSource.size();
    parts.head = b.substr(0, at);
    const std::size_t first = at;
    while (b.size() - at >= 5 && b[at + 4] == 'W')
        if (!record('W')) return false;
    parts.waypoints = b.substr(first, at - first);
    const std::size_t last = at;
    // The V record must end exactly at the last byte; anything after it would be lost in a join.
    if (!record('V') || at != b.size()) return false;
    parts.end = b.substr(last);
    return true;
}

bool read_whole(const std::string& path, std::string& bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream text;
    text << f.rdbuf();
    bytes = text.str();
    return true;
}

bool write_whole(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the state is read, so that a failure to write out buffered bytes is seen; a
    // failed open also ends here as false.
    return static_cast<bool>(f.flush());
}

}  // namespace

bool is_gdb_format(const std::string& format) {
    return format == "gdb" || format.starts_with("gdb,");
}

bool gpx_to_unit_file(const std::vector<std::string>& parts, const std::string& format,
                      std::string& content, std::string& error) {
    if (parts.empty()) {
        error = "no waypoints to hand to gpsbabel";
        return false;
    }
    ScratchDirectory dir;
    if (!dir.make(error)) return false;
    const std::size_t n = parts.size();
    // Sized before any thread starts: each run writes only the elements of its own index, so no
    // lock is needed. `done` holds char because neighbouring elements of a vector<bool> can share
    // a byte.
    std::vector<std::string> ins(n), outs(n), errors(n), files(n);
    for (std::size_t i = 0; i < n; ++i) {
        ins[i] = dir.path() + "/pages" + std::to_string(i) + ".gpx";
        outs[i] = dir.path() + "/unit" + std::to_string(i);
        if (!write_whole(ins[i], parts[i])) {
            error = "cannot write the scratch file " + ins[i];
            return false;
        }
    }
    // The runs, a few at once: each is a process of its own.
    std::vector<char> done(n, 0);
    // Half the hardware threads, from 1 to 8: 6 give 3, 32 give 8, and an unknown count, reported
    // as 0, gives 1.
    const std::size_t at_once =
        std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 8);
    // Each batch is joined before the next begins: 10 parts at 4 a time run as 0-3, 4-7 and 8-9.
    for (std::size_t first = 0; first < n; first += at_once) {
        std::vector<std::thread> runs;
        for (std::size_t i = first; i < std::min(n, first + at_once); ++i)
            runs.emplace_back([&, i] {
                done[i] = run_gpsbabel("gpx", ins[i], format, outs[i], errors[i]) ? 1 : 0;
            });
        for (std::thread& t : runs) t.join();
    }
    // Checked in order of the parts after all runs have ended, so the error told is that of the
    // earliest failed part, whichever finished first.
    for (std::size_t i = 0; i < n; ++i) {
        if (done[i] == 0) {
            error = errors[i];
            return false;
        }
        if (!read_whole(outs[i], files[i])) {
            error = "gpsbabel wrote no " + format + " file";
            return false;
        }
    }
    // A single file is passed on unparsed, so formats other than gdb work here; several parts must
    // all split as gdb.
    if (n == 1) {
        content = std::move(files[0]);
        return true;
    }
    std::vector<GdbParts> split(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!split_gdb(files[i], split[i])) {
            error = "gpsbabel wrote a " + format + " file of a layout this tool does not join";
            return false;
        }
    std::size_t size = split[0].head.size() + split[0].end.size();
    for (const GdbParts& g : split) size += g.waypoints.size();
    std::string joined;
    joined.reserve(size);
    joined += split[0].head;
    for (const GdbParts& g : split) joined += g.waypoints;
    // The heads and ends of the later files are dropped; only their waypoints are kept, in the
    // order of the parts.
    joined += split[0].end;
    content = std::move(joined);
    return true;
}

interchange::SymbolTable unit_symbol_table(const std::string& format) {
    return starts_with_ignoring_case(format, "lowrance") ? interchange::SymbolTable::lowrance()
                                                         : interchange::SymbolTable();
}

}  // namespace wq::tool
