#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "dictionary/Archivio.h"
#include "dictionary/Voce.h"
#include "search/CercaTermine.h"
#include "search/Suggerimenti.h"

// The state the windows hand to one another. It lives for the whole run;
// only the windows change it. The layers below take what they need as
// arguments and return what they found; the functions after the namespace
// are where the windows copy those results into it.
namespace Modulo1 {

// Flags are held as -1 (true) and 0 (false).
constexpr qint16 Vero = -1;
constexpr qint16 Falso = 0;

inline QString PercorsoApp;       // the program's folder, ending in the separator
inline QString PercorsoArchivio;  // PercorsoApp + kNomeArchivio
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
struct Anomalie : DanniArchivio {
  QString percorso;
  QList<int> vociVuote;  // as Conteggio::vociVuote
};
inline Anomalie AnomalieConteggio;

// What the user has been told about damage this run, so that it is said once.
struct Segnalati {
  QString percorso;
  QSet<int> record;
  int byteResidui = 0;
  bool solaLettura = false;
  // The empty added entries are looked at once, at the first count of the
  // file: an empty entry the user saves later is no news to them.
  bool vociVuote = false;
};
inline Segnalati GiaSegnalati;

// The language names whose text was spoken by the default voice, the user
// having been told so: once a run is enough.
inline QSet<QString> LingueSenzaVoce;

// Back to the values that hold before the first window loads.
void Reimposta();

}  // namespace Modulo1

// The number of records in the file open as `handle`, header records included
// (ContaArchivio). VoceCorrente ends holding the last record (empty if that
// one is malformed; untouched for an empty file); what is wrong with the file
// goes into AnomalieConteggio. Throws, changing nothing, for a file of more
// than kRecordMassimi records.
qint16 ContaRecord(int handle);

// What to tell the user about damaged records and a trailing partial slot of
// the file at `percorso`, in Italian: empty when there is nothing, or nothing
// the user has not been told already during this run. A damaged record is
// told once, whichever window met it first.
QString AvvisoDanni(const QString& percorso, const QList<int>& danneggiati, int byteResidui = 0);

// What to tell the user about the empty added entries `vuote` of the
// dictionary at `percorso`: empty when there are none, and after the first
// call for that path in this run, whatever it found. With `comando`, it ends
// with the command that writes a copy without them.
QString AvvisoVociVuote(const QString& percorso, const QList<int>& vuote, bool comando = true);

// What to tell the user about a dictionary at `percorso` that can only be
// read: empty when already told during this run.
QString AvvisoSolaLettura(const QString& percorso);

// Appends `voce` to the dictionary open as `handle` (AccodaVoce, after the
// NumRecord records last counted), then sets NumRecord and RecordCorrente to
// the new record. NumRecord becomes the file's new count whatever follows,
// when it fits. When header records had to be added first, Lingua1, Lingua2
// and Autore are taken from record 1, as the next start would. Returns how
// many header records were added.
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

// Searches the dictionary open as kArchivio up to record NumRecord
// (CercaTermine) and keeps what the windows share of it: the rows in
// Risultati and NumRisultati, the last record read in VoceCorrente (left as
// it was when the dictionary holds no entry). With `altreForme`, also the
// other terms a text it finds is a form of, looked for in the same scan
// (CercaTermineEAltreForme); none when it finds nothing.
EsitoRicerca CercaNelDizionario(const QString& testo, Direzione direzione,
                                QList<Suggerimento>* altreForme = nullptr);

// Calls `azione` with the record number of every row 1 to NumRisultati of
// Risultati whose text equals `testo` exactly, in table order.
void TrovaRisultati(const QString& testo, const std::function<void(int)>& azione);

// What the user should learn about a scan of the dictionary (damaged entries
// not told before, matches left out), in Italian; empty when there is nothing
// to say.
QString DescriviEsito(const EsitoRicerca& esito);

// What to suggest for `testo`, whose search in `direzione` found nothing in
// the dictionary open as kArchivio (CercaSuggerimenti, up to NumRecord). The
// table of word forms beside the program is opened the first time it is
// needed; without it there are no base forms, and nothing is said.
QList<Suggerimento> SuggerimentiNelDizionario(const QString& testo, Direzione direzione);

// The terms of the dictionary open as kArchivio, up to NumRecord, that begin
// with `testo`, the direction's own first (CercaCompletamenti).
QList<Suggerimento> CompletamentiNelDizionario(const QString& testo, Direzione direzione);

// The words whose phrases a search of `testo` in `direzione` offers
// (ParoleDelleEspressioni), with the table of word forms beside the program:
// `trovato`, whether it found rows; `suggerimenti`, what it offered.
QStringList ParoleDelleEspressioniNelDizionario(bool trovato, const QString& testo,
                                                Direzione direzione,
                                                const QList<Suggerimento>& suggerimenti);

// The phrases that hold one of `parole` in the dictionary open as kArchivio,
// up to NumRecord (CercaEspressioni): a scan of its own, apart from the search.
QList<Suggerimento> EspressioniNelDizionario(const QStringList& parole, Direzione direzione);
