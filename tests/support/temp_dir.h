#pragma once
// A fresh directory made current for one test (drive C is the current
// directory), removed afterwards; the drive and printer variables of the
// environment are cleared so that the machine's own settings do not leak in.
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace wq::test {

inline void clear_platform_environment() {
    for (char d = 'A'; d <= 'Z'; ++d) {
        std::string var = std::string("WAVEQUILLBOOK_DRIVE_") + d;
        ::unsetenv(var.c_str());
    }
    for (const char* v : {"WAVEQUILLBOOK_LPT1", "WAVEQUILLBOOK_LPT2", "WAVEQUILLBOOK_LPT3"})
        ::unsetenv(v);
}

class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_platform_environment();
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/wqtest.XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        ASSERT_NE(::mkdtemp(buf.data()), nullptr);
        dir_ = buf.data();
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        clear_platform_environment();
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        // Read-only files and directories left by a test must not stop the
        // clean-up.
        for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir_, ec);
    }

    const std::filesystem::path& dir() const { return dir_; }

    static void write_bytes(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    static std::vector<uint8_t> bytes_of(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
    static std::string text_of_file(const std::filesystem::path& p) {
        std::vector<uint8_t> b = bytes_of(p);
        return std::string(b.begin(), b.end());
    }
    // Runs `check` in a child process without root's power to write any
    // file (permission bits do not bind root), and returns what it returned.
    // The temporary directory is opened to that user first.
    bool as_plain_user(const std::function<bool()>& check) {
        if (::geteuid() == 0) std::filesystem::permissions(dir_, std::filesystem::perms::all);
        pid_t pid = ::fork();
        if (pid == 0) {
            bool ok = true;
            if (::geteuid() == 0)
                ok = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(ok && check() ? 0 : 1);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    std::filesystem::path dir_;
    std::filesystem::path old_;
};

}  // namespace wq::test
