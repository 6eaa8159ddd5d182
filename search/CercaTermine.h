#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <bitset>
#include <functional>

#include "dictionary/Voce.h"

// The search direction: which field is compared with the search text and
// which one is listed for a match.
enum class Direzione {
  ItaIng,  // compares Ita, lists Ing
  IngIta,  // compares Ing, lists Ita
};

// One row of the results: the text listed for a match and its record number.
struct RigaRisultati {
  QString Testo;
  int Record = 0;
};
// At most this many matches are taken from one scan.
constexpr int kRisultatiMassimi = 100;

// What a scan found.
struct EsitoRicerca {
  QList<RigaRisultati> righe;    // the matches, in record order
  bool troncata = false;         // more matches than kRisultatiMassimi
  QList<int> recordDanneggiati;  // malformed entries, skipped
  // Record `ultimo` as a record-by-record scan leaves the buffer: empty when
  // it is malformed or missing from the file.
  Voce ultimoLetto;
};

// Scans entries 4 to `ultimo` of the dictionary open as `handle` for the
// entries whose compared field equals `testo` once both are upper-cased (whole
// text, nothing trimmed, accents kept), each slot read once. At most
// kRisultatiMassimi matches are taken: the scan stops before counting the next
// one and reports it. A malformed entry is skipped and reported; a record
// missing from the file reads as three empty texts. Throws ErroreArchivio only
// when the file itself cannot be read.
EsitoRicerca CercaTermine(int handle, int ultimo, const QString& testo, Direzione direzione);

// The forms a table gives the bytes of the code page, each of one or a few
// characters (a byte's upper case, or its fold without accents), arranged to
// tell which fields can spell a text. Built once per table and kept.
class FormeDeiByte {
 public:
  // No form may be empty.
  explicit FormeDeiByte(const std::array<QString, 256>& forme);

 private:
  friend class FiltroCampi;
  std::array<QString, 256> forme_;
  std::bitset<65536> singola_;      // characters that some byte's form is on its own
  QList<QString> lunghe_;           // the distinct forms of more than one character
  std::bitset<65536> iniziLunghe_;  // the characters they begin with
  QHash<char16_t, QList<unsigned char>> perIniziale_;  // the bytes whose form begins so
};

// Which fields may spell one of a few texts once each byte is replaced by its
// form (FormeDeiByte), told by the field's first byte and its length alone:
// for each first byte, the exact lengths in bytes such a field can have. A
// scan asks it of every field and reads the rest of almost none.
class FiltroCampi {
 public:
  explicit FiltroCampi(const FormeDeiByte& forme) : forme_(&forme) {}
  void Aggiungi(const QString& testo);
  // Whether a field of `lunghezza` bytes (0 to 255) at `byte` may spell one of
  // the texts; `byte` is read even for an empty field.
  bool Ammette(const unsigned char* byte, int lunghezza) const {
    return (lunghezze_[*byte][lunghezza >> 6] >> (lunghezza & 63)) & 1;
  }
  // Whether some field beginning with byte `b` may.
  bool AmmetteIniziale(unsigned char b) const {
    const Maschera& m = lunghezze_[b];
    return (m[0] | m[1] | m[2] | m[3]) != 0;
  }

 private:
  using Maschera = std::array<quint64, 4>;  // bit n: a field of n bytes
  const FormeDeiByte* forme_;
  std::array<Maschera, 256> lunghezze_{};
};

// The upper-case forms of the bytes, as UgualeInMaiuscolo compares them.
const FormeDeiByte& MaiuscoleDeiByte();

struct RecordGrezzo;
// A second look at the records a search reads, for a caller that looks for a
// few other terms of the compared field in the same scan. The filter runs
// inline for every record, so that most records cost one look at a table:
// `esamina` sees only a well-formed record whose compared field `filtro`
// admits.
struct SguardoRecord {
  const FiltroCampi* filtro = nullptr;  // none: no second look
  std::function<void(const RecordGrezzo&)> esamina;
};

// The same search with that second look: up to `ultimo`, or to the record
// whose match did not fit when the rows were cut.
EsitoRicerca CercaTermine(int handle, int ultimo, const QString& testo, Direzione direzione,
                          const SguardoRecord& sguardo);

// True when the `lunghezza` code-page bytes at `byte`, upper-cased as
// QString::toUpper() does, equal `maiuscolo`, a text already upper-cased.
// Builds no string.
bool UgualeInMaiuscolo(const unsigned char* byte, int lunghezza, const QString& maiuscolo);

// How many of the `lunghezza` code-page bytes at `byte` spell `maiuscolo`, a
// text already upper-cased, from their start once upper-cased as
// UgualeInMaiuscolo does; -1 when they do not. Builds no string.
int PrefissoInMaiuscolo(const unsigned char* byte, int lunghezza, const QString& maiuscolo);
