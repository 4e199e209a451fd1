#pragma once
// Run 5 (F5): the heading and distance calculator. It converts TDs and
// positions of the book's triplet and gives the heading and the distance
// between two of them; it prints nothing.
#include "dialogs/shared.h"

namespace wq {

// The "H/D Calculations" dialog on the current book. Opens the book itself;
// the caller closes all files afterwards.
void heading_distance_calculator(Shared& sh);

}  // namespace wq
