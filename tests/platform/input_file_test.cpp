// Inputs read as they come, and the scratch copy kept for a second reading.
#include "platform/input_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace wq {
namespace {

namespace fs = std::filesystem;

// Checks InputFile in its two uses: opening a name that is already there, and making a scratch
// file that is filled by appends. In both, read_all collects the content, rewind goes back to the
// start and a second read_all has to give the same bytes. All files lie in dir(), the directory
// supplied by the base class.
class InputFiles : public test::TempDirTest {
  protected:
    static std::string read_all(InputFile& f) {
        std::string text;
        char buf[7];  // small pieces, so that a read stops mid-way
        for (;;) {
            // The end of the input is a successful read with got at 0, so the loop ends on the
            // count, not on the return value.
            std::size_t got = 0;
            std::string error;
            EXPECT_TRUE(f.read(buf, sizeof buf, got, error)) << error;
            if (got == 0) return text;
            text.append(buf, got);
        }
    }
};

TEST_F(InputFiles, WhatAnOpenedNameIs) {
    write_bytes(dir() / "rows.csv", {'a', ',', 'b', '\n'});
    fs::create_directory(dir() / "folder");
    struct Case {
        const char* name;
        bool opens, directory, regular;
    };
    const Case cases[] = {
        {"rows.csv", true, false, true},
        {"folder", true, true, false},
        {"missing.csv", false, false, false},
    };
    for (const Case& c : cases) {
        InputFile f;
        std::string error;
        ASSERT_EQ(f.open(dir() / c.name, error), c.opens) << c.name;
        if (!c.opens) {
            EXPECT_EQ(error, "No such file or directory") << c.name;
            continue;
        }
        EXPECT_EQ(f.is_directory(), c.directory) << c.name;
        EXPECT_EQ(f.is_regular(), c.regular) << c.name;
    }
    InputFile f;
    std::string error;
    ASSERT_TRUE(f.open(dir() / "rows.csv", error));
    EXPECT_EQ(read_all(f), "a,b\n");
    // The first reading stopped at the end of the file; without this call the second would return
    // an empty text.
    ASSERT_TRUE(f.rewind());
    EXPECT_EQ(read_all(f), "a,b\n") << "a regular file is read again from its start";
}

TEST_F(InputFiles, AScratchCopyReadsBackWhatWasAppendedAndLeavesNothing) {
    InputFile f;
    std::string error;
    ASSERT_TRUE(f.open_scratch(dir(), error)) << error;
    std::string want;
    // The pieces come to 340 bytes (10 of 6 and 40 of 7), so read_all needs at least 49 filled
    // reads, and its pieces do not line up with the appended ones.
    for (int i = 0; i < 50; ++i) {
        const std::string piece = "row " + std::to_string(i) + "\n";
        ASSERT_TRUE(f.append(piece.data(), piece.size(), error)) << error;
        want += piece;
    }
    ASSERT_TRUE(f.rewind());
    EXPECT_EQ(read_all(f), want);
    ASSERT_TRUE(f.rewind());
    EXPECT_EQ(read_all(f), want) << "as often as asked";
    EXPECT_TRUE(fs::is_empty(dir())) << "the scratch file has no name in the directory";
}

}  // namespace
}  // namespace wq
