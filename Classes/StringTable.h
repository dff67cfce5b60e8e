// The string table: display texts by key, fixed when the program starts. "%s" in a value is
// filled by the caller, printf-style.
#pragma once

#include <string>

// The text stored under the key, or "" when there is none.
std::string GetStringByKey(const std::string& key);
