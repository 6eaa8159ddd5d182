#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// The table of word forms and their base forms (quirlo-tool forme writes it).
//
// It is a UTF-8 text file, mapped read-only and never read whole, so that it
// costs the program neither start-up time nor memory beyond the pages a
// lookup touches. The first line is the magic kMagiaTabellaForme; every other
// line is
//     L<TAB>forma<TAB>base1[<TAB>base2...]<LF>
// with L 'i' (Italian) or 'e' (English), the form in lower case, its bases
// each once in the order they are offered. The lines are sorted by their bytes
// (memcmp order), one line per language and form; since a tab sorts before
// every character a form holds, a form sorts before the forms it is a prefix
// of, and a lookup is a binary search over byte offsets that moves to the
// start of the line a probe falls in. A form whose only base is itself has no
// line: whoever searched for it has found it already. A file that does not
// start with the magic line or does not end with a line feed is refused; any
// other damage only makes lookups miss, never read outside the mapping.

// Which language's forms to look up.
enum class LinguaForme { Italiano, Inglese };

// The first line of a table, without its line feed.
inline constexpr char kMagiaTabellaForme[] = "QUIRLO-FORME 1";

// The table of word forms and their base forms, kept beside the program.
class TabellaForme {
 public:
  // Opens (maps) the table at `percorso`; nullptr when it is missing or not a valid table
  // (never throws, says nothing).
  static std::unique_ptr<TabellaForme> Apri(const QString& percorso);
  ~TabellaForme();
  // The base forms of `forma` in `lingua`, each once, in the table's order; compared without
  // regard to case (the table holds lower-case keys; `forma` is lower-cased with QString::toLower).
  // The form itself is included when it is also a base (e.g. "stato" -> stato, stare, essere).
  // Empty when the form is unknown.
  QStringList Basi(LinguaForme lingua, const QString& forma) const;
  TabellaForme(const TabellaForme&) = delete;
  TabellaForme& operator=(const TabellaForme&) = delete;

 private:
  TabellaForme(const char* mappa, size_t dimensione, size_t inizio);

  const char* mappa_;  // the whole file, mapped
  size_t dimensione_;
  size_t inizio_;  // the first line after the magic one
};

// The file name of the table beside the program and beside the dictionary.
inline constexpr char kNomeTabellaForme[] = "quirlo-forme.dat";
