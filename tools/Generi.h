#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "dictionary/Voce.h"
#include "tools/Lessico.h"

// The gender and the plural of Italian nouns, as the shipped dictionary's
// notes give them: "m.", "f. inv.", "m., pl. -chi", "m., pl. f. uova".

// What else than a noun a word is: its rows that are a verb's or an
// adjective's must not get a gender.
enum class UsoNome {
  Solo,   // only a noun (or also a verb form, which is no entry)
  Anche,  // also an adjective or a participle (italiano, stato)
  Verbo,  // also an infinitive (il potere, il dovere)
};

struct GenereNome {
  QString forma;  // the short form; empty: give the word none (the gender changes its sense)
  UsoNome uso = UsoNome::Solo;
};

using GeneriItaliani = QHash<QString, GenereNome>;

// Reads `lemma<TAB>forma<TAB>solo|anche|verbo` lines ("-" as forma: none), in order,
// a later file's line replacing an earlier one's. Throws ErroreArchivio listing
// the bad lines.
GeneriItaliani LeggiGeneri(const QStringList& file);

struct ResocontoGeneri {
  int date = 0;       // notes that now give the gender
  int troppoLunghe = 0;  // entries whose note would no longer fit in a record
};

// Puts the gender before the note of every entry whose Italian term is a noun
// of `generi` and whose note does not already speak of gender, nor says the
// row is an adjective's. With WordNet's lemmas (`inglese`, may be null) it
// also knows the rows of a word that is also an adjective or a participle
// whose English is a noun (codardo / coward, sfilata / parade), and the nouns
// of several words, by their first (scala a pioli / ladder).
ResocontoGeneri AggiungiGeneri(QList<Voce>& voci, const GeneriItaliani& generi,
                               const Lessico* inglese = nullptr);

// The note `v` gets, or empty when it gets no gender.
QString NotaConGenere(const Voce& v, const GeneriItaliani& generi, const Lessico* inglese);
