#pragma once

#include <QString>
#include <QStringList>

#include "tools/Sorgenti.h"

// The jobs of quirlo-tool. Each one reads its inputs through the dictionary
// layer and never changes them; an output is written whole under a temporary
// name and renamed at the end, or not at all. Errors that stop a job throw
// ErroreArchivio with an Italian message; the caller has checked the paths
// (an output that exists or is one of the inputs).

// What a job has to say: `rapporto` is data for standard output, `messaggi`
// lines for standard error; `stato` is 0, or 1 when the data have a problem.
struct Esito {
  int stato = 0;
  QString rapporto;
  QStringList messaggi;
};

struct OpzioniCostruzione {
  QString autore;   // empty: the dump's own, or kAutorePredefinito
  QString fonte;    // text of record 3's Ita; empty: named after the sources
  QString licenza;  // text of record 3's Ing; empty: the one the sources name
  QStringList errata;  // errata files for the dictd sources (Errata.h)
};

// A source is a dictd index when its name ends in ".index", a text file
// otherwise. One text source that carries header lines (a dump) is rebuilt as
// it is, header and every entry; otherwise pairs are merged as RaccoltaVoci
// says and record 2 is the number of entries. The pairs of all dictd sources
// are corrected together first (CorreggiDictd), with the errata files given.
Esito Costruisci(const QStringList& sorgenti, const QString& uscita,
                 const OpzioniCostruzione& opzioni);

// Reports the records, the header (unless `esportazione`: a file of entries
// only) and every damaged slot; stato 1 when it finds damage.
Esito Controlla(const QString& file, bool esportazione);

// The entries as text (Sorgenti.h), header lines first unless `esportazione`;
// to `uscita`, or in `rapporto` when `uscita` is empty. A damaged file is
// refused.
Esito Scarica(const QString& file, bool esportazione, const QString& uscita);

// A copy where each malformed slot becomes an entry with the text that can be
// recovered, in the same record; a trailing partial slot is left out.
Esito Ripara(const QString& file, const QString& uscita);

// The dictionary followed by every entry of the exports that it does not hold
// yet (same Ita and Ing), once each; record 2 becomes the new number of
// entries.
Esito Unisci(const QString& dizionario, const QStringList& esportazioni, const QString& uscita);
