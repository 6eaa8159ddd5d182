#pragma once

#include "app/ServiziFinestre.h"

// The search window: looks a term up in either direction, lists the
// translations, shows their notes and leads to the editor.
class FrmCerca : public Finestra {
  Q_OBJECT

 public:
  FrmCerca();

 protected:
  void Load() override;
  void Unload() override;
};
