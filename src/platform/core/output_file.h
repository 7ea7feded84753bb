#pragma once
// Files the player or a test run asks the game to write (--dump, --screenshot, --record,
// --log). Such a path may name an existing regular file, which is replaced, or a new file
// in a folder that exists; anything else (a folder, a device, a pipe, a link, a missing
// folder) is refused with a reason, and no folder is ever created.

#include <string>
#include <string_view>

bool CheckOutputFile(const std::string& path, std::string& error);

// Writes `bytes` to a new temporary beside `path` (created exclusively, never through a
// link) and renames it over `path`, so a reader sees the old file or the whole new one.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error);
