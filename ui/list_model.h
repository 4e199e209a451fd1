#pragma once
// Small pure models behind the dialogs' lists and focus: which entry is
// selected and which are shown, which place has the focus, and what each
// event does to them, apart from any drawing. A dialog keeps one of these,
// looks its events up in its own event table and draws what the model says.
#include <span>

namespace wq {

// What an event does to a list or a focus ring.
enum class Move {
    none,
    previous,  // a list stops at its first entry, a ring goes round
    next,      // a list stops at its last entry, a ring goes round
    first,
    last,
    page_up,    // a list: one page back, at most to the first entry
    page_down,  // a list: one page on while a whole page lies below, else the last page's top
    accept,     // the dialog takes what is selected or focused
    leave,      // the dialog ends with nothing changed
};

// One row of a dialog's event table: a window_do event code and its move.
struct EventMove {
    int event;
    Move move;
};

// The move of `event` in `table`; Move::none when the table has none.
Move move_of(std::span<const EventMove> table, int event);

// A scrolling list of `count` entries (1..count), `rows` of them shown at a
// time from `top`. The selection is always among the entries shown.
class ListView {
  public:
    // The list with `selected` (clamped to the entries) shown as near the
    // top as the selection allows.
    ListView(int count, int rows, int selected = 1);

    int count() const { return count_; }
    int rows() const { return rows_; }
    int selected() const { return selected_; }
    int top() const { return top_; }
    // The last entry shown: top + rows - 1, or the last entry of a short list.
    int bottom() const;
    // The entry on visible row `row` (1..rows), 0 for a row below the last
    // entry or outside the list.
    int entry_at_row(int row) const;

    // Selects `entry` (clamped to 1..count) and scrolls no more than it
    // takes to show it.
    void select(int entry);
    // Applies a move; accept, leave and none change nothing.
    void apply(Move move);

  private:
    int count_, rows_, selected_ = 1, top_ = 1;
};

// A ring of `count` focus places (1..count): previous and next go round the
// ends. first and last jump there; other moves change nothing.
class FocusRing {
  public:
    explicit FocusRing(int count, int current = 1);
    int count() const { return count_; }
    int current() const { return current_; }
    void focus(int place);  // clamped to 1..count
    void apply(Move move);

  private:
    int count_, current_ = 1;
};

}  // namespace wq
