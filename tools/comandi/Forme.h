#pragma once

#include <QString>
#include <QStringList>

#include "search/Forme.h"
#include "tools/comandi/Comando.h"

// Writes the table of word forms and their base forms (search/Forme.h) as
// `uscita`. `italiani` are lists of `forma<TAB>lemma[<TAB>categoria]` lines,
// gzip-compressed when the name ends in ".gz", '#' comments and blank lines
// skipped. `wordnet`, when not empty, is a WordNet folder: its exception lists
// give the irregular English forms, and its lemmas (index.*) inflected by
// the regular spelling rules the regular ones. A form's bases keep the order
// of the inputs, the form itself first when it is also a base; a form that
// is only its own base gets no line. An Italian form whose lemma is the form
// itself as a verb (Morph-it's "dimmi") keeps only the other verbs when
// there are any. Throws ErroreArchivio when an input cannot be read or is no
// list of forms. `dimensioneBlocco`: the most bytes of a block of data lines
// (smaller ones let a test build a table of many blocks from a few forms).
Esito CostruisciForme(const QStringList& italiani, const QString& wordnet, const QString& uscita,
                      int dimensioneBlocco = kBloccoTabellaForme);

extern const Comando kForme;
