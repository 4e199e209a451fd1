// Outputs replaced whole: what a kill part-way leaves (nothing lasting),
// the fallback scratch names removed by the next output, FIFOs and devices
// written straight through.
#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "platform/process.h"
#include "tests/support/temp_dir.h"

namespace wq::test {
namespace {

namespace fs = std::filesystem;

// Checks how OutputFile puts content under a name: open, write, then commit, with a regular target
// left as it was until the commit. The tests kill or drop a writer between these calls and look at
// the directory afterwards, with named scratch files switched off and on. names() gives that view,
// sorted so that it can be compared with a fixed list. FIFOs and devices take another path, where
// a write reaches the target itself.
class OutputFiles : public TempDirTest {
  protected:
    void TearDown() override {
        // The switch outlives the OutputFile objects, so it is put back here, where it runs even
        // after a failed ASSERT has left the test early.
        use_named_scratch_files(false);
        TempDirTest::TearDown();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir())) n.push_back(e.path().filename());
        std::sort(n.begin(), n.end());
        return n;
    }
    // A child that opens an output of OUT, writes into it, tells the parent
    // and waits to be killed: what a kill part-way through leaves.
    void killed_while_writing() {
        // One byte through this pipe sets the order: the parent sends the kill only after the
        // child has opened the output and written its 100000 bytes.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            OutputFile f;
            std::string error;
            if (!f.open(dir() / "OUT", true, error) || !f.write(std::string(100000, 'x'), error))
                ::_exit(1);
            char c = 1;
            if (::write(ready[1], &c, 1) != 1) ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::kill(pid, SIGKILL);
        // SIGKILL runs no destructors, so what remains is what the system itself leaves. Once
        // waitpid returns the child is gone, and its open files and locks with it.
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(ready[0]);
        ::close(ready[1]);
    }
};

TEST_F(OutputFiles, AWriterKilledPartWayLeavesTheOldFileAndNoScratchFile) {
    write_bytes(dir() / "OUT", {'O', 'L', 'D'});
    killed_while_writing();
    EXPECT_EQ(names(), std::vector<std::string>{"OUT"});
    EXPECT_EQ(text_of_file(dir() / "OUT"), "OLD");
}

