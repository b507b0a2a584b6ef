#pragma once
// Before the program files are written: the files the installation replaces
// that running programs hold. The wizard asks (Retry / Close them /
// Continue); a silent run closes the programs when its command line says
// /CLOSEAPPLICATIONS and otherwise goes on, the copy then replacing what it
// can. What was found and done goes into the log.
#include <string>
#include <vector>

namespace qv {

class WindowServices;
struct RunRecord;
struct TextTable;

// `replaced`: full paths of the existing files the installation writes over.
// `ui` is the wizard's window services, or null for a silent run.
void SettleFilesInUse(const std::vector<std::string>& replaced, const RunRecord& record, WindowServices* ui,
                      const TextTable& texts);

}  // namespace qv
