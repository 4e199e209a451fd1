// The alert box: a modal message with up to three push buttons.
//
// The corners given are those of the box's interior, as every dialog states
// its alert boxes; the frame lies one cell outside. (Read as the outer
// corners, the four-row boxes of "BAD TIME DELAY" or "enter another?" would
// fail the three-row rule and never show, and the help boxes would lose
// their last lines.) The box opens as window kAlertHandle, which the
// program's own dialogs leave free, and closes before alert_box returns, so
// the window that was current before is current again.
#include <algorithm>
#include <vector>

#include "ui/list_model.h"
#include "ui/window_state.h"
#include "util/ascii.h"
#include "util/text.h"

namespace wq {

namespace {

constexpr int kAlertFore = 0;       // black text
constexpr int kAlertBack = 7;       // on white
constexpr int kAlertHighlight = 4;  // the focused button's brackets

// The keys of the box: the focus goes round the buttons.
constexpr EventMove kAlertKeys[] = {
    {kEvTab, Move::next},     {kEvShiftTab, Move::previous}, {kEvEnter, Move::accept},
    {kEvSpace, Move::accept}, {kEvEscape, Move::leave},
};

// Blanks around the title do not count ("Cancel" and " CANCEL " alike).
bool is_cancel(std::string_view t) {
    return upper_ascii(trim(t, kSpaces)) == "CANCEL";
}

}  // namespace

int alert_box(Ui& ui, int style, std::string_view text, int row1, int col1, int row2, int col2,
              std::string_view button1, std::string_view button2, std::string_view button3) {
    std::vector<std::string> titles;
    if (button1.empty()) {
        titles.emplace_back("OK");
    } else {
        titles.emplace_back(button1.substr(0, kButtonTitleMax));
        if (!button2.empty()) {
            titles.emplace_back(button2.substr(0, kButtonTitleMax));
            if (!button3.empty()) titles.emplace_back(button3.substr(0, kButtonTitleMax));
        }
    }
    const int n = static_cast<int>(titles.size());
    int lengths = 0;
    for (const std::string& t : titles) lengths += static_cast<int>(t.size());

    // The box must lie on the screen below the menu bar row and leave room
    // for a line of text, the separator and the buttons with some space.
    const int height = row2 - row1 + 1;
    const int width = col2 - col1 + 1;
    if (row1 < 2 || row2 > kScreenRows || col1 < 1 || col2 > kScreenCols) return 0;
    if (height < 3 || width < 3 + lengths + 7 * n) return 0;

    // The dialog that called us may still read its last event afterwards.
    struct Details {
        int code, button, field, row, col, scroll;
    };
    WindowState& st = *ui.windows;
    const Details saved{st.event_code, st.event_button, st.event_field,
                        st.event_row,  st.event_col,    st.event_scroll};

    window_open(ui, kAlertHandle, row1, col1, row2, col2, kAlertFore, kAlertBack, kAlertFore,
                kAlertBack, kAlertHighlight, false, false, false, true, 1, "");
    if (window_current(ui) != kAlertHandle) return 0;

    window_locate(ui, 1, 1);
    WindowInfo& w = *detail::current_window(ui);
    // Text never runs into the separator and the buttons, not even a line
    // that wraps or continues past the last text row: it is cut there.
    w.print_limit = height - 2;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = text.find('|', start);
        std::string_view line = text.substr(
            start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        if (w.print_row > w.print_limit) break;
        window_print(ui, style, line);
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    window_hline(ui, height - 1);

    const int s = (width - (lengths + 4 * n)) / (n + 1);
    int col = s + 1;
    for (int i = 0; i < n; ++i) {
        button_open(ui, i + 1, i == 0 ? 2 : 1, titles[static_cast<std::size_t>(i)], height, col,
                    height, col + static_cast<int>(titles[static_cast<std::size_t>(i)].size()) + 3,
                    kPushButton);
        col += s + static_cast<int>(titles[static_cast<std::size_t>(i)].size()) + 4;
    }

    FocusRing focus(n);
    int chosen = -1;
    while (chosen < 0) {
        const int event = detail::window_event(ui, 0, false);
        const Move move = move_of(kAlertKeys, event);
        if (event == kEvButton) {
            chosen = dialog_event(ui, 1);
        } else if (move == Move::accept) {
            chosen = focus.current();
        } else if (move == Move::leave) {
            chosen = 0;
            for (int i = 0; i < n; ++i)
                if (is_cancel(titles[static_cast<std::size_t>(i)])) {
                    chosen = i + 1;
                    break;
                }
        } else if (move != Move::none) {
            // The focused button's brackets follow the focus round.
            button_put_state(ui, focus.current(), 1);
            focus.apply(move);
            button_put_state(ui, focus.current(), 2);
        }
    }
    window_close(ui, kAlertHandle);

    st.event_code = saved.code;
    st.event_button = saved.button;
    st.event_field = saved.field;
    st.event_row = saved.row;
    st.event_col = saved.col;
    st.event_scroll = saved.scroll;
    return chosen;
}

}  // namespace wq
