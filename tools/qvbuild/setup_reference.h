#pragma once
// The tables of the setup authors' reference (docs/setup-reference.md),
// made from the tables in the code so that the document cannot fall behind
// them. The document is hand-written prose around generated blocks:
//
//   <!-- generated: NAME -->
//   ...the table, rewritten by `qvbuild reference`...
//   <!-- end of generated: NAME -->
//
// Blocks: setup-keys, task-kinds, folder-macros, folder-codes,
// language-keys.
#include <string>

namespace qv::build {

// The markdown of one block; false for a name that is none.
bool GeneratedReferenceBlock(const std::string& name, std::string* markdown);

// `document` with every generated block made anew. False with the reason for
// a block that is not closed or has an unknown name, or when a block is
// missing: every block must appear once.
bool UpdateReferenceDocument(const std::string& document, std::string* updated, std::string* error);

}  // namespace qv::build
