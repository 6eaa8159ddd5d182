#pragma once

#include <QString>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <iterator>
#include <memory>
#include <string_view>

#include "dictionary/CartellaProgramma.h"

// The table of word forms and their base forms (quirlo-tool forme writes it).
//
// A UTF-8 text file, never read whole, so that it costs the program neither
// start-up time nor memory. It holds, in order:
//   - the magic line kMagiaTabellaForme;
//   - a line with the size in bytes of the index that follows, in decimal;
//   - the index: for each block of the data, a line "L<TAB>forma<TAB>offset"
//     with the block's first key and the block's start in bytes from the
//     data's start, in the blocks' order;
//   - the data: one line per language and form,
//         L<TAB>forma<TAB>base1[<TAB>base2...]
//     with L 'i' (Italian) or 'e' (English), the form in lower case and its
//     bases each once in the order they are offered (the most common lemma
//     first), cut into blocks of whole lines of at most kBloccoTabellaForme
//     bytes (a longer line alone). A base may end with '|' and the code of
//     what the form is of it (kCodiciTipoForma: "cane|pl", "essere|fut");
//     a code the reader does not know reads as no kind.
// Every line ends with a line feed. Index and data are sorted by their bytes
// (memcmp order); since a tab sorts before every character a form holds, a
// form sorts before the forms it is a prefix of. A form whose only base is
// itself has no line: whoever searched for it has found it already.
//
// Only the index (some 80 KB) is read into memory, once. A lookup
// binary-searches it for the one block that can hold the form, reads that
// block (a page) and binary-searches it. Nothing is mapped: a table cut short
// or rewritten in place while in use only makes lookups miss.
// A file without the magic line, with an index size beyond its end or past
// 16 MiB, or not ending with a line feed is refused; any other damage only
// makes lookups miss, never read outside the index or the block read.

// Which language's forms to look up.
enum class LinguaForme { Italiano, Inglese };

// The first line of a table, without its line feed.
inline constexpr char kMagiaTabellaForme[] = "QUIRLO-FORME 2";
// The most bytes of data lines in one block: one page.
inline constexpr int kBloccoTabellaForme = 4096;

// What a form is of its base, where the lists the table was made from say it.
// The first ones are inflections (cani of cane, sarà of essere); from
// Avverbio on, words of their own derived from the base (velocemente of
// veloce, quickly of quick, alberello of albero).
enum class TipoForma {
  Nessuno,  // not known
  Plurale,
  Femminile,
  FemminilePlurale,
  Presente,
  Imperfetto,
  PassatoRemoto,
  Futuro,
  Condizionale,
  Congiuntivo,
  Imperativo,
  Participio,
  Gerundio,
  ConPronomi,    // an infinitive or gerund with its pronouns: mangiarlo, dimmi
  Passato,       // English simple past: worked, ran
  TerzaPersona,  // English third person singular: works
  Comparativo,
  Superlativo,
  Avverbio,
  Diminutivo,
  Accrescitivo,
};

// The code of each kind in the table's lines, in TipoForma's order; an empty
// code for Nessuno, which is written as a base with no '|'.
inline constexpr const char* kCodiciTipoForma[] = {
    "",     "pl",   "f",   "fpl",  "pres", "impf", "pr",  "fut", "cond", "cong", "imp",
    "part", "ger",  "pro", "pass", "3s",   "comp", "sup", "avv", "dim",  "accr"};
static_assert(std::size(kCodiciTipoForma) == static_cast<size_t>(TipoForma::Accrescitivo) + 1);

// The kind's code as the table writes it, and the kind of a code (Nessuno for
// one it does not know).
QByteArray CodiceTipoForma(TipoForma tipo);
TipoForma TipoDaCodice(std::string_view codice);
// The kind in a few Italian words, as the search says it: "plurale",
// "futuro", "passato remoto", "diminutivo"; empty for Nessuno.
QString NomeTipoForma(TipoForma tipo);
// Whether a form of this kind is a word of its own made from its base.
inline bool FormaDerivata(TipoForma tipo) { return tipo >= TipoForma::Avverbio; }

// One base of a form, and what the form is of it.
struct BaseForma {
  QString testo;
  TipoForma tipo = TipoForma::Nessuno;
  friend bool operator==(const BaseForma&, const BaseForma&) = default;
};

// The table of word forms and their base forms, kept beside the program.
class TabellaForme {
 public:
  // Opens the table at `percorso` and reads its index; nullptr when it is missing or not a valid table
  // (never throws, says nothing).
  static std::unique_ptr<TabellaForme> Apri(const QString& percorso);
  ~TabellaForme();
  // The base forms of `forma` in `lingua`, each once, in the table's order; compared without
  // regard to case (the table holds lower-case keys; `forma` is lower-cased with QString::toLower).
  // The form itself is included when it is also a base (e.g. "stato" -> stato, stare, essere).
  // Empty when the form is unknown.
  QStringList Basi(LinguaForme lingua, const QString& forma) const;
  // The same bases with what the form is of each.
  QList<BaseForma> BasiConTipo(LinguaForme lingua, const QString& forma) const;
  TabellaForme(const TabellaForme&) = delete;
  TabellaForme& operator=(const TabellaForme&) = delete;

 private:
  TabellaForme(int fd, QByteArray indice, size_t dimensione, size_t dati);

  int fd_;             // the file, open for reading the blocks
  QByteArray indice_;  // the index, as read at the open
  size_t dimensione_;  // of the whole file at the open
  size_t dati_;        // the data's first line
};
