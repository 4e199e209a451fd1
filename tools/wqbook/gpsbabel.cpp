// gpsbabel run as a separate program, for the formats of GPS units.
#include "tools/wqbook/gpsbabel.h"

#include <cstdlib>
#include <vector>

#include "platform/process.h"
#include "util/ascii.h"
#include "util/text.h"

namespace wq::tool {

bool gpsbabel_format_serves(const std::string& format, std::string& error) {
    const std::size_t comma = format.find(',');
    const std::string_view name = std::string_view(format).substr(0, comma);
    bool ok = !name.empty();
    for (char c : name) ok = ok && (is_ascii_letter(c) || is_ascii_digit(c) || c == '_');
    for (char c : format) ok = ok && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
    if (ok) return true;
    error = "\"" + format +
            "\" is no gpsbabel format: give its code (gdb, garmin_txt, lowranceusr, unicsv, ... "
            "as gpsbabel -h lists them), its options after commas (garmin_txt,prec=6)";
    return false;
}

bool run_gpsbabel(const std::string& in_format, const std::string& in,
                  const std::string& out_format, const std::string& out, std::string& error) {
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
    if (run.status == 0 && run.signal == 0) return true;
    std::string said(trim(run.err, " \t\r\n"));
    if (said.empty()) said = std::string(trim(run.out, " \t\r\n"));
    error = "gpsbabel refused the conversion from " + in_format + " to " + out_format + " (" +
            (run.signal != 0 ? "killed by signal " + std::to_string(run.signal)
                             : "exit status " + std::to_string(run.status)) +
            ")" + (said.empty() ? std::string() : ": " + said);
    return false;
}

interchange::SymbolTable unit_symbol_table(const std::string& format) {
    return starts_with_ignoring_case(format, "lowrance") ? interchange::SymbolTable::lowrance()
                                                         : interchange::SymbolTable();
}

}  // namespace wq::tool
