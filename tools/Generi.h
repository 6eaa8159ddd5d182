#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "dictionary/Voce.h"

// The gender and the plural of Italian nouns, as the shipped dictionary's
// notes give them: "m.", "f. inv.", "m., pl. -chi", "m., pl. f. uova".

struct GenereNome {
  QString forma;      // the short form; empty: give the word none (the gender changes its sense)
  bool solo = true;  // the word is only a noun; otherwise only rows that say "sostantivo"
};

using GeneriItaliani = QHash<QString, GenereNome>;

// Reads `lemma<TAB>forma<TAB>solo|anche` lines ("-" as forma: none), in order,
// a later file's line replacing an earlier one's. Throws ErroreArchivio listing
// the bad lines.
GeneriItaliani LeggiGeneri(const QStringList& file);

struct ResocontoGeneri {
  int date = 0;       // notes that now give the gender
  int troppoLunghe = 0;  // entries whose note would no longer fit in a record
};

// Puts the gender before the note of every entry whose Italian term is a noun
// of `generi` and whose note does not already speak of gender.
ResocontoGeneri AggiungiGeneri(QList<Voce>& voci, const GeneriItaliani& generi);

// The gender's text to put before `nota`, or empty when the entry gets none.
QString NotaConGenere(const QString& ita, const QString& nota, const GeneriItaliani& generi);
