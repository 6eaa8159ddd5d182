#pragma once

#include <QList>
#include <QString>

#include "search/CercaTermine.h"

class TabellaForme;

// How a suggestion relates to the text the user typed.
enum class ModoTrovato {
  Esatto,     // the text as typed, in the other direction
  Spazi,      // the text without its leading and trailing spaces
  Accenti,    // the same letters with other accents, or none
  To,         // in English, with "to " before it or without it
  FormaBase,  // a base form of the text (plural, conjugated verb, ...)
};

// The word a tool prints for `modo`: "esatto", "spazi", "accenti", "to",
// "forma base".
QString NomeModo(ModoTrovato modo);

// A term of the dictionary worth searching instead of one that found nothing.
struct Suggerimento {
  QString termine;       // as the dictionary spells it
  Direzione direzione;   // the direction whose compared field holds it
  ModoTrovato modo;
  QString forma;         // the typed text without its spaces, whose base it is
  friend bool operator==(const Suggerimento&, const Suggerimento&) = default;
};

// At most this many suggestions are offered for one text.
constexpr int kSuggerimentiMassimi = 12;

// What to suggest for `testo` when its whole-term search in `direzione`
// found no row in entries 4 to `ultimo` of the dictionary open as `handle`.
// Both fields of every entry are compared in one scan, so that a term typed
// in the wrong direction is found too. In order: the text without spaces
// around it; the same letters with other accents (perche -> perché, case
// ignored as by the search); in English, the text with "to " before it or
// without it; the base forms `forme` knows (cani -> cane, ran -> run, and
// "to run"). Each term once, in the direction it belongs to (the searched
// direction first), as its first entry spells it; at most
// kSuggerimentiMassimi. Nothing without `forme` for the base forms. Throws
// ErroreArchivio only when the file itself cannot be read.
QList<Suggerimento> CercaSuggerimenti(int handle, int ultimo, const QString& testo,
                                      Direzione direzione, const TabellaForme* forme);

// The suggestion as the search window offers it, in Italian: «cane», forma
// base di «cani».
QString DescriviSuggerimento(const Suggerimento& suggerimento);
