#pragma once
// The layout of uninstall.dat: its groups, keys and the uninstaller's
// defaults, one row each in uninstall_dat_keys.def. The builder's first file,
// the installer's writer, the uninstaller's reader and the reference are all
// made from it, so that they cannot differ.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

// The file's name, in the installation folder.
constexpr char kUninstallDatFileName[] = "uninstall.dat";

enum class UninstallDatKey : uint8_t {
#define QV_UNINSTALL_KEY(id, group, key, defaultText, meaning) id,
#include "setup/uninstall_dat_keys.def"
#undef QV_UNINSTALL_KEY
};

struct UninstallDatRow {
  const char* group;
  const char* key;
  const char* defaultText;
  const char* meaning;
};

extern const UninstallDatRow kUninstallDatRows[];
extern const size_t kUninstallDatRowCount;

const UninstallDatRow& UninstallDatRowOf(UninstallDatKey key);
inline const char* GroupOf(UninstallDatKey key) { return UninstallDatRowOf(key).group; }
inline const char* KeyOf(UninstallDatKey key) { return UninstallDatRowOf(key).key; }
inline const char* DefaultOf(UninstallDatKey key) { return UninstallDatRowOf(key).defaultText; }
// A numbered key's name: KeyOf(key) followed by `number` in decimal ("File3").
std::string NumberedKey(UninstallDatKey key, size_t number);

}  // namespace qv
