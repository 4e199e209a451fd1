// wqbook init's directory: made when its parent exists, refused with a
// message when the parent is missing unless --parents makes the chain, and
// the caller's working directory as it was afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "tests/support/temp_dir.h"
#include "tests/support/triplet.h"
#include "tools/wqbook/subcommands.h"

namespace wq::tool {
namespace {

namespace fs = std::filesystem;

// Runs the init command inside the test process and checks its exit status, its two output streams
// and what it leaves on disk. The helper puts the word init before the given arguments and
// captures each stream in its own string, so messages and normal output are judged apart. The
// fixture starts every test in a fresh current directory, which lets the tests see whether a run
// has moved it.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

ToolRun init(const std::vector<std::string>& args) {
    std::vector<std::string> line = {"init"};
    line.insert(line.end(), args.begin(), args.end());
    std::ostringstream out, err;
    ToolRun r;
    r.status = run_command_line(line, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

using InitDirectory = test::TempDirTest;

TEST_F(InitDirectory, MakesOnlyTheLastDirectoryUnlessAskedForParents) {
    struct Case {
        std::string dir;  // under the test's directory
        bool parents;
        int status;
        bool made;
        const char* err_has;
    };
    // The order of rows matters: deep/er/demo must be refused before it is made with --parents,
    // because a refusal is checked by the first part of the chain, deep, being absent.
    const Case cases[] = {
        {"demo", false, 0, true, ""},
        {"demo2/", false, 0, true, ""},
        {"missing/demo", false, 1, false, "missing"},
        {"deep/er/demo", false, 1, false, "--parents"},
        {"deep/er/demo", true, 0, true, ""},
        {"also/missing/", true, 0, true, ""},
    };
    for (const Case& c : cases) {
        const fs::path target = dir() / c.dir;
        std::vector<std::string> args = {target.string()};
        if (c.parents) args.push_back("--parents");
        const ToolRun r = init(args);
        EXPECT_EQ(r.status, c.status) << c.dir << "\n" << r.err;
        EXPECT_EQ(fs::exists(target / "QZ50CNFG.PMS"), c.made) << c.dir;
        EXPECT_EQ(fs::exists(target / "QZ50BOOK.DEM"), c.made) << c.dir;
        if (!c.made) {
            EXPECT_FALSE(fs::exists(target)) << c.dir;
            EXPECT_FALSE(fs::exists(dir() / fs::path(c.dir).begin()->string()))
                << c.dir << ": no part of the chain is made";
            EXPECT_EQ(r.out, "") << c.dir;
        }
        // An empty err_has is found at position 0 of whatever was printed, so the rows that
        // succeed ask nothing of stderr.
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << c.dir << "\n" << r.err;
        EXPECT_EQ(fs::current_path(), dir()) << c.dir << ": the working directory moved";
    }
}

TEST_F(InitDirectory, AFileInTheWayIsRefusedEvenWithParents) {
    write_bytes(dir() / "plainfile", {0});
    // The file is tried as the target itself and then as the target's parent, the case where
    // --parents would have a chain to make.
    for (const char* under : {"plainfile", "plainfile/demo"}) {
        const ToolRun r = init({(dir() / under).string(), "--parents"});
        EXPECT_EQ(r.status, 1) << under;
        EXPECT_NE(r.err.find("plainfile"), std::string::npos) << r.err;
        EXPECT_EQ(fs::current_path(), dir());
    }
}

// Without --force a file kept is one that is there: a link to nothing, or
// to what is no plain file (a FIFO, a device, a directory), is no file the
// program could read, and init writes the file in its place (what it
// pointed at left alone) and says so; a link to a file is kept as a file
// is. A FIFO or a directory under the name itself is left as it is and the
// directory is told not ready.
TEST_F(InitDirectory, ALinkToNoFileIsReplaced) {
    ASSERT_EQ(::mkfifo((dir() / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir() / "adir");
    struct Link {
        const char* what;
        fs::path to;
        const char* told;
    };
    const Link links[] = {
        {"nothing", dir() / "nowhere", "in the place of a link to a missing file"},
        {"a FIFO", dir() / "fifo", "in the place of a link (what it led to is left alone)"},
        {"a device", "/dev/null", "in the place of a link (what it led to is left alone)"},
        {"a directory", dir() / "adir", "in the place of a link (what it led to is left alone)"},
    };
    int n = 0;
    for (const char* name : {"QZ50CNFG.PMS", "QZ50BOOK.DEM"}) {
        for (const Link& l : links) {
            const std::string what = std::string(name) + " linked to " + l.what;
            const fs::path demo = dir() / ("demo" + std::to_string(++n));
            fs::create_directory(demo);
            fs::create_symlink(l.to, demo / name);
            const ToolRun r = init({demo.string()});
            EXPECT_EQ(r.status, 0) << what << "\n" << r.err;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(demo / "QZ50CNFG.PMS"))) << what;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(demo / "QZ50BOOK.DEM"))) << what;
            EXPECT_NE(r.out.find("wrote " + (demo / name).string() + " ("), std::string::npos)
                << what << "\n"
                << r.out;
            EXPECT_NE(r.out.find(l.told), std::string::npos) << what << "\n" << r.out;
            EXPECT_EQ(r.out.find("kept"), std::string::npos) << what << "\n" << r.out;
        }
    }
    EXPECT_FALSE(fs::exists(dir() / "nowhere"));
    EXPECT_TRUE(fs::is_empty(dir() / "adir"));
    struct stat fifo {};
    ASSERT_EQ(::lstat((dir() / "fifo").c_str(), &fifo), 0);
    EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
    // The thing itself under the name: nothing is written into it.
    for (const char* name : {"QZ50CNFG.PMS", "QZ50BOOK.DEM"}) {
        const fs::path demo = dir() / ("held" + std::string(name));
        fs::create_directory(demo);
        ASSERT_EQ(::mkfifo((demo / name).c_str(), 0600), 0);
        const ToolRun r = init({demo.string()});
        EXPECT_EQ(r.status, 1) << name << "\n" << r.out;
        EXPECT_NE(r.err.find((demo / name).string() + " is a FIFO, not a file"), std::string::npos)
            << name << "\n"
            << r.err;
        EXPECT_EQ(r.out.find("kept"), std::string::npos) << name << "\n" << r.out;
        ASSERT_EQ(::lstat((demo / name).c_str(), &fifo), 0);
        EXPECT_TRUE(S_ISFIFO(fifo.st_mode)) << name;
    }
    const fs::path linked = dir() / "linked";
    fs::create_directory(linked);
    write_bytes(dir() / "settings", {1, 2, 3});
    fs::create_symlink(dir() / "settings", linked / "QZ50CNFG.PMS");
    const ToolRun r = init({linked.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("kept " + (linked / "QZ50CNFG.PMS").string()), std::string::npos) << r.out;
    EXPECT_EQ(fs::file_size(dir() / "settings"), 3u);
    // --force replaces the link itself and says so; the file it led to stays.
    const ToolRun forced = init({linked.string(), "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.out.find("in the place of a link (what it led to is left alone)"),
              std::string::npos)
        << forced.out;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(linked / "QZ50CNFG.PMS")));
    EXPECT_EQ(fs::file_size(dir() / "settings"), 3u);
}

// The sample pages' TDs come from init's own triplet: the engine's current
// one is as it was.
TEST_F(InitDirectory, LeavesTheEnginesCurrentTripletAlone) {
    test::set_triplet("9960YX");
    ASSERT_EQ(init({(dir() / "demo").string()}).status, 0);
    // tds_at works on whichever triplet is current, so a 7980WY left behind by init would give
    // another TD1. The argument 40.30 means 40 degrees 30 minutes.
    EXPECT_NEAR(test::tds_at(40.30, 72.00).td1, 43605.0159, 1e-4);
}

TEST_F(InitDirectory, HelpNamesTheParentsOption) {
    const ToolRun r = init({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--parents"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace wq::tool
