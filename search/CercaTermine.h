#pragma once

#include <QList>
#include <QString>
#include <array>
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

struct RecordGrezzo;
// A second look at the records a search reads, for a caller that looks for a
// few other terms of the compared field in the same scan. The filter runs
// inline for every record, so that most records cost a comparison or two:
// `esamina` sees only a well-formed record whose compared field has between
// `minimo` and `massimo` bytes and begins with a byte marked in `iniziali`.
struct SguardoRecord {
  std::array<bool, 256> iniziali{};
  int minimo = 1;
  int massimo = 0;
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
