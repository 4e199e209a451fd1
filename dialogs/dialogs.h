#pragma once
// The settings dialogs and the prompts shared by several commands.
#include <string>

#include "book/shared.h"

namespace wq {

// Config "Ptr Port  ", "Data Drive", "User Info ".
void printer_port_dialog(Shared& sh);
void data_drive_dialog(Shared& sh);
void personalization_dialog(Shared& sh);

// Asks for the magnetic correction; stores it in hundredths of a degree in
// sh.settings.magnetic_correction.
void magnetic_correction_prompt(Shared& sh);
// Asks for a file name; returns it in capitals in `name`, which Escape
// leaves as it was (callers that need to know set it to "" first).
void file_name_prompt(Shared& sh, std::string& name);

}  // namespace wq
