// The chain and pair dialogs that fix a new book's triplet, for making a
// book (Config "Data File ") and for the conversion of an old one.
#include "dialogs/chain_dialog.h"

#include "dialogs/dialog_window.h"
#include "dialogs/status_row.h"
#include "ui/list_model.h"
#include "ui/toolkit.h"

namespace wq {

// The chain list of book creation, in the order of the engine's chain table
// (the TD limit table is indexed by this position). Chains with a single
// pair take it without asking.
const std::array<ChainListEntry, 15> kChainList = {{
    {"4990 - Central Pacific     ", 0, {"X and Y"}},
    {"5930 - Canadian East Coast ", 3, {"X and Y", "X and Z", "Y and Z"}},
    {"5970 - Old Southest        ", 3, {"W and X", "W and Z", "X and Z"}},
    {"5990 - Canadian West Coast ", 3, {"Y and X", "X and Z", "Z and Y"}},
    {"7930 - Labrador Sea        ", 0, {"W and X"}},
    {"7960 - Gulf of Alaska      ", 0, {"X and Y"}},
    {"7970 - Norwegian Sea       ",
     6,
     {"W and X", "W and Y", "W and Z", "X and Y", "X and Z", "Z and Y"}},
    {"7980 - Southeast USA       ",
     6,
     {"W and Y", "W and X", "W and Z", "Y and X", "X and Z", "Y and Z"}},
    {"7990 - Mediterranian Sea   ", 3, {"Y and X", "X and Z", "Y and Z"}},
    {"8970 - Great Lakes         ", 3, {"W and X", "W and Y", "X and Y"}},
    {"9940 - US West Coast       ", 3, {"W and X", "W and Y", "X and Y"}},
    {"9960 - Northeast US        ",
     6,
     {"W and Y", "X and W", "W and Z", "Y and X", "X and Z", "Y and Z"}},
    {"9970 - Northwest Pacific   ",
     6,
     {"W and Y", "X and W", "X and Y", "Z and W", "X and Z", "Y and Z"}},
    {"9980 - Iclandic Sea        ", 0, {"W and X"}},
    {"9990 - North Pacific       ", 3, {"Y and X", "X and Z", "Y and Z"}},
}};

// The result views into the entry are copied to strings, so they do not depend on the table: "7980
// - Southeast USA       " gives "7980".
std::string chain_gri_of(const ChainListEntry& c) {
    return std::string(c.entry.substr(0, 4));
}
// The name starts at offset 7, after the four digits and " - ". Its trailing blanks are kept, so
// each entry of the table yields 20 characters.
std::string chain_name_of(const ChainListEntry& c) {
    return std::string(c.entry.substr(7, 20));
}

namespace {

// The keys of the chain and pair lists: the mark goes round the boxes.
constexpr EventMove kCheckListKeys[] = {
    {kEvShiftTab, Move::previous}, {kEvUp, Move::previous},  {kEvLeft, Move::previous},
    {kEvTab, Move::next},          {kEvDown, Move::next},    {kEvRight, Move::next},
    {kEvSpace, Move::next},        {kEvEnter, Move::accept}, {kEvEscape, Move::leave},
};

// One list of check boxes (the chains or the pairs) of which one is marked
// and current. Returns the box accepted, or 0 for Escape.
int run_check_list(Shared& sh, int count, int start, int ok_handle) {
    Ui& ui = sh.ui();
    // `start` must be the box that the caller opened in state 2, because mark only clears the box
    // the ring stands on.
    FocusRing ring(count, start);
    // The mark follows the current box.
    auto mark = [&](int box) {
        // The old box is set back to state 1 while the ring still points to it; moving the ring
        // first would leave two boxes marked.
        button_put_state(ui, ring.current(), 1);
        ring.focus(box);
        button_put_state(ui, ring.current(), 2);
    };
    for (;;) {
        window_do(ui, ring.current(), 0);
        const int event = dialog_event(ui, 0);
        if (event == kEvButton) {
            const int b = dialog_event(ui, 1);
            // OK accepts whichever box is marked at that moment. Clicking a box merely marks it,
            // and the loop goes on until OK, an accept key or a leave key.
            if (b == ok_handle) return ring.current();
            if (b >= 1 && b <= count) mark(b);
            continue;
        }
        const Move move = move_of(kCheckListKeys, event);
        if (move == Move::accept) return ring.current();
        if (move == Move::leave) return 0;
        if (move == Move::none) continue;
        // The move is tried on a copy because mark needs the real ring to stay on the old box
        // until that box has been cleared.
        FocusRing moved = ring;
        moved.apply(move);
        mark(moved.current());
    }
}

}  // namespace

// Works in two steps, each with its own list on top of the explanatory window 2: the chain is
// chosen and stored first, then the pair is looked up through the stored chain_index. Both lists
// use window handle 3, so the first is closed before the second opens.
void chain_selection(Shared& sh) {
    Ui& ui = sh.ui();
    open_dialog_window(sh, 2, 5, 5, 20, 36, true, "Loran Chain");
    window_locate(ui, 2, 2);
    window_print(ui, 3,
                 "    Each data file can only contain waypoints for a single LORAN TRIPLET."
                 " A LORAN TRIPLET consists of the LORAN master station and any two"
                 " secondary stations in the same chain.");
    window_print(ui, 3,
                 "   First select the Loran chain appropriate for the data you will enter"
                 " into this new file from the list on the right.");

    // The chain dialog.
    constexpr int kDefaultChain = 8;  // 7980
    open_dialog_window(sh, 3, 5, 45, 20, 75, true, "Loran Chains");
    // Box handles run from 1 to 15 and match the table positions plus one, so the number
    // run_check_list returns leads straight to the entry. The box opened in state 2 is the same
    // one passed as the start below.
    for (int k = 1; k <= 15; ++k)
        open_check_box(sh, k, k == kDefaultChain ? 2 : 1,
                       chain_gri_of(kChainList[static_cast<std::size_t>(k - 1)]), k, 2);
    // Handle 16 is the first one free after the 15 boxes; run_check_list tells OK from a box by
    // this number.
    open_push_button(sh, 16, 1, "OK", 16, 12);
    // The names are printed beside the boxes, not as part of their titles. A box with a four-digit
    // title takes columns 2 to 9, which leaves column 10 blank before the name.
    for (int k = 1; k <= 15; ++k) {
        window_locate(ui, k, 11);
        window_print(ui, k < 15 ? 1 : -1,
                     chain_name_of(kChainList[static_cast<std::size_t>(k - 1)]));
    }
    int chain = run_check_list(sh, 15, kDefaultChain, 16);
    window_close(ui, 3);
    // With 0, from Escape, the settings and the status row are left alone.
    if (chain > 0) {
        const ChainListEntry& entry = kChainList[static_cast<std::size_t>(chain - 1)];
        set_text(sh.settings.chain_gri, chain_gri_of(entry));
        set_text(sh.settings.chain_name, chain_name_of(entry));
        sh.settings.chain_index = static_cast<int16_t>(chain);
        status_show_gri(sh);
    }

    window_print(ui, 3, "    Now select the pair of secondary stations you will be using.");

    // The index comes from the settings and not from `chain`, so after Escape the pair is asked
    // for the chain set earlier. An index outside 1 to 15 skips the pair step and leaves both
    // secondaries unchanged.
    int index = sh.settings.chain_index;
    if (index >= 1 && index <= 15) {
        const ChainListEntry& entry = kChainList[static_cast<std::size_t>(index - 1)];
        // Chains with a pair_count of 0 keep this first pair and open no dialog.
        std::string_view pair = entry.pairs[0];
        bool chosen = true;
        if (entry.pair_count > 0) {
            open_dialog_window(sh, 3, 8, 50, 15, 65, true, "Secondary Pairs");
            for (int k = 1; k <= entry.pair_count; ++k)
                open_check_box(sh, k, k == 1 ? 2 : 1, entry.pairs[static_cast<std::size_t>(k - 1)],
                               k, 2);
            window_hline(ui, 7);
            // No chain has more than six pairs, so 7 is free for OK even when the list is full.
            open_push_button(sh, 7, 1, "OK", 8, 6);
            int c = run_check_list(sh, entry.pair_count, 1, 7);
            window_close(ui, 3);
            chosen = c > 0;
            if (chosen) pair = entry.pairs[static_cast<std::size_t>(c - 1)];
        }
        if (chosen) {
            // The letters stand at the two ends of the pair text. For 7980, box 4 is "Y and X",
            // which stores 'Y' in secondary1 and 'X' in secondary2; swapping them would swap the
            // roles of the two stations.
            sh.settings.secondary1 = pair.front();
            sh.settings.secondary2 = pair.back();
        }
    }
    window_close(ui, 2);
}

}  // namespace wq
