// The local date and its short form.
#include "platform/date.h"

#include <ctime>

namespace wq {

std::string short_date(std::string_view date) {
    const bool long_form = date.size() == 10 && date[2] == '-' && date[5] == '-';
    // Only length and dashes are checked, not digits: 05-17-2024 gives "05-17-" plus "24".
    if (long_form) return std::string(date.substr(0, 6)) + std::string(date.substr(8, 2));
    return std::string(date.substr(0, 8));
}

std::string system_date() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The fallback has the same mm-dd-yyyy form, so short_date can still shorten it.
    if (::localtime_r(&now, &local) == nullptr) return "01-01-1980";
    char buf[16];
    std::strftime(buf, sizeof buf, "%m-%d-%Y", &local);
    return buf;
}

}  // namespace wq
