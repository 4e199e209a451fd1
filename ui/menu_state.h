#pragma once
// Inner state of the menu bar.
namespace wq {
struct MenuState {};
}  // namespace wq
