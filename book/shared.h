#pragma once
// What the commands share: the settings, the colours, the record buffers of
// the current book and the open files. The dispatcher owns one Shared and
// hands it to every operation by reference.
#include "book/records.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace wq {

struct Ui;

struct Shared {
    explicit Shared(Ui& u) : ui(u) {}
    Ui& ui;
    SettingsRecord settings;
    ColourScheme colours;
    BookControlRecord control;
    WaypointRecord waypoint;
    NoteRecord note;
    RecordFile book_file;   // the open book (128-byte records)
    RecordFile notes_file;  // its notes (256-byte records)
    RecordFile old_book;    // an old-format book being converted
    RecordFile scratch;     // QZ50RELA.DAT of the vicinity report and float plan

    // Closes every open file.
    void close_all_files() {
        book_file.close();
        notes_file.close();
        old_book.close();
        scratch.close();
    }
};

}  // namespace wq
