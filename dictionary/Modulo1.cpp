#include "dictionary/Modulo1.h"

#include <QDir>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"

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
}

qint16 ContaRecord(int handle) {
  using namespace Modulo1;
  const int totale = RecordNelFile(handle);
  if (totale > kRecordMassimi)
    throw ErroreArchivio(
        QStringLiteral("Il file «%1» è troppo grande: contiene %2 record, ma il dizionario ne può "
                       "avere al massimo %3. Il file non è stato modificato.")
            .arg(QDir::toNativeSeparators(PercorsoFile(handle)))
            .arg(totale)
            .arg(kRecordMassimi),
        ErroreArchivio::Causa::TroppiRecord);
  Anomalie anomalie;
  anomalie.percorso = PercorsoFile(handle);
  anomalie.byteResidui = ByteResidui(handle);
  if (PosizioneFile(handle) > totale) {
    AnomalieConteggio = anomalie;
    return 0;
  }
  // Every slot is checked where it stands; only the last one is decoded, since
  // it is the only one that stays in the buffer.
  ScorriRecord(handle, PosizioneFile(handle), [&](const RecordGrezzo& r) {
    if (r.danneggiato) anomalie.recordDanneggiati.append(r.numero);
    if (r.numero == totale) VoceCorrente = r.Decodifica();
    return true;
  });
  AnomalieConteggio = anomalie;
  return static_cast<qint16>(totale);
}

QString ElencoRecord(const QList<int>& record) {
  constexpr int kElencati = 10;
  QStringList numeri;
  for (int i = 0; i < record.size() && i < kElencati; ++i) numeri << QString::number(record[i]);
  QString elenco = numeri.join(QStringLiteral(", "));
  if (record.size() > kElencati)
    elenco += QStringLiteral(" e altri %1").arg(record.size() - kElencati);
  return elenco;
}

