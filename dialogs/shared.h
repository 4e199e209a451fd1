#pragma once
// What the commands share: the book values (book/book_state.h), the screen,
// the colours, the printer port and the scratch files. The dispatcher owns
// one Shared and hands it to every operation by reference; the book layer's
// calls take it as the BookState it is.
#include <string>

#include "book/book_state.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace wq {

struct Ui;

struct Shared : BookState {
    // A Shared without a screen serves what draws nothing (the printer
    // delivery); only the dialogs ask for the user interface, and they
    // always have one.
    Shared() = default;
    explicit Shared(Ui& u) : ui_(&u) {}
    Ui& ui() const { return *ui_; }
    bool has_ui() const { return ui_ != nullptr; }
    ColourScheme colours;
    RecordFile old_book;    // an old-format book being converted
    RecordFile scratch;     // QZ50RELA.DAT of the vicinity report and float plan
    PrinterDevice printer;  // the printer port while a report is delivered

    // Closes every open file.
    void close_all_files() {
        close_book_files();
        old_book.close();
        scratch.close();
        // A report's printing failure was told when it was delivered.
        std::string unused;
        printer.close(unused);
    }

  private:
    Ui* ui_ = nullptr;
};

}  // namespace wq
