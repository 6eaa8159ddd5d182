/*
 * Keeps the dictionary state held in Modulo1 in step with the archive file, and puts searches,
 * appends and warnings on top of it. Counting, appending and reopening settle how many records
 * there are; the searches are given that number, so it has to be right before they run. A search
 * leaves its rows in the shared results, which later lookups by text go through. Warnings are
 * returned as text, not shown here, and what was already told of a file is remembered so that it
 * is not repeated.
 */
#include "windows/Modulo1.h"

#include <QFileInfo>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "search/Completamenti.h"
#include "search/Forme.h"

// Forgetting GiaSegnalati and LingueSenzaVoce too means that warnings already given can be given
// again. The AlRiaprireArchivio hook is left as it is.
void Modulo1::Reimposta() {
  PercorsoApp.clear();
  PercorsoArchivio.clear();
  NumRecord = 0;
  Lingua1.clear();
  Lingua2.clear();
  Autore.clear();
  VoceCorrente = Voce{};
  RecordCorrente.reset();
  ModoAggiunta = Falso;
  NumRisultati = 0;
  Risultati = {};
  AnomalieConteggio = {};
  GiaSegnalati = {};
  LingueSenzaVoce.clear();
}

// Returns the count without storing it: the caller assigns NumRecord. The anomalies are kept
// together with the path they were found in.
qint16 ContaRecord(int handle) {
  using namespace Modulo1;
  const Conteggio conteggio = ContaArchivio(handle);
  AnomalieConteggio = {conteggio, PercorsoFile(handle), conteggio.vociVuote};
  // When the count gives no last entry, the buffer keeps what it held.
  if (conteggio.ultimo) VoceCorrente = *conteggio.ultimo;
  return static_cast<qint16>(conteggio.record);
}

namespace {

// What has been told of the file at `percorso`: nothing yet, for a file other
// than the one last told of.
Modulo1::Segnalati& SegnalatiPer(const QString& percorso) {
  using namespace Modulo1;
  // Only one file is remembered: going from file A to B and back to A makes everything about A new
  // again.
  if (GiaSegnalati.percorso != percorso) {
    GiaSegnalati = {};
    GiaSegnalati.percorso = percorso;
  }
  return GiaSegnalati;
}

}  // namespace

// Returns an empty text unless something is new, but then names all the damaged records passed in,
// not just the new ones. After a warning for record 3, a call with 3 and 7 names both; a later
// call with 7 alone says nothing.
QString AvvisoDanni(const QString& percorso, const QList<int>& danneggiati, int byteResidui) {
  using namespace Modulo1;
  Segnalati& segnalati = SegnalatiPer(percorso);
  // Zero means no leftover bytes and never counts as news. The number last told survives such a
  // call: 5, then 0, then 5 again stays silent, while 5 and then 8 is told anew.
  bool nuovo = byteResidui != 0 && byteResidui != segnalati.byteResidui;
  for (int n : danneggiati) nuovo = nuovo || !segnalati.record.contains(n);
  if (!nuovo) return {};
  // Noted only after the decision above; inserted earlier, every record would look already told.
  for (int n : danneggiati) segnalati.record.insert(n);
  if (byteResidui != 0) segnalati.byteResidui = byteResidui;

  QStringList frasi;
  const QString file = PercorsoNativo(percorso);
  if (!danneggiati.isEmpty()) {
    const QString elenco = ElencoRecord(danneggiati);
    // Both values go in with one call, so a percent sign followed by a digit in the path is not
    // taken for a placeholder.
    frasi << (danneggiati.size() == 1
                  ? QStringLiteral("Il record %1 del file «%2» è danneggiato: la sua voce non può "
                                   "essere aperta né modificata finché il file non viene "
                                   "riparato, e le ricerche la saltano.")
                        .arg(elenco, file)
                  : QStringLiteral("I record %1 del file «%2» sono danneggiati: le loro voci non "
                                   "possono essere aperte né modificate finché il file non viene "
                                   "riparato, e le ricerche le saltano.")
                        .arg(elenco, file));
  }
  if (byteResidui != 0)
    frasi << QStringLiteral(
                 "Il file «%1» termina con %2 byte che non formano un record completo: "
                 "non sono contati tra le voci e, per non sovrascriverli, non si possono "
                 "aggiungere voci finché il file non viene riparato.")
                 .arg(file)
                 .arg(byteResidui);
  // At least one sentence precedes this one, since news comes either from a damaged record or from
  // leftover bytes.
  frasi << QStringLiteral(
               "Una copia riparata, con ogni voce al suo numero, si ottiene a programma "
               "chiuso con:\n%1")
               .arg(ComandoRiparazione(percorso));
  return frasi.join(QStringLiteral("\n\n"));
}

