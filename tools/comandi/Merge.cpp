#include "tools/comandi/Merge.h"

#include <QSet>

#include "dictionary/ErroreArchivio.h"
#include "tools/comandi/Comune.h"

namespace {

QString Chiave(const Voce& v) { return v.Ita + u'\t' + v.Ing; }

}  // namespace

Esito Unisci(const QString& dizionario, const QStringList& esportazioni, const QString& uscita) {
  Esito esito;
  const FileRecord base = LeggiFileRecord(dizionario);
  RifiutaDanni(base);
  RichiediIntestazione(base, QStringLiteral("Il primo file di merge è il dizionario, poi vengono "
                                            "i file di esportazione."));
  QList<Voce> record = base.record;
  QSet<QString> presenti;
  for (qsizetype i = kRecordIntestazione; i < record.size(); ++i)
    presenti.insert(Chiave(record[i]));
  for (const QString& e : esportazioni) {
    const FileRecord esportate = LeggiFileRecord(e);
    RifiutaDanni(esportate);
    // Its header would become three entries.
    if (esportate.record.size() >= kRecordIntestazione &&
        ProblemiIntestazione(esportate.record, esportate.danneggiati).isEmpty())
      throw ErroreArchivio(QStringLiteral("Il file %1 è un dizionario intero, non un file di "
                                          "esportazione: merge aggiunge solo le voci di un "
                                          "Export.dat. Nessun file è stato creato.")
                               .arg(Citato(PercorsoNativo(e))),
                           ErroreArchivio::Causa::TipoSbagliato);
    int aggiunte = 0, doppie = 0;
    for (const Voce& v : esportate.record) {
      if (presenti.contains(Chiave(v))) {
        ++doppie;
        continue;
      }
      presenti.insert(Chiave(v));
      record.append(v);
      ++aggiunte;
    }
    esito.messaggi << QStringLiteral("%1: %2 voci aggiunte, %3 già presenti.")
                          .arg(PercorsoNativo(e))
                          .arg(aggiunte)
                          .arg(doppie);
  }
  const qsizetype voci = record.size() - kRecordIntestazione;
  ControllaDimensione(voci, QStringLiteral("Il dizionario unito"));
  record[kRecordSpedite - 1].Ita = QString::number(voci);
  ScriviUscita(uscita, Slot128(record));
  esito.messaggi << QStringLiteral("Dizionario %1 creato: %2 voci, tutte contate come distribuite.")
                        .arg(Citato(PercorsoNativo(uscita)))
                        .arg(voci);
  return esito;
}

namespace {

Esito EseguiMerge(const ChiamataComando& c) { return Unisci(c.file[0], c.file.mid(1), c.uscita); }

}  // namespace

const Comando kMerge{
    .nome = "merge",
    .sintassi = "merge DIZIONARIO.dat EXPORT.dat... -o NUOVO.dat",
    .breve = "aggiunge a un dizionario le voci di file di esportazione",
    .descrizione =
        "Aggiunge al dizionario le voci dei file di esportazione che non contiene ancora,\n"
        "una volta sola; il nuovo file le conta tutte come distribuite.",
    .minimi = 2,
    .massimi = -1,
    .uscita = UscitaComando::File,
    .esegui = EseguiMerge,
};
