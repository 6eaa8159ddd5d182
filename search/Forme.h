#pragma once

#include <QString>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <iterator>
#include <memory>
#include <string_view>

#include "dictionary/CartellaProgramma.h"

// The table of word forms and their base forms (quirlo-tool forme writes it):
// a sorted UTF-8 text of "L<TAB>form<TAB>base[|kind]..." lines in blocks of at
// most one page, behind a magic line and an index of the blocks' first keys.
// docs/formato-forme.md gives every byte, limit and tolerance, with an example.
//
// Only the index is read into memory, once; a lookup reads one block. Nothing
// is mapped, so a table cut short or rewritten while in use only makes lookups
// miss.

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
  GrafiaAmericana,   // the American spelling of a British entry: color of colour
  GrafiaBritannica,  // the British spelling of an American entry: labour of labor
};

// The code of each kind in the table's lines, in TipoForma's order; an empty
// code for Nessuno, which is written as a base with no '|'.
inline constexpr const char* kCodiciTipoForma[] = {
    "",     "pl",   "f",   "fpl",  "pres", "impf", "pr",  "fut", "cond", "cong", "imp",
    "part", "ger",  "pro", "pass", "3s",   "comp", "sup", "avv", "dim",  "accr", "us", "gb"};
static_assert(std::size(kCodiciTipoForma) == static_cast<size_t>(TipoForma::GrafiaBritannica) + 1);

// The kind's code as the table writes it, and the kind of a code (Nessuno for
// one it does not know).
QByteArray CodiceTipoForma(TipoForma tipo);
TipoForma TipoDaCodice(std::string_view codice);
// The kind in a few Italian words, as the search says it: "plurale",
// "futuro", "passato remoto", "diminutivo"; empty for Nessuno.
QString NomeTipoForma(TipoForma tipo);
// Whether a form of this kind is a word of its own made from its base.
inline bool FormaDerivata(TipoForma tipo) {
  return tipo >= TipoForma::Avverbio && tipo <= TipoForma::Accrescitivo;
}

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
