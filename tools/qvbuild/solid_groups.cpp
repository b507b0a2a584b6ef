/*
 * Plans how a folder's files are packed. Each non-empty file within the limit gets a key made of
 * its branch filter, chosen from its first bytes, and its lower-case extension. The keys are
 * sorted stably and cut into groups whenever the filter changes or the next file would pass
 * `limit` bytes. Empty and oversized files become single-file units first, in scan order, ahead of
 * every group.
 */
#include "solid_groups.h"

#include <algorithm>
#include <fstream>
#include <tuple>

#include "package/lzma_block_packer.h"

namespace qv::build {
namespace {

// Enough of a program file to find its PE header's machine field.
constexpr size_t kHeadSize = 4096;

BranchFilter FilterOf(const SourceItem& item) {
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(item.size, kHeadSize)));
  std::ifstream in(item.hostPath, std::ios::binary);
  if (in && !head.empty()) in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // On a short read the stream fails and gcount gives how much arrived. A file that cannot be
  // opened leaves an empty head, which counts as having no filter.
  head.resize(in ? head.size() : static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return ChooseBranchFilter(item.name.c_str(), head.data(), head.size());
}

std::string LowerExtension(const std::string& name) {
  const size_t slash = name.find_last_of('\\');
  const size_t dot = name.find_last_of('.');
  // A dot before the last backslash belongs to a folder name, so "a.d\file" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

std::vector<SolidUnit> PlanSolidGroups(const std::vector<const SourceItem*>& files, uint64_t limit) {
  struct Key {
    uint8_t filter;
    std::string extension;
    size_t index;
  };
  std::vector<Key> keys;
  std::vector<SolidUnit> units;
  for (size_t i = 0; i < files.size(); ++i) {
    const SourceItem& item = *files[i];
    if (item.size == 0 || item.size > limit) {
      units.push_back({i});
    } else {
      keys.push_back({static_cast<uint8_t>(FilterOf(item)), LowerExtension(item.name), i});
    }
  }
  // The sort is stable, so files with the same key keep their scan order.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return std::tie(a.filter, a.extension) < std::tie(b.filter, b.extension);
  });
  SolidUnit group;
  uint64_t groupSize = 0;
  uint8_t groupFilter = 0;
  for (const Key& key : keys) {
    const uint64_t size = files[key.index]->size;
    // Example with limit 100: sizes 60, 30 and 20 of one filter give the groups {60, 30} and {20}.
    // A change of filter also starts a new group, while a change of extension alone does not.
    if (!group.empty() && (groupSize + size > limit || key.filter != groupFilter)) {
      units.push_back(std::move(group));
      group.clear();
      groupSize = 0;
    }
    group.push_back(key.index);
    groupSize += size;
    groupFilter = key.filter;
  }
  if (!group.empty()) units.push_back(std::move(group));
  return units;
}

}  // namespace qv::build