QString AvvisoDanni(const QString& percorso, const QList<int>& danneggiati, int byteResidui) {
  using namespace Modulo1;
  Segnalati& segnalati = GiaSegnalati;
  if (segnalati.percorso != percorso) segnalati = Segnalati{percorso, {}, 0, false};
  bool nuovo = byteResidui != 0 && byteResidui != segnalati.byteResidui;
  for (int n : danneggiati) nuovo = nuovo || !segnalati.record.contains(n);
  if (!nuovo) return {};
  for (int n : danneggiati) segnalati.record.insert(n);
  if (byteResidui != 0) segnalati.byteResidui = byteResidui;

  QStringList frasi;
  const QString file = QDir::toNativeSeparators(percorso);
  if (!danneggiati.isEmpty()) {
    const QString elenco = ElencoRecord(danneggiati);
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
  frasi << QStringLiteral(
               "Una copia riparata, con ogni voce al suo numero, si ottiene a programma "
               "chiuso con:\n%1")
               .arg(ComandoRiparazione(percorso));
  return frasi.join(QStringLiteral("\n\n"));
}

QString AvvisoSolaLettura(const QString& percorso) {
  using namespace Modulo1;
  if (GiaSegnalati.percorso != percorso) GiaSegnalati = Segnalati{percorso, {}, 0, false};
  if (GiaSegnalati.solaLettura) return {};
  GiaSegnalati.solaLettura = true;
  return QStringLiteral(
             "Il file «%1» è di sola lettura: potete cercare le voci, leggerne le note ed "
             "esportarle, ma non aggiungerne né modificarle.")
      .arg(QDir::toNativeSeparators(percorso));
}

Voce IntestazioneNuova(int numero) {
  switch (numero) {
    case 1:
      return {QStringLiteral("Italiano"), QStringLiteral("Inglese"), QString()};
    case 2:
      return {QStringLiteral("0"), QString(), QString()};
    default:
      return {};
  }
}

QString AvvisoIntestazioneCompletata(const QString& percorso, int aggiunti, int record) {
  QString cosa;
  if (aggiunti >= kRecordIntestazione)
    cosa = QStringLiteral(
        "non aveva ancora i tre record d'intestazione che precedono le voci: "
        "sono stati aggiunti, con le lingue Italiano e Inglese e nessuna voce "
        "distribuita");
  else if (aggiunti == 2)
    cosa = QStringLiteral(
        "aveva solo il primo dei tre record d'intestazione che precedono le "
        "voci: sono stati aggiunti gli altri due, e il primo è rimasto com'era");
  else
    cosa = QStringLiteral(
        "aveva solo due dei tre record d'intestazione che precedono le voci: "
        "è stato aggiunto il terzo, e i primi due sono rimasti com'erano");
  return QStringLiteral("Il dizionario «%1» %2. La voce è stata salvata come record %3.")
      .arg(QDir::toNativeSeparators(percorso), cosa, QString::number(record));
}

namespace {

// Lingua1, Lingua2 and Autore from record 1 of a file that has its header, as
// a start reads them. A record 1 that cannot be read leaves them as they
// were, as at a start; what is wrong with it is told where it is read.
void RileggiNomi(int handle) {
  using namespace Modulo1;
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

int AccodaRecord(int handle, const Voce& voce) {
  using namespace Modulo1;
  const QString file = QDir::toNativeSeparators(PercorsoFile(handle));
  // Another program may have changed the file since it was counted: the entry
  // goes after the records that are there now, never over one of them.
  const int nelFile = RecordNelFile(handle);
  if (nelFile > kRecordMassimi)
    throw ErroreArchivio(QStringLiteral("Il file «%1» contiene %2 record, più dei %3 che il "
                                        "dizionario può avere: la voce non è stata aggiunta.")
                             .arg(file)
                             .arg(nelFile)
                             .arg(kRecordMassimi),
                         ErroreArchivio::Causa::TroppiRecord);
  const int contati = NumRecord;
  NumRecord = static_cast<qint16>(nelFile);
  if (nelFile >= kRecordMassimi)
    throw ErroreArchivio(QStringLiteral("Il dizionario «%1» è pieno: contiene già %2 record, il "
                                        "massimo possibile. La voce non è stata aggiunta.")
                             .arg(file)
                             .arg(kRecordMassimi),
                         ErroreArchivio::Causa::Pieno);
  // A trailing partial slot is refused below, with the way to repair it.
  if (nelFile < contati && ByteResidui(handle) == 0)
    throw ErroreArchivio(
        QStringLiteral("Il file «%1» è stato accorciato da un altro programma mentre Quirlo lo "
                       "usava: ora contiene %2 record, mentre ne aveva %3, e i record da %4 a %3 "
                       "non ci sono più. La voce non è stata aggiunta. Se non doveva succedere, "
                       "chiudete Quirlo e rimettete al suo posto una copia di sicurezza del "
                       "dizionario; altrimenti salvate di nuovo la voce: sarà aggiunta dopo "
                       "l'ultimo record rimasto, come record %4.")
            .arg(file)
            .arg(nelFile)
            .arg(contati)
            .arg(nelFile + 1),
        ErroreArchivio::Causa::Accorciato);
  // Entries start at record 4, whatever the file holds: the header records
  // it lacks go in first, so that no entry is ever taken for a header.
  QList<Voce> voci;
  for (int n = nelFile + 1; n <= kRecordIntestazione; ++n) voci << IntestazioneNuova(n);
  const int aggiunti = static_cast<int>(voci.size());
  voci << voce;
  const int nuovo = nelFile + static_cast<int>(voci.size());
  ScriviRecordSeguiti(handle, nelFile + 1, voci);
  NumRecord = static_cast<qint16>(nuovo);
  RecordCorrente = nuovo;
  if (aggiunti > 0) RileggiNomi(handle);
  return aggiunti;
}

QString RiapriArchivio(int handle) {
  using namespace Modulo1;
  RiapriFile(handle);
  NumRecord = ContaRecord(handle);
  if (NumRecord >= kRecordIntestazione) RileggiNomi(handle);
  QString avviso = QStringLiteral("Quirlo ora usa il file che si trova al suo posto, con %1 voci.")
                       .arg(qMax(NumRecord - kRecordIntestazione, 0));
  if (AlRiaprireArchivio) {
    const QString altro = AlRiaprireArchivio(PercorsoFile(handle));
    if (!altro.isEmpty()) avviso += QLatin1Char(' ') + altro;
  }
  return avviso;
}
