#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "dictionary/Voce.h"

// What is wrong in a dictionary file, as a count finds it.
struct DanniArchivio {
  QList<int> recordDanneggiati;  // malformed slots, in order; counted as records
  int byteResidui = 0;           // length of a trailing partial slot, not counted
  bool Nessuna() const { return recordDanneggiati.isEmpty() && byteResidui == 0; }
};

// What a count of a dictionary file found. Nothing here is kept between calls:
// whoever counts keeps what it needs.
struct Conteggio : DanniArchivio {
  int record = 0;  // records in the file, header included
  // The last record, as a record-by-record read leaves the buffer (empty if it
  // is malformed); unset when there is no record to read.
  std::optional<Voce> ultimo;
  // Entries added since the file was shipped (after the count of record 2)
  // that hold three empty texts, in order: they may come from a save cut
  // short by a power cut. None when record 2 holds no count, or when the
  // count did not start at record 1.
  QList<int> vociVuote;
};

// Counts the records of the file open as `handle`, from its current record
// on, visiting every slot once. Throws, changing nothing, for a file of more
// than kRecordMassimi records.
Conteggio ContaArchivio(int handle);

// What an append did.
struct Accodamento {
  int record = 0;                // the new entry's record number
  int intestazioniAggiunte = 0;  // header records written before it (0 to 3)
};

// Appends `voce` right after the last whole record of the file open as
// `handle`. `contati` is the count the caller last had of the file; it is
// counted again first, since another program may have changed it, and when
// the new count fits the format it is stored in `*nelFile` (if given) before
// anything else can fail. Refuses, writing nothing, when the file already
// holds kRecordMassimi records, when it ends with a partial slot (ScriviRecord
// keeps its bytes), and when it holds fewer records than `contati`, saying
// so: the caller's next append, with the new count, goes after the records
// that are left.
//
// An entry never goes into the header: a file shorter than its three header
// records first gets the missing ones (IntestazioneNuova), in the same write
// as the entry, which becomes record 4.
Accodamento AccodaVoce(int handle, int contati, const Voce& voce, int* nelFile = nullptr);

// Record numbers as messages list them: the first ten, then how many more.
QString ElencoRecord(const QList<int>& record);

// Header record `numero` (1 to 3) of a file made by the program: the language
// names Italiano and Inglese with no author; a shipped count of 0; no notice.
Voce IntestazioneNuova(int numero);

// What to tell the user once `aggiunti` header records were added to the
// file at `percorso` before the entry saved as record `record`.
QString AvvisoIntestazioneCompletata(const QString& percorso, int aggiunti, int record);
