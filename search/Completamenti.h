#pragma once

#include <QList>
#include <QString>

#include "search/CercaTermine.h"
#include "search/Forme.h"
#include "search/Suggerimenti.h"

// Completion of a term while it is typed: the terms of the dictionary that
// begin with the text so far.

// A text is completed from this many characters on (leading spaces aside).
constexpr int kCaratteriPerCompletare = 2;
// At most this many completions are offered for one text.
constexpr int kCompletamentiMassimi = 12;

// The place of `lemma` in the list of the most frequent lemmas of `lingua`
// that is compiled into the program: 0 for the most frequent; -1 when the list
// does not know it. Letter case aside. The list is read the first time it is
// asked for.
int RangoFrequenza(LinguaForme lingua, const QString& lemma);

// The terms of entries 4 to `ultimo` of the dictionary open as `handle` that
// begin with `testo` (without its leading spaces), accents and letter case
// aside, as Suggerimenti of kind Completamento: first those of the compared
// field of `direzione`, then those of the other field; within each, the ones
// the frequency list knows, most frequent first, then the rest shortest
// first, then in alphabetical order of their upper case. Each term once per
// direction, as its first entry spells it; at most kCompletamentiMassimi;
// none for a text shorter than kCaratteriPerCompletare. One scan of the
// file; throws ErroreArchivio only when it cannot be read.
QList<Suggerimento> CercaCompletamenti(int handle, int ultimo, const QString& testo,
                                       Direzione direzione);
