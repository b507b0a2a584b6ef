#pragma once
// How the builder cuts a folder's files into solid groups. Files that share a
// branch filter and an extension are put next to each other (similar files
// in one stream share the most history), then cut into groups of at most
// `limit` bytes. A file of its own (larger than the limit, empty, or alone
// in its group) is packed as a single block.
#include <cstdint>
#include <vector>

#include "source_tree.h"

namespace qv::build {

// One unit of packing: the files of a group (two or more) or one file;
// indices into the `files` given to PlanSolidGroups.
using SolidUnit = std::vector<size_t>;

// `files` in scan order. A file whose head cannot be read counts as having no filter.
std::vector<SolidUnit> PlanSolidGroups(const std::vector<const SourceItem*>& files, uint64_t limit);

}  // namespace qv::build
