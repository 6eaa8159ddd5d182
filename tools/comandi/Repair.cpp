#include "tools/comandi/Repair.h"

#include "dictionary/Archivio.h"
#include "dictionary/FileArchivio.h"
#include "tools/comandi/Comune.h"

Esito Ripara(const QString& file, const QString& uscita, bool tieniVuote) {
  Esito esito;
  FileRecord f = LeggiFileRecord(file);
  // Taken before the damaged records are mended: one that mends to empty
  // texts keeps its place, to be looked at.
  const QList<int> vuote = VociVuoteAggiunte(f);
  for (int n : f.danneggiati) {
    const Slot slot = SlotGrezzo(file, n);
    QStringList testi, cambi;
    int p = 0;
    int spazio = kTestoMassimo;
    static const char* const kNomi[kCampi] = {"Ita", "Ing", "Nota"};
    for (int k = 0; k < kCampi; ++k) {
      if (p + kByteLunghezza > kDimensioneSlot) {
        testi << QString();
        cambi << QStringLiteral("%1 vuoto (la lunghezza non è nel record)").arg(kNomi[k]);
        continue;
      }
      const int lunghezza = LeggiLunghezza(slot.data() + p);
      const int presenti = kDimensioneSlot - p - kByteLunghezza;
      const int presi = qMin(qMin(lunghezza, presenti), spazio);
      testi << DecodificaTesto(slot.data() + p + kByteLunghezza, qMax(0, presi));
      spazio -= qMax(0, presi);
      if (presi < lunghezza)
        cambi << QStringLiteral("%1 %2 (%3 byte dei %4 indicati)")
                     .arg(kNomi[k], Citato(testi.back()))
                     .arg(presi)
                     .arg(lunghezza);
      p += kByteLunghezza + lunghezza;
    }
    f.record[n - 1] = Voce{testi[0], testi[1], testi[2]};
    esito.messaggi
        << QStringLiteral("Record %1 riparato: %2.").arg(n).arg(cambi.join(QStringLiteral(", ")));
  }
  if (f.byteResidui)
    esito.messaggi << QStringLiteral(
                          "%1 byte finali dopo il record %2 non formavano un record: "
                          "sono stati tolti.")
                          .arg(f.byteResidui)
                          .arg(f.record.size());
  if (!vuote.isEmpty() && tieniVuote) {
    esito.messaggi << QStringLiteral(
                          "Voci aggiunte vuote tenute al loro numero, con "
                          "--tieni-vuote: record %1.")
                          .arg(ElencoRecord(vuote));
  } else if (!vuote.isEmpty()) {
    const qsizetype spostate = f.record.size() - vuote.first() + 1 - vuote.size();
    // From the last, so that the numbers still to remove stay where they were.
    for (qsizetype i = vuote.size() - 1; i >= 0; --i) f.record.removeAt(vuote[i] - 1);
    esito.messaggi << QStringLiteral(
                          "Voci aggiunte vuote, senza nessun testo, lasciate fuori: record %1 "
                          "(%2 in tutto).%3 Per tenerle al loro numero: --tieni-vuote.")
                          .arg(ElencoRecord(vuote))
                          .arg(vuote.size())
                          .arg(spostate == 0   ? QString()
                               : spostate == 1 ? QStringLiteral(" La voce che le seguiva sale "
                                                                "di numero.")
                                               : QStringLiteral(" Le %1 voci che le seguivano "
                                                                "salgono di numero.")
                                                     .arg(spostate));
  }
  ScriviUscita(uscita, Slot128(f.record));
  const bool cambiato =
      !f.danneggiati.isEmpty() || f.byteResidui || (!vuote.isEmpty() && !tieniVuote);
  esito.messaggi << (!cambiato
                         ? QStringLiteral("Nessun danno trovato: %1 è una copia con gli stessi %2 "
                                          "record.")
                     : vuote.isEmpty() || tieniVuote
                         ? QStringLiteral("Copia riparata scritta in %1: %2 record, ognuno "
                                          "al suo numero.")
                         : QStringLiteral("Copia riparata scritta in %1: %2 record."))
                        .arg(Citato(PercorsoNativo(uscita)))
                        .arg(f.record.size());
  return esito;
}

namespace {

const QString kTieniVuote = QStringLiteral("tieni-vuote");

Esito EseguiRepair(const ChiamataComando& c) {
  return Ripara(c.file[0], c.uscita, c.parser.isSet(kTieniVuote));
}

QList<QCommandLineOption> OpzioniRepair() { return {QCommandLineOption(kTieniVuote)}; }

QString AiutoRepair() {
  return QStringLiteral(
      "  --tieni-vuote      tiene le voci aggiunte vuote al loro numero, invece di\n"
      "                     lasciarle fuori\n");
}

}  // namespace

const Comando kRepair{
    .nome = "repair",
    .sintassi = "repair [--tieni-vuote] FILE.dat -o RIPARATO.dat",
    .breve = "scrive una copia riparata di un file danneggiato",
    .descrizione =
        "Scrive una copia riparata del file, senza cambiare l'originale: un record danneggiato\n"
        "diventa una voce con il testo recuperabile, al suo numero; i byte finali che non\n"
        "formano un record sono tolti. Le voci aggiunte dopo la distribuzione che non hanno\n"
        "nessun testo, come le lascia un salvataggio interrotto da un'interruzione di\n"
        "corrente, sono lasciate fuori: non hanno niente da cercare né da esportare. Le voci\n"
        "aggiunte dopo di loro salgono di numero; le voci distribuite e l'intestazione restano\n"
        "come sono. Ogni altro record resta al suo numero.",
    .minimi = 1,
    .massimi = 1,
    .uscita = UscitaComando::File,
    .opzioni = OpzioniRepair,
    .aiutoOpzioni = AiutoRepair,
    .esegui = EseguiRepair,
};
