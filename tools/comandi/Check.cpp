#include "tools/comandi/Check.h"

#include "dictionary/Archivio.h"
#include "dictionary/FileArchivio.h"
#include "tools/comandi/Comune.h"

namespace {

QString Lunghezze(const Slot& slot) {
  QStringList l;
  for (int p = 0, k = 0; k < kCampi; ++k) {
    if (p + kByteLunghezza > kDimensioneSlot) {
      l << QStringLiteral("-");
      continue;
    }
    const int n = LeggiLunghezza(slot.data() + p);
    l << QString::number(n);
    p += kByteLunghezza + n;
  }
  return l.join(QStringLiteral(", "));
}

QString DescriviDanno(const FileRecord& f, int n) {
  return QStringLiteral(
             "record %1: danneggiato, le lunghezze dei campi (%2) vanno oltre i %3 "
             "byte del record")
      .arg(n)
      .arg(Lunghezze(SlotGrezzo(f.percorso, n)))
      .arg(kDimensioneSlot);
}

}  // namespace

Esito Controlla(const QString& file, bool esportazione) {
  Esito esito;
  const FileRecord f = LeggiFileRecord(file, true);
  const qsizetype totale = f.record.size() + f.nonLetti;
  QStringList r;
  QStringList problemi;
  r << QStringLiteral("File: %1").arg(PercorsoNativo(file));
  if (esportazione) {
    r << QStringLiteral("Record: %1 (file di esportazione: solo voci, senza intestazione)")
             .arg(totale);
  } else {
    r << QStringLiteral("Record: %1 (%2 d'intestazione e %3 voci)")
             .arg(totale)
             .arg(qMin<qsizetype>(totale, kRecordIntestazione))
             .arg(qMax<qsizetype>(0, totale - kRecordIntestazione));
    if (totale < kRecordIntestazione) {
      problemi
          << QStringLiteral("il file non ha i %1 record d'intestazione").arg(kRecordIntestazione);
    } else {
      const Voce& r1 = f.record[0];
      r << QStringLiteral("Lingue: %1 e %2").arg(Citato(r1.Ita), Citato(r1.Ing));
      r << QStringLiteral("Autore: %1").arg(Citato(r1.Nota));
      const std::optional<int> spedite = VociSpedite(f.record[kRecordSpedite - 1]);
      r << QStringLiteral("Voci distribuite (record 2): %1")
               .arg(Citato(f.record[kRecordSpedite - 1].Ita));
      const QStringList intestazione = ProblemiIntestazione(f.record, f.danneggiati);
      problemi += intestazione;
      if (!intestazione.isEmpty()) {
        problemi << QStringLiteral("i record 1-3 sembrano voci, non un'intestazione");
        esito.messaggi << QStringLiteral(
                              "Se è un file di esportazione (solo voci, senza intestazione): "
                              "«quirlo-tool check --esportazione %1».")
                              .arg(PercorsoNativo(file));
      } else if (!f.danneggiati.contains(kRecordSpedite)) {
        if (!spedite)
          problemi << QStringLiteral("il record 2 non contiene un numero di voci valido");
        else if (*spedite > totale - kRecordIntestazione)
          problemi << QStringLiteral("il record 2 indica %1 voci distribuite, ma il file ne ha %2")
                          .arg(*spedite)
                          .arg(totale - kRecordIntestazione);
        else
          r << QStringLiteral("Voci aggiunte dopo la distribuzione: %1")
                   .arg(totale - kRecordIntestazione - *spedite);
      }
      const Voce& r3 = f.record[2];
      r << QStringLiteral("Fonte (record 3): %1, licenza: %2").arg(Citato(r3.Ita), Citato(r3.Ing));
    }
  }
  if (totale > kRecordMassimi)
    problemi
        << QStringLiteral("il file ha più dei %1 record che Quirlo può aprire").arg(kRecordMassimi);
  for (int n : f.danneggiati) problemi << DescriviDanno(f, n);
  if (f.byteResidui)
    problemi << QStringLiteral("%1 byte finali, dopo il record %2, non formano un record completo")
                    .arg(f.byteResidui)
                    .arg(totale);
  const QList<int> vuote = VociVuoteAggiunte(f, esportazione);
  if (vuote.size() == 1)
    problemi << QStringLiteral(
                    "record %1: voce aggiunta vuota, senza nessun testo; può venire da un "
                    "salvataggio interrotto (un'interruzione di corrente) e sarebbe esportata")
                    .arg(vuote[0]);
  else if (!vuote.isEmpty())
    problemi << QStringLiteral(
                    "record %1: %2 voci aggiunte vuote, senza nessun testo; possono venire da "
                    "un salvataggio interrotto (un'interruzione di corrente) e sarebbero "
                    "esportate")
                    .arg(ElencoRecord(vuote))
                    .arg(vuote.size());
  if (problemi.isEmpty()) {
    r << QStringLiteral("Nessun danno trovato.");
  } else {
    r << QStringLiteral("Problemi trovati: %1").arg(problemi.size());
    for (const QString& p : problemi) r << QStringLiteral("  ") + p;
    // repair refuses a file past the limit as well.
    if ((!f.danneggiati.isEmpty() || f.byteResidui) && !f.nonLetti)
      esito.messaggi << QStringLiteral("Il file è danneggiato: «%1» ne scrive una copia riparata.")
                            .arg(ComandoRiparazione(file));
    if (!vuote.isEmpty() && !esportazione && !f.nonLetti)
      esito.messaggi << (f.danneggiati.isEmpty() && !f.byteResidui
                             ? QStringLiteral("«%1» ne scrive una copia senza le voci vuote.")
                                   .arg(ComandoRiparazione(file))
                             : QStringLiteral("La copia riparata lascia fuori anche le voci "
                                              "vuote."));
    esito.stato = 1;
  }
  esito.rapporto = r.join(u'\n') + u'\n';
  return esito;
}

namespace {

Esito EseguiCheck(const ChiamataComando& c) {
  return Controlla(c.file[0], ConEsportazione(c.parser));
}

}  // namespace

const Comando kCheck{
    .nome = "check",
    .sintassi = "check [--esportazione] FILE.dat",
    .breve = "controlla un dizionario o un file di esportazione",
    .descrizione =
        "Controlla un dizionario o un file di esportazione: numero di record, intestazione,\n"
        "record danneggiati, byte finali incompleti e voci aggiunte vuote (senza nessun\n"
        "testo, come le lascia un salvataggio interrotto da un'interruzione di corrente).\n"
        "Esce con 1 se trova danni o voci vuote.",
    .minimi = 1,
    .massimi = 1,
    .uscita = UscitaComando::Nessuna,
    .opzioni = OpzioneEsportazione,
    .aiutoOpzioni = AiutoEsportazione,
    .esegui = EseguiCheck,
};
