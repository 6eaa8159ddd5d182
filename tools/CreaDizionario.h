#pragma once

#include <QString>

// Author written in header record 1 when none is given.
inline const QString kAutorePredefinito = QStringLiteral("Progetto Quirlo");

struct EsitoCreazione {
  QString errore;  // empty on success; otherwise Italian, one problem per line
  int voci = 0;    // entries written
  bool Riuscita() const { return errore.isEmpty(); }
};

// Builds a new dictionary file at `destinazione` from the UTF-8 text file
// `sorgente`: one entry per line, Italian term, tab, English term, optionally
// tab and note, where the two characters \n in a note stand for a line break.
// Blank lines and lines starting with '#' are skipped. The file gets header
// record 1 (Italiano, Inglese, `autore`), record 2 (the number of entries),
// an empty record 3, then the entries in line order.
//
// Every line is checked before anything is written, and the file is built
// under a temporary name next to `destinazione` and renamed at the end: on any
// failure there is no file at `destinazione` and no temporary file is left.
// An existing file at `destinazione` is never replaced.
EsitoCreazione CreaDizionario(const QString& sorgente, const QString& destinazione,
                              const QString& autore = kAutorePredefinito);
