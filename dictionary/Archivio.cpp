#include "dictionary/Archivio.h"

#include <QStringList>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/Esportazione.h"
#include "dictionary/FileArchivio.h"

Conteggio ContaArchivio(int handle) {
  const int totale = RecordNelFile(handle);
  if (totale > kRecordMassimi)
    throw ErroreArchivio(
        QStringLiteral("Il file «%1» è troppo grande: contiene %2 record, ma il dizionario ne può "
                       "avere al massimo %3. Il file non è stato modificato.")
            .arg(PercorsoNativo(PercorsoFile(handle)))
            .arg(totale)
            .arg(kRecordMassimi),
        ErroreArchivio::Causa::TroppiRecord);
  Conteggio conteggio;
  conteggio.byteResidui = ByteResidui(handle);
  if (PosizioneFile(handle) > totale) return conteggio;
  // Every slot is checked where it stands; only record 2 and the last one are
  // decoded. Record 2 comes before every entry: the first added one is known
  // by then.
  std::optional<int> primaAggiunta;
  ScorriRecord(handle, PosizioneFile(handle), totale, [&](const RecordGrezzo& r) {
    if (r.danneggiato) conteggio.recordDanneggiati.append(r.numero);
    if (r.numero == kRecordSpedite && !r.danneggiato)
      primaAggiunta = PrimaVoceAggiunta(r.Decodifica());
    if (primaAggiunta && r.numero >= *primaAggiunta && r.Vuoto())
      conteggio.vociVuote.append(r.numero);
    if (r.numero == totale) conteggio.ultimo = r.Decodifica();
    return true;
  });
  conteggio.record = totale;
  return conteggio;
}

Accodamento AccodaVoce(int handle, int contati, const Voce& voce, int* nelFileOra) {
  const QString file = PercorsoNativo(PercorsoFile(handle));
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
  if (nelFileOra) *nelFileOra = nelFile;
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
  ScriviRecordSeguiti(handle, nelFile + 1, voci);
  return {nelFile + static_cast<int>(voci.size()), aggiunti};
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
      .arg(PercorsoNativo(percorso), cosa, QString::number(record));
}