QString AvvisoVociVuote(const QString& percorso, const QList<int>& vuote, bool comando) {
  // The first call settles the matter for this file, even with an empty list: empty entries found
  // by a later call are not told.
  Modulo1::Segnalati& segnalati = SegnalatiPer(percorso);
  if (segnalati.vociVuote) return {};
  segnalati.vociVuote = true;
  if (vuote.isEmpty()) return {};
  const QString file = PercorsoNativo(percorso);
  const QString elenco = ElencoRecord(vuote);
  QString testo = vuote.size() == 1
                      ? QStringLiteral(
                            "Il dizionario «%1» contiene una voce aggiunta vuota, senza nessun "
                            "testo, al record %2. Può venire da un salvataggio interrotto, per "
                            "esempio da un'interruzione di corrente, oppure essere stata salvata "
                            "vuota: sarebbe esportata così.")
                            .arg(file, elenco)
                      : QStringLiteral(
                            "Il dizionario «%1» contiene %2 voci aggiunte vuote, senza nessun "
                            "testo, ai record %3. Possono venire da un salvataggio interrotto, per "
                            "esempio da un'interruzione di corrente, oppure essere state salvate "
                            "vuote: sarebbero esportate così.")
                            .arg(file)
                            .arg(vuote.size())
                            .arg(elenco);
  // Without the command the text refers to the repaired copy "qui sopra", so the caller must put
  // it after a warning that gives the repair command, as the one from AvvisoDanni does.
  if (comando)
    testo += QStringLiteral(
                 "\n\nUna copia senza voci vuote (le voci aggiunte dopo salgono di numero) si "
                 "ottiene a programma chiuso con:\n%1")
                 .arg(ComandoRiparazione(percorso));
  else
    testo += QStringLiteral(
        " La copia riparata qui sopra le lascia fuori, e le voci aggiunte dopo di loro salgono "
        "di numero.");
  return testo;
}

// Does not look at the file: the caller calls it once it knows the file is read-only. The second
// call for the same file returns an empty text.
QString AvvisoSolaLettura(const QString& percorso) {
  Modulo1::Segnalati& segnalati = SegnalatiPer(percorso);
  if (segnalati.solaLettura) return {};
  segnalati.solaLettura = true;
  return QStringLiteral(
             "Il file «%1» è di sola lettura: potete cercare le voci, leggerne le note ed "
             "esportarle, ma non aggiungerne né modificarle.")
      .arg(PercorsoNativo(percorso));
}

namespace {

// Lingua1, Lingua2 and Autore from record 1 of a file that has its header, as
// a start reads them. A record 1 that cannot be read leaves them as they
// were, as at a start; what is wrong with it is told where it is read.
void RileggiNomi(int handle) {
  using namespace Modulo1;
  // Read into a local entry, so that a failed read cannot leave the names half changed.
  Voce intestazione;
  try {
    LeggiRecord(handle, 1, intestazione);
  } catch (const ErroreArchivio&) {
    return;
  }
  Lingua1 = intestazione.Ita;
  Lingua2 = intestazione.Ing;
  Autore = intestazione.Nota;
}

}  // namespace

// Appends after the NumRecord records believed to be there and returns how many header records had
// to be added first. On success the new record becomes the current one.
int AccodaRecord(int handle, const Voce& voce) {
  using namespace Modulo1;
  // Starts at the known count, so a failure before AccodaVoce reports another number leaves
  // NumRecord unchanged.
  int nelFile = NumRecord;
  try {
    const Accodamento fatto = AccodaVoce(handle, NumRecord, voce, &nelFile);
    NumRecord = static_cast<qint16>(fatto.record);
    RecordCorrente = fatto.record;
    // Header records written just now may carry names other than those in memory.
    if (fatto.intestazioniAggiunte > 0) RileggiNomi(handle);
    return fatto.intestazioniAggiunte;
  } catch (...) {
    // Even a failed append brings the count in line with what was reported of the file, before the
    // error goes on to the caller.
    NumRecord = static_cast<qint16>(nelFile);
    throw;
  }
}

QString RiapriArchivio(int handle) {
  using namespace Modulo1;
  // Nothing at the path, not even a broken link: the open creates the file.
  const QFileInfo prima(PercorsoFile(handle));
  // Must be asked before RiapriFile, after which a file is there in both cases and the two
  // messages could not be told apart. A broken link counts as not existing, hence the second test.
  const bool mancava = !prima.exists() && !prima.isSymLink();
  RiapriFile(handle);
  NumRecord = ContaRecord(handle);
  // A file too short to have its header leaves the previous names in place.
  if (NumRecord >= kRecordIntestazione) RileggiNomi(handle);
  QString avviso =
      mancava ? QStringLiteral(
                    "Il dizionario «%1» è stato cancellato o spostato: Quirlo ne ha "
                    "creato uno nuovo, vuoto, al suo posto.")
                    .arg(PercorsoNativo(PercorsoFile(handle)))
              : QStringLiteral("Quirlo ora usa il file che si trova al suo posto, con %1 voci.")
                    .arg(qMax(NumRecord - kRecordIntestazione, 0));
  // The hook is optional; what it returns is added to the same message after a space.
  if (AlRiaprireArchivio) {
    const QString altro = AlRiaprireArchivio(PercorsoFile(handle));
    if (!altro.isEmpty()) avviso += QLatin1Char(' ') + altro;
  }
  return avviso;
}

