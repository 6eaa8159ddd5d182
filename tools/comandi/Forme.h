#pragma once

#include <QString>
#include <QStringList>

#include "search/Forme.h"
#include "tools/comandi/Comando.h"

// What the table of word forms is made from.
struct IngressiForme {
  // Lists of `forma<TAB>lemma[<TAB>categoria[<TAB>tipo]]` lines, gzip-compressed
  // when the name ends in ".gz", '#' comments and blank lines skipped; `tipo`
  // a code of kCodiciTipoForma.
  QStringList italiani;
  // A WordNet folder, or empty: its exception lists give the irregular English
  // forms, its lemmas (index.*) inflected by the regular spelling rules the
  // regular ones, its glosses (data.*) where a regular form beside an
  // irregular one is in use.
  QString wordnet;
  // Hand-written English forms: `forma<TAB>base<TAB>tipo` lines.
  QStringList inglesi;
  // The shipped dictionary, or empty: Italian diminutives, augmentatives and
  // superlatives in -issimo are made only for its entries, and the other
  // spellings (British or American) only of its English words.
  QString dizionario;
  // Hand-written `britannica<TAB>americana` spellings the rules do not give
  // (grey, gray), or empty.
  QString grafie;
  // `derivato<TAB>base` pairs that look derived and are not, or empty.
  QString derivatiEsclusi;
  // One English adverb in -ly a line whose sense is not its adjective's, or
  // empty.
  QString avverbiEsclusi;
  // One lemma a line, the most common first, or empty.
  QString frequenzeIt;
  QString frequenzeEn;
};

// Writes the table of word forms and their base forms (search/Forme.h) as
// `uscita`. A form's bases: the form itself first when it is also a base,
// then the most common lemmas by the frequency lists, then the others in the
// order of the inputs; each with the kind the inputs give (of two, the first
// in TipoForma's order). A form that is only its own base gets no line. An
// Italian form whose lemma is the form itself as a verb (Morph-it's "dimmi")
// keeps only the other verbs when there are any. Throws ErroreArchivio when
// an input cannot be read or is no list of forms. `dimensioneBlocco`: the
// most bytes of a block of data lines (smaller ones let a test build a table
// of many blocks from a few forms).
Esito CostruisciForme(const IngressiForme& ingressi, const QString& uscita,
                      int dimensioneBlocco = kBloccoTabellaForme);

extern const Comando kForme;
