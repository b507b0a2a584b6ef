#pragma once
// Which of two program versions is the newer: Info.Version of the installer
// against the version an earlier installation registered. A version is read
// as dotted decimal numbers followed by text: "2.10.1 beta" is the numbers
// 2, 10, 1 and the text "beta". Numbers compare as numbers (1.10 is newer
// than 1.9, 01 is 1), a missing number counts 0 (1.2 is 1.2.0), and only
// when all numbers are equal does the text decide, compared without regard
// to ASCII letter case and blanks at either end ("1.0a" is newer than "1.0",
// which has none). Numbers of any length compare correctly: none is turned
// into a machine integer.
#include <string_view>

namespace qv {

// Negative when `a` is older than `b`, 0 when they are the same version,
// positive when `a` is newer.
int CompareVersions(std::string_view a, std::string_view b);

}  // namespace qv
