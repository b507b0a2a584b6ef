#pragma once
// Sizes and times for people: list --human.
#include <cstdint>
#include <string>

namespace qv::build {

// "0 B", "999 B", "1.0 KiB", "12.3 MiB", "1.5 GiB".
std::string HumanSize(uint64_t bytes);

// A FILETIME as an ISO 8601 date and time in UTC, to the second:
// "2023-11-14T22:13:20Z"; "-" for 0 (no time) or a time before 1970.
std::string HumanFileTime(uint64_t fileTime);

}  // namespace qv::build
