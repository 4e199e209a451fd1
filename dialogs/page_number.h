#pragma once
// A page number typed by the user, as the record of the book it names, and
// whether that record is a page: page n of a book is record n + 1 of its
// file, and the pages are records 2 .. control.record_count.
#include <string_view>

#include "book/records.h"

namespace wq {

// Where a record number lies against the pages of a book.
enum class PageCheck {
    in_book,      // a page: records 2 .. control.record_count
    below_first,  // record 1 (the control record) or below
    above_last,   // beyond control.record_count
};

// Whether record number `record` is a page of the book whose control record
// is `control`.
PageCheck page_check(int record, const BookControlRecord& control);

// How the typed number becomes a whole record number. A page field (the
// page selection, the calculator, the float plan's origin) takes the number
// plus 1 to the nearest whole number; a list of pages (the float plan's
// stops) takes each page to the nearest whole number and then adds 1. Both
// take halves to the even number, so they differ for halves: 6.5 is record
// 8 in a field and record 7 in a list.
enum class PageEntry { field, list };

// The record number of the page typed as `text` (read as a number from its
// start; no number reads as 0). A number too large for the 16-bit page
// counter is no page of any book: it gives 0, which page_check refuses as it
// refuses any number outside the book.
int typed_page_record(std::string_view text, PageEntry entry);

}  // namespace wq
