#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "search/CercaTermine.h"
#include "search/Forme.h"

struct RecordGrezzo;

// How a suggestion relates to the text the user typed.
enum class ModoTrovato {
  Esatto,         // the text as typed, in the other direction
  Spazi,          // the text without its leading and trailing spaces
  Punteggiatura,  // the text without the quotes, brackets and punctuation around it
  Accenti,        // the same letters with other accents, or none
  To,             // in English, with "to " before it or without it
  Elisione,       // the word after an elided article, preposition or pronoun: l'acqua -> acqua
  Contrazione,    // a word of an English contraction: I'm -> I, be; dog's -> dog
  FormaBase,      // a base form of the text (plural, conjugated verb, ...), of each of its words
  AncheForma,     // the text was found as typed, and is also a form of this other term
  Completamento,  // a term that begins with the text typed so far
  Espressione,    // an entry of several words, one of them the text or its base form
};

// The word a tool prints for `modo`: "esatto", "spazi", "punteggiatura",
// "accenti", "to", "elisione", "contrazione", "forma base", "anche forma di",
// "completamento", "espressione".
QString NomeModo(ModoTrovato modo);

// A term of the dictionary worth searching instead of, or besides, the text typed.
struct Suggerimento {
  QString termine;       // as the dictionary spells it
  Direzione direzione;   // the direction whose compared field holds it
  ModoTrovato modo;
  // FormaBase, AncheForma: the text (or word) whose base it is; Elisione: the
  // elided word taken off ("l'"); Contrazione: the contraction; Completamento:
  // the text it completes; Espressione: the word of it that was searched.
  QString forma;
  TipoForma tipo = TipoForma::Nessuno;  // FormaBase, AncheForma: what `forma` is of it
  bool senzaPunteggiatura = false;      // found once the punctuation around was taken off
  friend bool operator==(const Suggerimento&, const Suggerimento&) = default;
};

// At most this many suggestions are offered for one text.
constexpr int kSuggerimentiMassimi = 12;

// What to suggest for `testo` when its whole-term search in `direzione`
// found no row in entries 4 to `ultimo` of the dictionary open as `handle`.
// Both fields of every entry are compared in one scan, so that a term typed
// in the wrong direction is found too. The candidates: the text without spaces
// around it; without the quotes, brackets, ellipses and punctuation around it
// (pasted text: «casa», "(casa)..."), which every later step starts from; the
// same letters with other accents (perche -> perché, case ignored as by the
// search); in English, the text with "to " before it or without it; in
// Italian, the word after an elided article or pronoun (l'acqua -> acqua, c'è
// -> esserci, essere); in English, the words of a contraction (we're -> we,
// be; hasn't -> have, not; dog's -> dog); the base forms `forme` knows
// (cani -> cane, ran -> run, and "to run"), also of each word of a text of
// several (picked up -> pick up, si è sbagliato -> sbagliarsi).
// In order: the searched direction first; within a direction, what keeps
// every letter typed before what changes one (farò: fare before faro); then
// the order above, several bases of one form in the table's order. Each term
// once, as its first entry spells it; at most kSuggerimentiMassimi. No base
// forms without `forme`. Throws ErroreArchivio only when the file itself
// cannot be read.
QList<Suggerimento> CercaSuggerimenti(int handle, int ultimo, const QString& testo,
                                      Direzione direzione, const TabellaForme* forme);

// The other terms a text found as typed is also a form of (fatto: fare; saw:
// see), in the searched direction, looked for while the search itself scans:
// prepared before it from one lookup in the table, shown each record the
// search reads, asked afterwards. Derived words (velocemente of veloce) are
// words of their own and are not offered.
class AltreForme {
 public:
  AltreForme(const QString& testo, Direzione direzione, const TabellaForme* forme);
  // No other base: nothing to look for, the scan need not be shown.
  bool Vuota() const { return candidati_.isEmpty(); }
  // The search's second look at its records: the fields that may be a
  // candidate, by first byte and length, are examined. Valid while this lives.
  SguardoRecord Sguardo();
  // The terms found, in the table's order, each once, as their first entry spells them.
  QList<Suggerimento> Trovate() const;

 private:
  void Esamina(const RecordGrezzo& record);
  struct Candidato {
    QString maiuscolo;
    TipoForma tipo;
    int base;  // its base's place in the table's order
  };
  QString testo_;
  Direzione direzione_;
  QList<Candidato> candidati_;
  FiltroCampi filtro_;  // the fields that may spell a candidate
  QList<Suggerimento> trovate_;
  QList<int> ordine_;
};

// The whole-term search (CercaTermine) and, in the same scan, the other terms
// `testo` is a form of (AltreForme): none when the search found no row.
struct EsitoConAltreForme {
  EsitoRicerca esito;
  QList<Suggerimento> altreForme;
};
EsitoConAltreForme CercaTermineEAltreForme(int handle, int ultimo, const QString& testo,
                                           Direzione direzione, const TabellaForme* forme);

// The words whose phrases are offered after a search of `testo`: when it
// found rows, the text and its base forms (not the derived ones, whose
// phrases are another word's); when it found none, the base forms that its
// `suggerimenti` offer in `direzione`, each once; when they offer none but
// the text as it is in the other direction ("ragione" searched from English),
// that text and its base forms, whose phrases are then of that direction.
QStringList ParoleDelleEspressioni(bool trovato, const QString& testo, Direzione direzione,
                                   const TabellaForme* forme,
                                   const QList<Suggerimento>& suggerimenti);
// The direction those phrases are looked for in: `direzione`, or the other
// one in the last case above.
Direzione DirezioneDelleEspressioni(bool trovato, Direzione direzione,
                                    const QList<Suggerimento>& suggerimenti);

// At most this many phrases are offered after one search.
constexpr int kEspressioniMassime = 12;

// One scan, apart from the search's own, for the entries of several words
// that hold one of `parole` as a whole word, in the compared field of
// `direzione` (stare: «stare bene», «stare per»; course: «of course»), letter
// case aside and accents kept, as the search compares. An Italian infinitive
// is also looked for cut short, as phrases list it (avere: «aver paura»). No
// entry equal to one of `parole`, nor, into Italian, "to" and the word: that
// is the English verb itself. Suggerimenti of kind Espressione whose `forma`
// is the word they hold: the shortest first, then in alphabetical order of
// their upper case; each term once, as its first entry spells it; at most
// kEspressioniMassime.
QList<Suggerimento> CercaEspressioni(int handle, int ultimo, const QStringList& parole,
                                     Direzione direzione);

// The suggestion as the search window offers it, in Italian: «cane», forma
// base di «cani»; «essere», futuro di «sarà»; «veloce»: «velocemente» ne è
// l'avverbio; «fare»: «fatto» ne è anche una forma; «stare bene»,
// espressione con «stare»; a completion as the term alone: casa.
QString DescriviSuggerimento(const Suggerimento& suggerimento);
