/*
 * Builds the row table from uninstall_dat_keys.def by the same expansion that numbers
 * UninstallDatKey in the header. Each enumerator's value is therefore its row's index, and
 * UninstallDatRowOf indexes the array by it directly.
 */
#include "setup/uninstall_dat_keys.h"

namespace qv {

const UninstallDatRow kUninstallDatRows[] = {
#define QV_UNINSTALL_KEY(id, group, key, defaultText, meaning) {group, key, defaultText, meaning},
#include "setup/uninstall_dat_keys.def"
#undef QV_UNINSTALL_KEY
};
const size_t kUninstallDatRowCount = sizeof kUninstallDatRows / sizeof kUninstallDatRows[0];

const UninstallDatRow& UninstallDatRowOf(UninstallDatKey key) { return kUninstallDatRows[static_cast<size_t>(key)]; }

std::string NumberedKey(UninstallDatKey key, size_t number) { return KeyOf(key) + std::to_string(number); }

}  // namespace qv