TEST_F(OutputFiles, HiddenScratchNamesOfKilledWritersGoAtTheNextOutput) {
    use_named_scratch_files(true);
    killed_while_writing();
    ASSERT_EQ(names().size(), 1u) << "the named scratch file of the killed writer";
    // rfind with position 0 can match only at the start, so a result of 0 means the name begins
    // with this prefix.
    EXPECT_EQ(names()[0].rfind(".OUT.wq-new-", 0), 0u) << names()[0];
    // An earlier version's scratch names go too; one still held is kept.
    write_bytes(dir() / "OUT.wq-new-abc123", {'x'});
    write_bytes(dir() / ".HELD.wq-new-XYZ789", {'x'});
    const int held = ::open((dir() / ".HELD.wq-new-XYZ789").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // A flock lock goes with the open that took it. The child inherits this descriptor, but a
    // fresh open of the same file there still finds it locked.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t pid = ::fork();  // the lock belongs to another process
    if (pid == 0) {
        OutputFile f;
        std::string error;
        ::_exit(f.open(dir() / "NEW", true, error) && f.write("new", error) && f.commit(error) ? 0
                                                                                               : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    ::close(held);
    // Opening NEW cleared the scratch names left for OUT, a different target, both with and
    // without the leading dot. Only the locked one stays.
    EXPECT_EQ(names(), (std::vector<std::string>{".HELD.wq-new-XYZ789", "NEW"}));
    EXPECT_EQ(text_of_file(dir() / "NEW"), "new");
}

TEST_F(OutputFiles, ReplacedWholeOrRefused) {
    for (bool named : {false, true}) {
        use_named_scratch_files(named);
        std::string error;
        {
            OutputFile f;
            ASSERT_TRUE(f.open(dir() / "A", true, error)) << error;
            ASSERT_TRUE(f.write("first", error));
            EXPECT_FALSE(fs::exists(dir() / "A")) << "nothing under the name before commit";
            ASSERT_TRUE(f.commit(error)) << error;
        }
        EXPECT_EQ(text_of_file(dir() / "A"), "first");
        // A file replaced keeps its permissions.
        fs::permissions(dir() / "A", fs::perms::owner_read | fs::perms::owner_write);
        {
            OutputFile f;
            ASSERT_TRUE(f.open(dir() / "A", true, error)) << error;
            ASSERT_TRUE(f.write("first", error));
            ASSERT_TRUE(f.commit(error)) << error;
        }
        EXPECT_EQ(fs::status(dir() / "A").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
        {
            // Leaving this block without a commit destroys the output, and "second" must go with
            // it.
            OutputFile f;
            ASSERT_TRUE(f.open(dir() / "A", true, error));
            ASSERT_TRUE(f.write("second", error));
        }  // dropped
        EXPECT_EQ(text_of_file(dir() / "A"), "first");
        // With false as the second argument an existing file is refused instead of replaced.
        OutputFile keep;
        EXPECT_FALSE(keep.open(dir() / "A", false, error));
        EXPECT_EQ(error, "File exists");
        EXPECT_FALSE(keep.open(dir(), true, error));
        EXPECT_EQ(error, "it is a directory");
        EXPECT_EQ(names(), std::vector<std::string>{"A"}) << named;
        // The second round expects no A before its first commit, so the name has to be free again.
        fs::remove(dir() / "A");
    }
}

TEST_F(OutputFiles, AFifoAndADeviceAreWrittenStraightThrough) {
    const fs::path fifo = dir() / "FIFO";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = ::fork();
    // Opening a FIFO for writing normally waits for a reader, so the child has to be there before
    // the parent opens it.
    if (pid == 0) {
        ::_exit(text_of_file(fifo) == "through" ? 0 : 1);
    }
    std::string error;
    OutputFile f;
    ASSERT_TRUE(f.open(fifo, true, error)) << error;
    EXPECT_TRUE(f.straight());
    ASSERT_TRUE(f.write("through", error));
    // f is still alive at the waitpid below, so the end of file the reader waits for has to come
    // from commit, not from the destructor.
    ASSERT_TRUE(f.commit(error)) << error;
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    OutputFile full;
    ASSERT_TRUE(full.open("/dev/full", true, error)) << error;
    EXPECT_FALSE(full.write("x", error));
    EXPECT_EQ(error, "No space left on device");
    // The path must still name the character device: a replacement by rename would have left a
    // regular file there.
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The scratch directory of a run killed part-way is removed by the next
// one made there, once it has lain a minute untouched; one whose maker
// still runs is kept however old.
TEST_F(OutputFiles, AScratchDirectoryAKillLeftGoesWithTheNextOne) {
    ::setenv("TMPDIR", dir().c_str(), 1);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ScratchDirectory d;
        std::string error;
        if (!d.make(error)) ::_exit(1);
        std::ofstream(d.path() + "/pages.gpx") << "a copy of the pages";
        char c = 1;
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(names().size(), 1u);
    const fs::path left = dir() / names()[0];
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    std::string error;
    {
        ScratchDirectory soon;
        ASSERT_TRUE(soon.make(error)) << error;
        EXPECT_TRUE(fs::exists(left)) << "left a minute untouched first";
        fs::last_write_time(left, old);
        fs::last_write_time(soon.path(), old);
        ScratchDirectory next;
        ASSERT_TRUE(next.make(error)) << error;
        EXPECT_FALSE(fs::exists(left));
        EXPECT_TRUE(fs::exists(soon.path())) << "its maker still runs";
    }
    ::unsetenv("TMPDIR");
    EXPECT_TRUE(names().empty());
}

// /dev/fd/N is the process's descriptor N, a link that is never replaced:
// the output is written into that descriptor, however the name reaches it
// (a relative name, a linked directory on the way), and so are /dev/stdin
// and its kin. Nothing is made or replaced in /dev.
TEST_F(OutputFiles, ANameOfTheProcesssOwnDescriptorIsThatDescriptor) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const std::string n = std::to_string(pipe_ends[1]);
    fs::create_directory_symlink("/dev", dir() / "devices");
    const fs::path up = fs::path("/dev/fd").lexically_relative(fs::current_path());
    // The standard input for the while of the test is the pipe's end too.
    const int input = ::dup(STDIN_FILENO);
    ASSERT_GE(input, 0);
    ASSERT_EQ(::dup2(pipe_ends[1], STDIN_FILENO), STDIN_FILENO);
    const std::string names[] = {
        "/dev/fd/" + n,
        "/proc/self/fd/" + n,
        (up / n).string(),
        "devices/fd/" + n,
        "devices/./fd/../fd/" + n,
        "/dev/stdin",
        "devices/stdin",
        "//dev//stdin",
    };
    for (const std::string& name : names) {
        std::string error;
        OutputFile f;
        ASSERT_TRUE(f.open(name, true, error)) << name << ": " << error;
        EXPECT_TRUE(f.straight()) << name;
        ASSERT_TRUE(f.write("through", error)) << name << ": " << error;
        ASSERT_TRUE(f.commit(error)) << name << ": " << error;
        char got[16] = {};
        EXPECT_EQ(::read(pipe_ends[0], got, sizeof got), 7) << name;
        EXPECT_EQ(std::string(got), "through") << name;
    }
    ::dup2(input, STDIN_FILENO);
    ::close(input);
    EXPECT_TRUE(fs::is_symlink("/dev/stdin"));
    ::close(pipe_ends[1]);
    ::close(pipe_ends[0]);
    std::string error;
    OutputFile f;
    EXPECT_FALSE(f.open("/dev/fd/999", true, error));
    EXPECT_EQ(error, "Bad file descriptor");
}

}  // namespace
}  // namespace wq::test
