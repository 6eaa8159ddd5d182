#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "dictionary/Voce.h"

// The state the windows hand to one another. It lives for the whole run;
// only the writers named beside each item change it.
namespace Modulo1 {

// Flags are held as -1 (true) and 0 (false).
constexpr qint16 Vero = -1;
constexpr qint16 Falso = 0;

struct RigaRisultati {
  QString Testo;   // column 1: the text listed for the match
  int Record = 0;  // column 2: its record number
};
constexpr int kRisultatiMassimi = 100;

inline QString PercorsoApp;       // the program's folder, ending in the separator
inline QString PercorsoArchivio;  // PercorsoApp + "quirlo.dat"
inline qint16 NumRecord = 0;      // records in the dictionary, header included
inline QString Lingua1;
inline QString Lingua2;
inline QString Autore;
inline Voce VoceCorrente;                  // the shared record buffer
inline std::optional<int> RecordCorrente;  // the record the editor works on; unset at start
inline qint16 ModoAggiunta = Falso;
inline qint16 NumRisultati = 0;
// Row i (1 to 100) of the results table is Risultati[i - 1].
inline std::array<RigaRisultati, kRisultatiMassimi> Risultati;

// What the last ContaRecord found wrong in the file; the count itself goes on.
struct Anomalie {
  QString percorso;
  QList<int> recordDanneggiati;  // malformed slots, in order
  int byteResidui = 0;           // length of a trailing partial slot, not counted
  bool Nessuna() const { return recordDanneggiati.isEmpty() && byteResidui == 0; }
};
inline Anomalie AnomalieConteggio;

// What the user has been told about damage this run, so that it is said once.
struct Segnalati {
  QString percorso;
  QSet<int> record;
  int byteResidui = 0;
  bool solaLettura = false;
};
inline Segnalati GiaSegnalati;

// Back to the values that hold before the first window loads.
void Reimposta();

}  // namespace Modulo1

// The number of records in the file open as `handle`, header records included.
// Every slot is visited in order and VoceCorrente ends holding the last record
// (empty if that one is malformed; untouched for an empty file). Malformed
// slots are counted as records and listed in AnomalieConteggio, as is a
// trailing partial slot, which is not counted. Throws, changing nothing, for a
// file of more than kRecordMassimi records.
qint16 ContaRecord(int handle);

// Record numbers as messages list them: the first ten, then how many more.
QString ElencoRecord(const QList<int>& record);

// What to tell the user about damaged records and a trailing partial slot of
// the file at `percorso`, in Italian: empty when there is nothing, or nothing
// the user has not been told already during this run. A damaged record is
// told once, whichever window met it first.
QString AvvisoDanni(const QString& percorso, const QList<int>& danneggiati, int byteResidui = 0);

// What to tell the user about a dictionary at `percorso` that can only be
// read: empty when already told during this run.
QString AvvisoSolaLettura(const QString& percorso);

// Appends `voce` right after the last whole record of the file open as
// `handle`, then sets NumRecord and RecordCorrente to the new record. The file
// is counted again first, since another program may have changed it: NumRecord
// becomes its count whatever follows, when it fits. Refuses, writing nothing,
// when the file already holds kRecordMassimi records, when it ends with a
// partial slot (ScriviRecord keeps its bytes), and once when it has shrunk
// since it was counted, saying so: a second add then goes after the records
// that are left.
//
// An entry never goes into the header: a file shorter than its three header
// records first gets the missing ones (IntestazioneNuova), in the same write
// as the entry, which becomes record 4. Lingua1, Lingua2 and Autore are then
// taken from record 1, as the next start would. Returns how many header
// records were added, 0 for a file that had its header.
int AccodaRecord(int handle, const Voce& voce);

// The dictionary open as `handle` was replaced on disk (a write through it
// was refused with the cause Sostituito): opens the file now at its path
// as the same handle, counts it into NumRecord and, when it has its header,
// reads Lingua1, Lingua2 and Autore from it, as a new start would. Then hands
// the path to AlRiaprireArchivio, if set. Returns what to tell the user about
// the new file.
QString RiapriArchivio(int handle);

// Called by RiapriArchivio with the dictionary's path once the new file is
// open, by whoever must follow the dictionary to it (the lock against a
// second copy); returns a warning for the user, empty when all is well.
inline std::function<QString(const QString& percorso)> AlRiaprireArchivio;

// Header record `numero` (1 to 3) of a file made by the program: the language
// names Italiano and Inglese with no author; a shipped count of 0; no notice.
Voce IntestazioneNuova(int numero);

// What to tell the user once `aggiunti` header records were added to the
// file at `percorso` before the entry saved as record `record`.
QString AvvisoIntestazioneCompletata(const QString& percorso, int aggiunti, int record);
