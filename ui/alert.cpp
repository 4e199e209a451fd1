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

#include "ui/field_dialog.h"
#include "ui/list_model.h"
#include "ui/window_state.h"
#include "util/ascii.h"
#include "util/text.h"

namespace wq {

namespace {

constexpr int kAlertFore = 0;       // black text
constexpr int kAlertBack = 7;       // on white
constexpr int kAlertHighlight = 4;  // the focused button's brackets

// The buttons' handles, in their ring order; the arrows lead nowhere, and
// Tab and Shift-Tab go round the ring.
constexpr int kAlertButtons[] = {1, 2, 3};
constexpr PlaceSteps kAlertSteps[] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};

// Blanks around the title do not count ("Cancel" and " CANCEL " alike).
bool is_cancel(std::string_view t) {
    return upper_ascii(trim(t, kSpaces)) == "CANCEL";
}

// The titles of the buttons shown: "OK" alone for an empty first title;
// an empty second title drops the third.
std::vector<std::string> button_titles(std::string_view button1, std::string_view button2,
                                       std::string_view button3) {
    std::vector<std::string> titles;
    if (button1.empty()) {
        titles.emplace_back("OK");
        return titles;
    }
    titles.emplace_back(button1.substr(0, kButtonTitleMax));
    if (button2.empty()) return titles;
    titles.emplace_back(button2.substr(0, kButtonTitleMax));
    if (!button3.empty()) titles.emplace_back(button3.substr(0, kButtonTitleMax));
    return titles;
}

// The lines of `text` (split at '|') from the first interior row, with
// window_print in `style`. Text never runs into the separator and the
// buttons, not even a line that wraps or continues past the last text row:
// it is cut there.
void print_alert_text(Ui& ui, int style, std::string_view text, int height) {
    window_locate(ui, 1, 1);
    WindowInfo& w = *detail::current_window(ui);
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
}

// The buttons on the last interior row, evenly spaced, the first focused.
void open_alert_buttons(Ui& ui, const std::vector<std::string>& titles, int lengths, int width,
                        int height) {
    const int n = static_cast<int>(titles.size());
    const int s = (width - (lengths + 4 * n)) / (n + 1);
    int col = s + 1;
    for (int i = 0; i < n; ++i) {
        const int length = static_cast<int>(titles[static_cast<std::size_t>(i)].size());
        button_open(ui, i + 1, i == 0 ? 2 : 1, titles[static_cast<std::size_t>(i)], height, col,
                    height, col + length + 3, kPushButton);
        col += s + length + 4;
    }
}

// The answer Escape gives: the button titled "Cancel", or 0.
int escape_answer(const std::vector<std::string>& titles) {
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (is_cancel(titles[i])) return static_cast<int>(i) + 1;
    return 0;
}

// The last event of the dialog that called the box, which it may still
// read afterwards.
struct LastEvent {
    explicit LastEvent(const WindowState& st)
        : code(st.event_code),
          button(st.event_button),
          field(st.event_field),
          row(st.event_row),
          col(st.event_col),
          scroll(st.event_scroll) {}
    void restore(WindowState& st) const {
        st.event_code = code;
        st.event_button = button;
        st.event_field = field;
        st.event_row = row;
        st.event_col = col;
        st.event_scroll = scroll;
    }
    int code, button, field, row, col, scroll;
};

}  // namespace

int alert_box(Ui& ui, int style, std::string_view text, int row1, int col1, int row2, int col2,
              std::string_view button1, std::string_view button2, std::string_view button3) {
    const std::vector<std::string> titles = button_titles(button1, button2, button3);
    const int n = static_cast<int>(titles.size());
    int lengths = 0;
    for (const std::string& t : titles) lengths += static_cast<int>(t.size());

    // The box must lie on the screen below the menu bar row and leave room
    // for a line of text, the separator and the buttons with some space.
    const int height = row2 - row1 + 1;
    const int width = col2 - col1 + 1;
    if (row1 < 2 || row2 > kScreenRows || col1 < 1 || col2 > kScreenCols) return 0;
    if (height < 3 || width < 3 + lengths + 7 * n) return 0;

    WindowState& st = *ui.windows;
    const LastEvent saved(st);

    window_open(ui, kAlertHandle, row1, col1, row2, col2, kAlertFore, kAlertBack, kAlertFore,
                kAlertBack, kAlertHighlight, false, false, false, true, 1, "");
    if (window_current(ui) != kAlertHandle) return 0;
    print_alert_text(ui, style, text, height);
    window_hline(ui, height - 1);
    open_alert_buttons(ui, titles, lengths, width, height);

    // Enter or Space takes the focused button, a click any button; the
    // focused button's brackets follow the focus round.
    FieldDialog keys{1,
                     0,
                     std::span<const int>(kAlertButtons, static_cast<std::size_t>(n)),
                     1,
                     escape_answer(titles),
                     std::span<const PlaceSteps>(kAlertSteps, static_cast<std::size_t>(n))};
    keys.space_presses_button = true;
    keys.menu_bar = false;
    FocusRing focus(n);
    const int chosen = run_field_dialog(ui, keys, focus);
    window_close(ui, kAlertHandle);

    saved.restore(st);
    return chosen;
}

}  // namespace wq
