#pragma once
// Who holds a lock on a file, for the message that names the holder.
#include <filesystem>
#include <string>

namespace wq {

// Who holds a flock on the file at `path`, from /proc/locks: "process 1234
// (wqbook)", or "" when the system does not tell.
std::string lock_holder(const std::filesystem::path& path);

}  // namespace wq
