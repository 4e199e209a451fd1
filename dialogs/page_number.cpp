/*
 * Turns typed page text into a record number and sorts record numbers against the book's page
 * range.
 */
#include "dialogs/page_number.h"

#include <cmath>

#include "util/number.h"

namespace wq {

PageCheck page_check(int record, const BookControlRecord& control) {
    if (record < 2) return PageCheck::below_first;
    if (record > control.record_count) return PageCheck::above_last;
    return PageCheck::in_book;
}

int typed_page_record(std::string_view text, PageEntry entry) {
    const double n = read_number(text);
    // The default rounding mode takes halves to the even number.
    const double record =
        entry == PageEntry::field ? std::nearbyint(n + 1.0) : std::nearbyint(n) + 1.0;
    // Tested before the cast, because converting a double beyond int's range is undefined; 40000
    // gives 0, which page_check reports as below_first.
    return fits_int16(record) ? static_cast<int>(record) : 0;
}

}  // namespace wq
