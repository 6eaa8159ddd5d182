#pragma once

#include "app/ServiziFinestre.h"

// The entry editor: rewrites an entry in place or appends a new one.
class FrmModifica : public Finestra {
  Q_OBJECT

 public:
  FrmModifica();

  QPushButton* cmdAggiorna;
};
