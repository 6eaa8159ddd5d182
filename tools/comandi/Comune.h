#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "dictionary/Esportazione.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Voce.h"
#include "search/Forme.h"
#include "tools/Sorgenti.h"

// What the commands of quirlo-tool share: reading a file of records, telling
// its header and its damage, and writing an output whole. Errors that stop a
// command throw ErroreArchivio with an Italian message.

constexpr int kVociMassime = kRecordMassimi - kRecordIntestazione;

// A file of slots as the dictionary layer reads it.
struct FileRecord {
  QString percorso;
  QList<Voce> record;  // every whole slot; a damaged one as three empty texts
  QList<int> danneggiati;
  int byteResidui = 0;
  int nonLetti = 0;  // records past the most a dictionary can have, left unread
  QList<int> vuoti;  // well-formed records of three empty texts, header included
};

// Reads the file's records. One with more than a dictionary can have is
// refused before any record is read, unless `soloInizio`: then only the
// records a dictionary can have are read, and the rest counted. A file whose
// first bytes are no record is refused.
FileRecord LeggiFileRecord(const QString& percorso, bool soloInizio = false);

// The bytes of slot n as they stand in the file, for what the scan cannot
// decode.
Slot SlotGrezzo(const QString& percorso, int n);

// The records as the slots of a file.
QByteArray Slot128(const QList<Voce>& record);

// Writes `byte` as `percorso`, whole or not at all: into a new file beside it,
// flushed to the disk and only then renamed over it. A link is followed, so
// that the file it leads to is replaced and the link stays. The writes go
// through the file layer's seam, and every failure names the system's reason.
// Refused while a running Quirlo holds the file.
void ScriviUscita(const QString& percorso, const QByteArray& byte);

// The file's damage in a few words ("record danneggiati: 5; 17 byte finali che
// non formano un record"); empty when it has none.
QString ElencoDanni(const FileRecord& f);

// The entries of `f` added since it was shipped (after the count of record 2;
// every entry of an export) that hold three empty texts, as the program warns
// of them at start: a power cut between an append's write and its flush can
// leave a slot of zeros, which reads so. None when record 2 holds no count.
QList<int> VociVuoteAggiunte(const FileRecord& f, bool esportazione = false);

// Refuses a file with damaged records or a trailing partial slot.
void RifiutaDanni(const FileRecord& f);

// The shipped count of record 2, when it is a whole number of entries that
// a dictionary can hold.
std::optional<int> VociSpedite(const Voce& record2);

// Why records 1 and 2 do not read as a header, one line each: entries written
// where the header should be (a file that lost it, or an export) have terms
// in record 1 and a term in record 2. Empty when they read as one; a damaged
// record is told as damaged instead.
QStringList ProblemiIntestazione(const QList<Voce>& record, const QList<int>& danneggiati);

// Refuses a file whose records 1 to 3 are not a dictionary's header, saying
// what the file looks like and what to do with it.
void RichiediIntestazione(const FileRecord& f, const QString& seManca);

// Refuses a dictionary of more entries than a file can hold; `cosa` names it.
void ControllaDimensione(qsizetype voci, const QString& cosa);

// --esportazione, of check and dump: the file is an export, entries only.
QList<QCommandLineOption> OpzioneEsportazione();
QString AiutoEsportazione();
bool ConEsportazione(const QCommandLineParser& parser);

// The table of word forms the search of `dizionario` uses: the one named by
// `data`, which must be one (throws ErroreArchivio saying why); else the one
// beside the dictionary, else the one beside the tool; else none, as in the
// window.
std::unique_ptr<TabellaForme> ApriTabellaFormeDi(const std::optional<QString>& data,
                                                 const QString& dizionario);
