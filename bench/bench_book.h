#pragma once
// The book the report benchmarks run on: a fresh directory that is drive C:
// while it lives, QZ50BOOK.ABC on 7980 W Y written into it, and the
// settings that find it there; and the engine set up for 7980 W Y.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <streambuf>
#include <system_error>
#include <vector>

#include "book/records.h"
#include "engine/engine.h"
#include "settings/settings.h"
#include "tests/support/book_files.h"
#include "tests/support/triplet.h"
#include "util/fixed_text.h"

namespace wq::bench {

// A fresh directory under /tmp, the current one while it lives, removed
// with all it holds at the end.
class BenchDirectory {
  public:
    BenchDirectory() {
        char pattern[] = "/tmp/wq-bench-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    ~BenchDirectory() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    BenchDirectory(const BenchDirectory&) = delete;
    BenchDirectory& operator=(const BenchDirectory&) = delete;

  private:
    std::filesystem::path dir_, old_;
};

// QZ50BOOK.ABC in the current directory: a control record for 7980 W Y,
// then the pages, as the tests' book files write it.
inline void write_bench_book(const std::vector<WaypointRecord>& pages) {
    test::write_book_file(
        "QZ50BOOK.ABC",
        test::book_control("7980WY", static_cast<int>(pages.size()) + 1, 0, "01-02-03"), pages);
}

// Drive C:, book suffix ABC and the 7980 W Y triplet.
inline void set_bench_settings(SettingsRecord& s) {
    set_text(s.data_drive, "C:");
    set_text(s.book_suffix, "ABC");
    set_text(s.chain_gri, "7980");
    s.chain_index = 8;
    s.secondary1 = 'W';
    s.secondary2 = 'Y';
}

// A stream buffer that counts what it is given and keeps none of it.
class CountingBuf : public std::streambuf {
  public:
    std::size_t bytes = 0;

  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += static_cast<std::size_t>(n);
        return n;
    }
    int overflow(int c) override {
        ++bytes;
        return c;
    }
};

// loran_calc's default triplet: 7980 W Y, no magnetic correction.
inline void set_bench_triplet() {
    test::set_triplet("7980WY");
}

}  // namespace wq::bench
