/*
 * Keeps the numbers behind a list and a focus ring valid while moves are applied. ListView changes
 * its selection only through select, which clamps it and scrolls, so the selected entry stays
 * within the visible rows. FocusRing wraps at its ends instead of stopping. Both raise a count
 * below 1 to 1, which keeps the clamp bounds in order.
 */
#include "ui/list_model.h"

#include <algorithm>

namespace wq {

Move move_of(std::span<const EventMove> table, int event) {
    // The first matching row wins if an event is listed twice.
    for (const EventMove& e : table)
        if (e.event == event) return e.move;
    return Move::none;
}

ListView::ListView(int count, int rows, int selected)
    : count_(std::max(count, 1)), rows_(std::max(rows, 1)) {
    select(selected);
}

int ListView::bottom() const {
    return std::min(top_ + rows_ - 1, count_);
}

int ListView::entry_at_row(int row) const {
    if (row < 1 || row > rows_) return 0;
    const int entry = top_ + row - 1;
    return entry <= count_ ? entry : 0;
}

void ListView::select(int entry) {
    selected_ = std::clamp(entry, 1, count_);
    if (selected_ < top_) top_ = selected_;
    // With 5 rows and top 1, selecting entry 7 gives top 3, so 7 is on the last row.
    if (selected_ > top_ + rows_ - 1) top_ = selected_ - rows_ + 1;
}

void ListView::apply(Move move) {
    switch (move) {
        case Move::previous:
            select(selected_ - 1);
            break;
        case Move::next:
            select(selected_ + 1);
            break;
        case Move::first:
            select(1);
            break;
        case Move::last:
            select(count_);
            break;
        case Move::page_up:
            select(selected_ - rows_);
            break;
        // With 20 entries and 5 rows the last page starts at 16: 14 goes to 19, but 18 goes back
        // to 16. In a list shorter than a page the target falls below 1 and select clamps it.
        case Move::page_down:
            // The top entry of the last whole page is as far as a page goes:
            // from there on it goes back to that entry.
            select(selected_ < count_ - (rows_ - 1) ? selected_ + rows_ : count_ - (rows_ - 1));
            break;
        case Move::none:
        case Move::accept:
        case Move::leave:
            break;
    }
}

FocusRing::FocusRing(int count, int current) : count_(std::max(count, 1)) {
    focus(current);
}

void FocusRing::focus(int place) {
    current_ = std::clamp(place, 1, count_);
}

void FocusRing::apply(Move move) {
    switch (move) {
        case Move::previous:
            current_ = current_ == 1 ? count_ : current_ - 1;
            break;
        case Move::next:
            current_ = current_ == count_ ? 1 : current_ + 1;
            break;
        case Move::first:
            current_ = 1;
            break;
        case Move::last:
            current_ = count_;
            break;
        // prompt_key relies on this: it also applies Move::none.
        default:
            break;
    }
}

}  // namespace wq
