#pragma once
// The damaged-installation message for the extraction's damage hook: shown
// through the run's window services, once per extraction.
#include "package/extraction.h"
#include "ui/window_services.h"

namespace qv {

class MessageDamageReporter final : public DamageReporter {
 public:
  explicit MessageDamageReporter(WindowServices& ui) : ui_(ui) {}
  void ReportDamagedInstallation() override {
    (void)ui_.ShowMessage(kDamagedInstallationTitle, kDamagedInstallationText, kDamagedInstallationFlags);
  }

 private:
  WindowServices& ui_;
};

}  // namespace qv
