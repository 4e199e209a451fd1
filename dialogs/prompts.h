#pragma once
// The prompts of one edit field that several commands ask: the magnetic
// correction and a file name.
#include <string>

#include "dialogs/shared.h"

namespace wq {

// Asks for the magnetic correction; stores it in hundredths of a degree in
// sh.settings.magnetic_correction.
void magnetic_correction_prompt(Shared& sh);
// Asks for a file name; returns it in capitals in `name`, which Escape
// leaves as it was (callers that need to know set it to "" first).
void file_name_prompt(Shared& sh, std::string& name);

}  // namespace wq
