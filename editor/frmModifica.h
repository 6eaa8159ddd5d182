#pragma once

#include <QPlainTextEdit>

#include "app/ServiziFinestre.h"

// The entry editor: rewrites an entry in place or appends a new one.
class FrmModifica : public Finestra {
  Q_OBJECT

 public:
  FrmModifica();

  Etichetta* lblLingua1;
  CasellaTesto* txtIta;
  Etichetta* lblLingua2;
  CasellaTesto* txtIng;
  Etichetta* Label3;
  QPlainTextEdit* txtNota;
  QPushButton* cmdAggiorna;
  QPushButton* cmdAnnulla;

  // The note as stored: line breaks as carriage return and line feed.
  QString TestoNota() const;
  void ImpostaTestoNota(const QString& nota);
};
