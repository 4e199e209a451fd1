#pragma once
// The values of SettingsRecord.dialog_status, the word through which the
// page commands' dialogs hand back how they ended. Each family of dialogs
// has its own values; a value means something only to the caller of the
// dialog that wrote it. Nothing else is stored in the word, except the TD
// limit result of check_td_limits (engine/format.h), which has its own
// decoding there.
#include <cstdint>

namespace wq {

// The page selection dialog ("SELECT RECORD").
namespace page_choice {
inline constexpr int16_t chosen = 0;    // a page of the book was taken
inline constexpr int16_t given_up = 4;  // Escape or "Exit" at the alert
}  // namespace page_choice

// The entry mode of the "Add Data Record" dialog: asked before the first
// page, then kept for the pages that follow; left when the user leaves.
namespace entry_mode {
inline constexpr int16_t loran = 1;    // the pages are typed as TD pairs
inline constexpr int16_t lat_lon = 2;  // the pages are typed as positions
inline constexpr int16_t ask = 4;      // the mode is still to be chosen
inline constexpr int16_t left = 99;    // Exit or Escape
}  // namespace entry_mode

// How the "Edit Data " dialog ended.
namespace edit_end {
inline constexpr int16_t saved = 0;
inline constexpr int16_t next = 4;
inline constexpr int16_t previous = 8;
inline constexpr int16_t search = 12;
inline constexpr int16_t left = 99;  // Exit or Escape
}  // namespace edit_end

}  // namespace wq
