// wqbook init's directory: made when its parent exists, refused with a
// message when the parent is missing unless --parents makes the chain, and
// the caller's working directory as it was afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "tests/support/temp_dir.h"
#include "tests/support/triplet.h"
#include "tools/wqbook/commands.h"

namespace wq::tool {
namespace {

namespace fs = std::filesystem;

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
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << c.dir << "\n" << r.err;
        EXPECT_EQ(fs::current_path(), dir()) << c.dir << ": the working directory moved";
    }
}

TEST_F(InitDirectory, AFileInTheWayIsRefusedEvenWithParents) {
    write_bytes(dir() / "plainfile", {0});
    for (const char* under : {"plainfile", "plainfile/demo"}) {
        const ToolRun r = init({(dir() / under).string(), "--parents"});
        EXPECT_EQ(r.status, 1) << under;
        EXPECT_NE(r.err.find("plainfile"), std::string::npos) << r.err;
        EXPECT_EQ(fs::current_path(), dir());
    }
}

// Without --force a file kept is one that is there: a link to nothing is
// no file, and init writes the file in its place (the name it pointed at
// still unmade) and says so; a link to a file is kept as a file is.
TEST_F(InitDirectory, ALinkToNothingIsNoFileAndIsReplaced) {
    for (const char* name : {"QZ50CNFG.PMS", "QZ50BOOK.DEM"}) {
        const fs::path demo = dir() / name;
        fs::create_directory(demo);
        fs::create_symlink(dir() / "nowhere", demo / name);
        const ToolRun r = init({demo.string()});
        EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(demo / "QZ50CNFG.PMS"))) << name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(demo / "QZ50BOOK.DEM"))) << name;
        EXPECT_FALSE(fs::exists(dir() / "nowhere")) << name;
        EXPECT_NE(r.out.find("wrote " + (demo / name).string()), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("in the place of a link to a missing file"), std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("kept"), std::string::npos) << r.out;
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
    EXPECT_NEAR(test::tds_at(40.30, 72.00).td1, 43605.0159, 1e-4);
}

TEST_F(InitDirectory, HelpNamesTheParentsOption) {
    const ToolRun r = init({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--parents"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace wq::tool
