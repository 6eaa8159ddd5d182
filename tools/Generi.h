#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "dictionary/Voce.h"
#include "tools/Lessico.h"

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
// of `generi` and whose note does not already speak of gender. With WordNet's
// lemmas (`inglese`, may be null) it also knows the rows of a word that is also
// an adjective whose English is a noun (codardo / coward), and the nouns of
// several words, by their first (scala a pioli / ladder).
ResocontoGeneri AggiungiGeneri(QList<Voce>& voci, const GeneriItaliani& generi,
                               const Lessico* inglese = nullptr);

// The note `v` gets, or empty when it gets no gender.
QString NotaConGenere(const Voce& v, const GeneriItaliani& generi, const Lessico* inglese);
