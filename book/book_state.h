#pragma once
#include <optional>

// The book values of a program, with or without a screen: the settings, the
// record buffers of the current book and its open files, its triplet and its
// crossing reference. The book layer's calls (book/book.h) work on one; the
// commands' Shared (dialogs/shared.h) holds it together with the screen,
// the colours, the printer and the scratch files.
#include "book/book_file.h"
#include "book/crossing_reference.h"
#include "book/records.h"
#include "engine/triplet.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace wq {

struct BookState {
    BookState() = default;
    // `control` names a part of this very value.
    BookState(const BookState&) = delete;
    BookState& operator=(const BookState&) = delete;
    BookState(BookState&&) = delete;
    BookState& operator=(BookState&&) = delete;
    ~BookState() = default;

    SettingsRecord settings;
    WaypointRecord waypoint;
    NoteRecord note;
    BookFile book_file;  // the open book (128-byte records) and its lock
    // The book's control record, one in memory: record 1 as open_book read
    // it under the lock, changed by this program only as it writes it.
    BookControlRecord& control = book_file.control;
    RecordFile notes_file;  // its notes (256-byte records)
    // The open book's triplet and crossing reference (the median position
    // of its pages), set by open_book and update_crossing_reference and
    // kept in step by append_waypoint: the conversions of the commands take
    // them from here. `crossing` holds the pages' positions `reference` is
    // taken from.
    std::optional<Triplet> triplet;
    std::optional<Position> reference;
    CrossingReference crossing;

    // Closes the book and its notes.
    void close_book_files() {
        book_file.close();
        notes_file.close();
    }
};

}  // namespace wq
