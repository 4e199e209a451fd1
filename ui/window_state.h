#pragma once
// Inner state of windows, buttons and edit fields.
namespace wq {
struct WindowState {};
}  // namespace wq
