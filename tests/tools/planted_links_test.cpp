// A symbolic link planted under the name of an output, to a FIFO, to a
// character device, to a name not made, to a directory or to another link: every output of the
// tool, and a book the program puts in place whole, replaces the link with its new file and leaves
// what it pointed at alone; a new book, the settings and the notes the program writes in a data
// directory refuse the link. Nothing is ever written through one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "book/records.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "tests/tools/fixture.h"
#include "tools/wqbook/subcommands.h"

namespace wq::test {
namespace {

namespace fs = std::filesystem;

using PlantedLinks = InterchangeTest;

// The whole tool in this process; true on status 0.
bool wqbook(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    std::ostringstream out, err;
    return tool::run_command_line(words, out, err) == tool::kDone;
}

TEST_F(PlantedLinks, NoOutputIsWrittenThroughALink) {
    double td1 = 0, td2 = 0;
    engine_tds("7980WY", 29.3000, 85.0000, td1, td2);
    double td3 = 0, td4 = 0;
    engine_tds("7980WY", 29.4000, 85.1000, td3, td4);
    write_book("QZ50BOOK.ABC", "7980WY",
               {make_page("ONE", 29.3000, 85.0000, td1, td2),
                make_page("TWO", 29.4000, 85.1000, td3, td4)});
    write_text("page.txt", "A PRINTED PAGE\n");
    write_text("tds.csv", "name,td1,td2\nA,14183.1,46488.3\n");
    fs::create_directory("made");
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    fs::create_directory("adir");
    fs::create_symlink(dir() / "fifo", "fifo-link");

    struct Output {
        const char* name;             // the name the link is planted under
        std::function<bool()> write;  // true when the write said it was done
        bool replaced;                // the link replaced (else refused)
    };
    const Output outputs[] = {
        {"out.gpx", [] { return wqbook("export QZ50BOOK.ABC --gpx out.gpx"); }, true},
        {"out.kml", [] { return wqbook("export QZ50BOOK.ABC --kml out.kml"); }, true},
        {"out.csv", [] { return wqbook("export QZ50BOOK.ABC --csv out.csv"); }, true},
        {"out.gdb", [] { return wqbook("export QZ50BOOK.ABC --to gdb out.gdb"); }, true},
        {"route.gpx", [] { return wqbook("route QZ50BOOK.ABC 1 2 --gpx route.gpx"); }, true},
        {"out.svg", [] { return wqbook("plot QZ50BOOK.ABC --svg out.svg"); }, true},
        {"out.png", [] { return wqbook("plot QZ50BOOK.ABC --png out.png"); }, true},
        {"out.pdf", [] { return wqbook("plot QZ50BOOK.ABC --pdf out.pdf"); }, true},
        {"pages.pdf", [] { return wqbook("render page.txt --pdf pages.pdf"); }, true},
        {"pages.txt", [] { return wqbook("render page.txt --text pages.txt"); }, true},
        {"rows.gpx",
         [] { return wqbook("convert --triplet 7980WY --near 29.4 -85.1 --gpx rows.gpx tds.csv"); },
         true},
        {"made/QZ50CNFG.PMS", [] { return wqbook("init made --force"); }, true},
        {"made/QZ50BOOK.DEM", [] { return wqbook("init made --force"); }, true},
        {"made/QZ50CNFG.PMS", [] { return wqbook("init made"); }, true},
        // A book the program makes (a new one, never over a file) and the
        // one the old-book conversion puts in place whole.
        {"QZ50BOOK.NEW",
         [] {
             std::string error;
             return create_book_file("QZ50BOOK.NEW", BookControlRecord{}, {}, false, error);
         },
         false},
        {"QZ50BOOK.CNV",
         [] {
             std::string error;
             return create_book_file("QZ50BOOK.CNV", BookControlRecord{}, {}, true, error);
         },
         true},
        // The program's settings and notes, in a directory others may write.
        {"QZ50CNFG.PMS",
         [] {
             std::string error;
             return write_settings(SettingsRecord{}, error);
         },
         false},
        {"QZ50NOTE.ABC",
         [] {
             RecordFile notes;
             std::string error;
             return notes.open_own("QZ50NOTE.ABC", kNoteRecordSize, RecordFile::Own::create_or_own,
                                   error) &&
                    notes.write(1, encode(blank_note()), error);
         },
         false},
    };
    struct Link {
        const char* what;
        fs::path to;
    };
    const Link links[] = {
        {"a FIFO", dir() / "fifo"},
        {"a character device", "/dev/full"},
        {"a name not made", dir() / "nowhere"},
        {"a directory", dir() / "adir"},
        {"a link to a FIFO", dir() / "fifo-link"},
    };
    for (const Output& o : outputs) {
        for (const Link& l : links) {
            const std::string what = std::string(o.name) + " linked to " + l.what;
            // A reader on the FIFO, so that a writer following the link
            // would not wait: whatever it wrote would be read here.
            const int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            fs::remove(o.name);
            fs::create_symlink(l.to, o.name);
            EXPECT_EQ(o.write(), o.replaced) << what;
            char c = 0;
            EXPECT_LE(::read(reader, &c, 1), 0) << what << ": written through the link";
            ::close(reader);
            EXPECT_FALSE(fs::exists(dir() / "nowhere")) << what;
            EXPECT_TRUE(fs::is_empty("adir")) << what << ": written into the directory";
            const fs::file_status st = fs::symlink_status(o.name);
            if (o.replaced) {
                std::error_code ec;
                EXPECT_TRUE(fs::is_regular_file(st) && fs::file_size(o.name, ec) > 0) << what;
            } else {
                EXPECT_TRUE(fs::is_symlink(st)) << what << ": the link stays as it was";
            }
            struct stat fifo {};
            ASSERT_EQ(::lstat("fifo", &fifo), 0);
            EXPECT_TRUE(S_ISFIFO(fifo.st_mode)) << what;
            EXPECT_EQ(fs::read_symlink("fifo-link"), dir() / "fifo") << what;
        }
    }
}

}  // namespace
}  // namespace wq::test
