#pragma once

#include <QString>
#include <QStringList>

#include "tools/comandi/Comando.h"

struct OpzioniCostruzione {
  QString autore;      // empty: the dump's own, or kAutorePredefinito
  QString fonte;       // text of record 3's Ita; empty: named after the sources
  QString licenza;     // text of record 3's Ing; empty: the one the sources name
  QStringList errata;  // errata files for the dictd sources (Errata.h)
  QStringList generi;  // tables of the Italian nouns' genders (Generi.h), later ones winning
  QString wordnet;     // WordNet's folder, or empty: tells the genders' rows (Generi.h)
};

// A source is a dictd index when its name ends in ".index", a text file
// otherwise. One text source that carries header lines (a dump) is rebuilt as
// it is, header and every entry; otherwise pairs are merged as RaccoltaVoci
// says and record 2 is the number of entries. The pairs of all dictd sources
// are corrected together first (CorreggiDictd), with the errata files given.
Esito Costruisci(const QStringList& sorgenti, const QString& uscita,
                 const OpzioniCostruzione& opzioni);

extern const Comando kBuild;
