#pragma once

#include <QList>
#include <QString>
#include <functional>

// The search direction: which field is compared with the search text and
// which one is listed for a match.
enum class Direzione {
  ItaIng,  // compares Ita, lists Ing
  IngIta,  // compares Ing, lists Ita
};

// What a scan met besides its matches, for the window to tell the user.
struct EsitoRicerca {
  bool troncata = false;         // more matches than the results table holds
  QList<int> recordDanneggiati;  // malformed entries, skipped
};

// Scans entries 4 to NumRecord of the dictionary open as handle 1 for the
// entries whose compared field equals `testo` once both are upper-cased (whole
// text, nothing trimmed, accents kept). For each match, in record order, it
// raises NumRisultati, calls `azioneRiga` with the listed field and fills that
// row of Risultati. At most kRisultatiMassimi matches are taken: the scan
// stops before counting the next one and reports it. A malformed entry is
// skipped and reported; a record missing from the file reads as three empty
// texts. VoceCorrente ends holding record NumRecord. Throws ErroreArchivio
// only when the file itself cannot be read.
EsitoRicerca CercaTermine(const QString& testo, Direzione direzione,
                          const std::function<void(const QString&)>& azioneRiga);

// Calls `azione` with the record number of every row 1 to NumRisultati of
// Risultati whose text equals `testo` exactly, in table order.
void TrovaRisultati(const QString& testo, const std::function<void(int)>& azione);

// True when the `lunghezza` code-page bytes at `byte`, upper-cased as
// QString::toUpper() does, equal `maiuscolo`, a text already upper-cased.
// Builds no string.
bool UgualeInMaiuscolo(const unsigned char* byte, int lunghezza, const QString& maiuscolo);

// What the user should learn about a scan (damaged entries, matches left out),
// in Italian; empty when there is nothing to say.
QString DescriviEsito(const EsitoRicerca& esito);
