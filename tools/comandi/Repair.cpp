#include "tools/comandi/Repair.h"

#include "dictionary/FileArchivio.h"
#include "tools/comandi/Comune.h"

Esito Ripara(const QString& file, const QString& uscita) {
  Esito esito;
  FileRecord f = LeggiFileRecord(file);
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
  ScriviUscita(uscita, Slot128(f.record));
  esito.messaggi << (f.danneggiati.isEmpty() && !f.byteResidui
                         ? QStringLiteral("Nessun danno trovato: %1 è una copia con gli stessi %2 "
                                          "record.")
                         : QStringLiteral("Copia riparata scritta in %1: %2 record, ognuno al suo "
                                          "numero."))
                        .arg(Citato(PercorsoNativo(uscita)))
                        .arg(f.record.size());
  return esito;
}

namespace {

Esito EseguiRepair(const ChiamataComando& c) { return Ripara(c.file[0], c.uscita); }

}  // namespace

const Comando kRepair{
    .nome = "repair",
    .sintassi = "repair FILE.dat -o RIPARATO.dat",
    .breve = "scrive una copia riparata di un file danneggiato",
    .descrizione =
        "Scrive una copia riparata del file, senza cambiare l'originale: ogni record resta al\n"
        "suo numero, un record danneggiato diventa una voce con il testo recuperabile, i byte\n"
        "finali che non formano un record sono tolti.",
    .minimi = 1,
    .massimi = 1,
    .uscita = UscitaComando::File,
    .esegui = EseguiRepair,
};
