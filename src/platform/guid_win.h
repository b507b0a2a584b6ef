#pragma once
#include <string>

namespace qv {

// A new globally unique identifier in its 38-character registry form, for
// example "{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}" (upper-case digits). It
// comes from CoCreateGuid, is turned into text by StringFromGUID2 and
// converted to the ANSI code page. Empty when no identifier could be drawn.
std::string NewGuidString();

}  // namespace qv
