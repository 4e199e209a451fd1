#pragma once
// The date as the settings and the books keep it.
#include <string>
#include <string_view>

namespace wq {

// The local date as mm-dd-yyyy.
std::string system_date();
// A date mm-dd-yyyy as mm-dd-yy, the form the settings and books keep; any
// other text is cut to its first eight characters.
std::string short_date(std::string_view date);

}  // namespace wq
