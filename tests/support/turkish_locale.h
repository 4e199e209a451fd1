#pragma once
// A Turkish single-byte locale (ISO-8859-9) made for one test and set for
// the whole process, the harshest case for byte upper-casing: its toupper
// turns 'i' into a byte above 127 (dotted capital I) and the accented
// letters above 127 into other bytes above 127, while the program's texts
// are PC character set bytes whose case must not follow any locale. The
// locale is compiled into a temporary directory with localedef, so the test
// does not depend on the locales the machine happens to have.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace wq::test {

// The locale is made in the scratch directory of TempDirTest.
class TurkishLocaleTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        dir_ = dir();
        const std::string made = (dir_ / kName).string();
        const std::string messages = (dir_ / "localedef.out").string();
        const std::string command =
            "localedef -i tr_TR -f ISO-8859-9 '" + made + "' >'" + messages + "' 2>&1";
        // Status 1 is warnings only (characters the charset lacks): the
        // locale is made. Anything else is a failure to be told as such,
        // not taken for a locale that upper-cases wrongly.
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1)
            << "localedef could not make " << kName << " (package locales), status " << status
            << ":\n"
            << file_text(messages);
        if (const char* old = std::getenv("LOCPATH")) old_locpath_ = old;
        ::setenv("LOCPATH", dir_.c_str(), 1);
        ASSERT_NE(std::setlocale(LC_ALL, kName), nullptr)
            << "the locale " << kName << " made by localedef does not load";
        // The premise: this locale's own upper-casing leaves ASCII. The
        // letters come through volatiles: an optimizing compiler answers
        // toupper of a constant with the C locale's upper-casing, not with
        // the locale set at run time.
        volatile int small_i = 'i';
        volatile int e_acute = 0xE9;
        ASSERT_EQ(std::toupper(small_i), 0xDD);
        ASSERT_EQ(std::toupper(e_acute), 0xC9);
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        if (old_locpath_.empty())
            ::unsetenv("LOCPATH");
        else
            ::setenv("LOCPATH", old_locpath_.c_str(), 1);
        TempDirTest::TearDown();
    }

  private:
    static std::string file_text(const std::string& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static constexpr const char* kName = "tr_TR.ISO-8859-9";
    std::filesystem::path dir_;
    std::string old_locpath_;
};

}  // namespace wq::test
