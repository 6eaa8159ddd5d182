#pragma once

#include "app/ServiziFinestre.h"

// The about window: title, version, description, contact and notice.
class FrmAbout : public Finestra {
  Q_OBJECT

 public:
  FrmAbout();
};
