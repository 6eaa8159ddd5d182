#pragma once

#include <array>

#include "ui/Controlli.h"
#include "ui/MessaggiBox.h"

// The about window: title, version, description, contact and notice. It
// lives on its own, so the program keeps running while it is open.
class FrmAbout : public Finestra {
  Q_OBJECT

 public:
  FrmAbout();

  QPushButton* cmdOK;
  QLabel* picIcon;
  Etichetta* lblDescription;
  Etichetta* lblDisclaimer;
  Etichetta* lblTitle;
  Etichetta* lblVersion;
  // The etched separator: Line1[1] the grey line, Line1[0] the white one below it.
  std::array<QWidget*, 2> Line1;

 protected:
  void Load() override;
  void keyPressEvent(QKeyEvent* evento) override;

 private:
  void cmdOK_Click();
};
