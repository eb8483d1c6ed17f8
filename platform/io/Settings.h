#pragma once
// Settings files of the user: where they live and the values of one of their groups.
#include <map>
#include <string>
#include <string_view>

namespace io {

// `relative` under the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
std::string UserConfigFile(std::string_view relative);

// The keys and values of one [group] of an INI file, read as the desktop's settings read them
// (quoted values, escapes); empty when the file or the group does not exist.
std::map<std::string, std::string> ReadIniGroup(const std::string& path, std::string_view group);

} // namespace io
