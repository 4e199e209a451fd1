#pragma once
#include <optional>

// What the commands share: the settings, the colours, the record buffers of
// the current book and the open files. The dispatcher owns one Shared and
// hands it to every operation by reference.
#include "book/book_file.h"
#include "book/records.h"
#include "engine/triplet.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace wq {

struct Ui;

struct Shared {
    // A Shared without a screen serves the book layer alone (tools, fuzzing);
    // only the dialogs ask for the user interface, and they always have one.
    Shared() = default;
    explicit Shared(Ui& u) : ui_(&u) {}
    Ui& ui() const { return *ui_; }
    bool has_ui() const { return ui_ != nullptr; }
    SettingsRecord settings;
    ColourScheme colours;
    BookControlRecord control;
    WaypointRecord waypoint;
    NoteRecord note;
    BookFile book_file;     // the open book (128-byte records) and its lock
    RecordFile notes_file;  // its notes (256-byte records)
    RecordFile old_book;    // an old-format book being converted
    RecordFile scratch;     // QZ50RELA.DAT of the vicinity report and float plan
    PrinterDevice printer;  // the printer port while a report is delivered
    // The open book's triplet and crossing reference (the median position
    // of its pages), set by open_book and update_crossing_reference: the
    // conversions of the commands take them from here.
    std::optional<Triplet> triplet;
    std::optional<Position> reference;

    // Closes every open file.
    void close_all_files() {
        book_file.close();
        notes_file.close();
        old_book.close();
        scratch.close();
        printer.close();
    }

  private:
    Ui* ui_ = nullptr;
};

}  // namespace wq
