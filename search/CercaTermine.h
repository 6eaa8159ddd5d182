#pragma once

#include <QList>
#include <QString>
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
// The same search, showing `osserva` each record it reads (damaged ones
// too), so that another question is answered in the same scan: up to
// `ultimo`, or to the record whose match did not fit when the rows were cut.
EsitoRicerca CercaTermine(int handle, int ultimo, const QString& testo, Direzione direzione,
                          const std::function<void(const RecordGrezzo&)>& osserva);

// True when the `lunghezza` code-page bytes at `byte`, upper-cased as
// QString::toUpper() does, equal `maiuscolo`, a text already upper-cased.
// Builds no string.
bool UgualeInMaiuscolo(const unsigned char* byte, int lunghezza, const QString& maiuscolo);