namespace {

// The table of word forms beside the program, opened once for the run from
// the folder the program found its dictionary in; nullptr without one.
const TabellaForme* FormeDelProgramma() {
  static QString percorsoForme;
  static std::unique_ptr<TabellaForme> forme;
  // Joined without adding a separator, so PercorsoApp has to bring its own.
  const QString percorso = Modulo1::PercorsoApp + QString::fromLatin1(kNomeTabellaForme);
  if (percorso != percorsoForme) {
    // Noted before opening, so a table that could not be opened is not tried again at each search.
    // A changed folder replaces the table, and pointers returned earlier are then no longer valid.
    percorsoForme = percorso;
    forme = TabellaForme::Apri(percorso);
  }
  return forme.get();
}

}  // namespace

// The table of forms is consulted only when the caller passes a list for the other forms; with
// nullptr just the term is searched.
EsitoRicerca CercaNelDizionario(const QString& testo, Direzione direzione,
                                QList<Suggerimento>* altreForme) {
  using namespace Modulo1;
  // Emptied first, so that if the search throws, TrovaRisultati does not go through the rows of an
  // earlier one.
  NumRisultati = 0;
  EsitoRicerca esito;
  if (altreForme) {
    EsitoConAltreForme insieme =
        CercaTermineEAltreForme(kArchivio, NumRecord, testo, direzione, FormeDelProgramma());
    esito = std::move(insieme.esito);
    *altreForme = std::move(insieme.altreForme);
  } else {
    esito = CercaTermine(kArchivio, NumRecord, testo, direzione);
  }
  NumRisultati = static_cast<qint16>(esito.righe.size());
  // Counts on the search returning no more rows than Risultati has room for.
  for (int i = 0; i < NumRisultati; ++i) Risultati[i] = esito.righe[i];
  // With no entry to scan, no record was read: the buffer keeps what it held.
  if (NumRecord >= kPrimaVoce) VoceCorrente = esito.ultimoLetto;
  return esito;
}

// Calls the action once for each row with exactly this text, in list order: with "cane", "gatto",
// "cane" at records 5, 9 and 12, "cane" gives 5 and then 12. NumRisultati is read again at every
// step, so an action that starts a new search changes the rows still to come.
void TrovaRisultati(const QString& testo, const std::function<void(int)>& azione) {
  using namespace Modulo1;
  for (int i = 1; i <= NumRisultati; ++i)
    if (Risultati[i - 1].Testo == testo) azione(Risultati[i - 1].Record);
}

QString DescriviEsito(const EsitoRicerca& esito) {
  QStringList frasi;
  // Damage goes through the memory of what was told, so repeated searches do not repeat it; the
  // note on a cut list below comes each time.
  const QString danni = AvvisoDanni(Modulo1::PercorsoArchivio, esito.recordDanneggiati);
  if (!danni.isEmpty()) frasi << danni;
  if (esito.troncata)
    frasi << QStringLiteral("Il termine ha più di %1 traduzioni: sono elencate solo le prime %1.")
                 .arg(kRisultatiMassimi);
  return frasi.join(QStringLiteral("\n\n"));
}

QList<Suggerimento> SuggerimentiNelDizionario(const QString& testo, Direzione direzione) {
  return CercaSuggerimenti(kArchivio, Modulo1::NumRecord, testo, direzione, FormeDelProgramma());
}

// Works without the table of forms, unlike the suggestions above.
QList<Suggerimento> CompletamentiNelDizionario(const QString& testo, Direzione direzione) {
  return CercaCompletamenti(kArchivio, Modulo1::NumRecord, testo, direzione);
}

QStringList ParoleDelleEspressioniNelDizionario(bool trovato, const QString& testo,
                                                Direzione direzione,
                                                const QList<Suggerimento>& suggerimenti) {
  // Gets neither the archive nor the record count: it works from the arguments and the table,
  // which may be nullptr.
  return ParoleDelleEspressioni(trovato, testo, direzione, FormeDelProgramma(), suggerimenti);
}

QList<Suggerimento> EspressioniNelDizionario(const QStringList& parole, Direzione direzione) {
  return CercaEspressioni(kArchivio, Modulo1::NumRecord, parole, direzione);
}
