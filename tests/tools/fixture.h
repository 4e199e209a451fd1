#pragma once
// A temporary directory with small books written byte by byte, and the
// helpers the tests of the subcommands share (tests/tools, tests/exchange,
// tests/geometry): running a subcommand in-process,
// reading files back through gpsbabel, the engine's own TDs of a position.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "book/records.h"
#include "engine/engine.h"
#include "engine/format.h"
#include "formats/csv.h"
#include "tests/support/book_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/triplet.h"
#include "tests/tools/tool_run.h"
#include "tests/util/command_output.h"
#include "tools/wqbook/interchange_commands.h"

namespace wq::test {

inline WaypointRecord make_page(std::string_view name, double lat_dms, double lon_dms, double td1,
                                double td2) {
    return book_page(name, lat_dms, lon_dms, td1, td2);
}

// TDs of a DMS position on `triplet`, straight from the engine.
inline void engine_tds(const std::string& triplet, double lat_dms, double lon_dms, double& td1,
                       double& td2) {
    const Tds t = tds_on(triplet, lat_dms, lon_dms);
    td1 = t.td1;
    td2 = t.td2;
}

// The rows of a CSV text, each with its fields.
inline std::vector<std::vector<std::string>> rows_of(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    interchange::CsvReader reader(csv);
    std::vector<std::string_view> f;
    while (reader.next(f)) rows.emplace_back(f.begin(), f.end());
    return rows;
}

// wqbook convert run in-process with `input` as its standard input.
inline ToolRun convert(tool::ConvertArgs args, const std::string& input) {
    std::istringstream in(input);
    args.in = &in;
    return run_tool(
        [&](std::ostream& out, std::ostream& err) { return tool::run_convert(args, out, err); });
}

class InterchangeTest : public TempDirTest {
  protected:
    static void write_book(const std::string& file, std::string_view triplet,
                           const std::vector<WaypointRecord>& pages,
                           const std::vector<std::string>& notes = {}) {
        write_book_file(file,
                        book_control(triplet, 1 + static_cast<int>(pages.size()),
                                     static_cast<int>(notes.size()), "12-22-26"),
                        pages);
        if (notes.empty()) return;
        const std::string suffix = file.substr(file.find('.') + 1);
        std::ofstream n("QZ50NOTE." + suffix, std::ios::binary | std::ios::trunc);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            NoteRecord r = blank_note();
            r.owner_record = static_cast<int16_t>(i + 2);
            set_text(r.text, notes[i]);
            auto nb = encode(r);
            n.write(reinterpret_cast<const char*>(nb.data()), nb.size());
        }
    }

    static void write_text(const std::string& file, const std::string& text) {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f << text;
    }

    // The file is XML by a strict parser (well-formed, UTF-8, no character
    // XML has not), as every GPX the tool writes must be.
    static void expect_xml(const std::string& file) {
        const CommandOutput lint = run_command("xmllint --noout '" + file + "' 2>&1");
        EXPECT_EQ(lint.status, 0) << file << " is not XML:\n" << lint.out;
    }

    // A file read back by gpsbabel as unicsv: the header line, then one
    // vector of fields per waypoint.
    static std::vector<std::vector<std::string>> gpsbabel_read(const std::string& format,
                                                               const std::string& file) {
        if (format == "gpx") expect_xml(file);
        const std::string command =
            "gpsbabel -i " + format + " -f '" + file + "' -o unicsv -F - 2>&1";
        const CommandOutput read = run_command(command);
        EXPECT_EQ(read.status, 0) << command << "\n" << read.out;
        const std::string& text = read.out;
        std::vector<std::vector<std::string>> rows;
        interchange::CsvReader reader(text);
        std::vector<std::string_view> fields;
        while (reader.next(fields)) rows.emplace_back(fields.begin(), fields.end());
        return rows;
    }

    static int column(const std::vector<std::string>& header, std::string_view name) {
        const int c = interchange::find_column(header, name);
        EXPECT_GE(c, 0) << "no column " << name;
        return c;
    }
};

}  // namespace wq::test
