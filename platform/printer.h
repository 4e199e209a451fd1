#pragma once
// The printer ports. A DOS program opens "LPT1:" as a file and sends it raw
// bytes; here the bytes go to LPTn.PRN in the current directory (appended, so
// nothing printed earlier is lost), to the file named by WAVEQUILLBOOK_LPTn,
// or, when that variable starts with '|', into the standard input of a
// command (for example a raw print queue). A file name ending in ".pdf" is a
// PDF destination: the reports layer draws each report there as pages (the
// device itself only carries raw bytes).
//
// The device is a sink for a report composed beforehand: it is opened, takes
// the bytes and is closed again, and every step says in plain words why it
// failed. A command that stops reading, never reads or never ends cannot hold
// the program: a write that makes no progress and the wait for the command
// after its input is closed both end after a time limit (30 seconds unless
// set), and the command is then stopped.
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace wq {

enum class PrinterKind {
    file,     // raw bytes appended to a file (LPTn.PRN or the one named)
    command,  // raw bytes into the standard input of a command
    pdf,      // a file ending in ".pdf": each report replaces it as a PDF
};

// Where the bytes of one printer port go.
struct PrinterTarget {
    PrinterKind kind = PrinterKind::file;
    std::string port;            // "LPT1".."LPT3"
    std::filesystem::path path;  // the file of `file` and `pdf`
    std::string command;         // the command line of `command`
    std::string description;     // for messages: the path, or the command in words
    // The file was named in WAVEQUILLBOOK_LPTn: the user's choice, followed
    // through links and taken whatever it is (a FIFO, a device). The default
    // LPTn.PRN is appended to only as a regular file of its own or made new,
    // never through a link planted under the name.
    bool named = false;
};

// Resolves a port name ("LPT1:".."LPT3:", case ignored, the colon optional)
// by the environment: WAVEQUILLBOOK_LPTn, blanks around it ignored; unset or
// blank gives LPTn.PRN in the current directory. False with the reason when
// the name is not a printer port or the setting names nothing usable.
bool printer_target(std::string_view port, PrinterTarget& target, std::string& error);

constexpr std::chrono::milliseconds kPrinterTimeLimit{30000};

class PrinterDevice {
  public:
    PrinterDevice() = default;
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;
    ~PrinterDevice();

    // Opens a port by name for raw bytes. False with the reason when the name
    // is not a printer port, names a PDF destination, or the destination
    // cannot be opened (or the command started).
    bool open(std::string_view port, std::string& error);
    // Opens a resolved file or command target (a PDF target is refused).
    bool open(const PrinterTarget& target, std::string& error);
    bool is_open() const { return fd_ >= 0; }
    // Sends all of `bytes`. False with the reason in `error` when the
    // destination refused them, made no progress within the time limit, or
    // an earlier write failed (its reason then). A file written to in part
    // is cut back to where this opening began, so a failed report leaves
    // nothing half-printed behind.
    bool write(std::string_view bytes, std::string& error);
    // Closes and, for a command, waits for it to end (within the time limit,
    // after which it is stopped). False with the reason of the first failure
    // since the opening in `error`: a full disk, a command that stopped
    // reading, ended with a non-zero status or did not end in time.
    bool close(std::string& error);

    // The time a write may stall and a command may take to end.
    void set_time_limit(std::chrono::milliseconds limit) { limit_ = limit; }
    std::chrono::milliseconds time_limit() const { return limit_; }
    // The clock the time limit goes by (the system's unless set); it must
    // outlive the device.
    void set_clock(Clock& clock) { clock_ = &clock; }
    Clock& clock() const { return *clock_; }

  private:
    bool fail(std::string why);
    bool start_command(const std::string& command, std::string& error);
    bool finish();  // close() with the reason kept in error_
    void stop_command();

    int fd_ = -1;
    bool pipe_ = false;
    bool failed_ = false;
    bool timed_out_ = false;
    off_t start_ = -1;             // a regular file's length at the opening, else -1
    pid_t pid_ = -1;               // the command behind a '|' destination
    std::FILE* errors_ = nullptr;  // what the command wrote on stderr
    std::string error_;
    std::string destination_;  // the file or command, for messages
    std::chrono::milliseconds limit_ = kPrinterTimeLimit;
    Clock* clock_ = &system_clock();
};

}  // namespace wq
