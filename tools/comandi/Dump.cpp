#include "tools/comandi/Dump.h"

#include <QFileInfo>

#include "tools/Sorgenti.h"
#include "tools/comandi/Comune.h"

Esito Scarica(const QString& file, bool esportazione, const QString& uscita) {
  Esito esito;
  const FileRecord f = LeggiFileRecord(file);
  RifiutaDanni(f);
  if (!esportazione)
    RichiediIntestazione(f, QStringLiteral("Se è un file di esportazione: «quirlo-tool dump "
                                           "--esportazione %1».")
                                .arg(PercorsoNativo(file)));
  QStringList righe;
  righe << QStringLiteral(
               "# Voci di %1 scritte da quirlo-tool dump: italiano, tabulazione, "
               "inglese, tabulazione, nota.")
               .arg(QFileInfo(file).fileName());
  qsizetype primo = 0;
  if (!esportazione) {
    for (int n = 1; n <= kRecordIntestazione && n <= f.record.size(); ++n)
      righe << RigaIntestazione(n, f.record[n - 1]);
    primo = kRecordIntestazione;
  }
  for (qsizetype i = primo; i < f.record.size(); ++i) {
    const Voce& v = f.record[i];
    righe << CampoTesto(v.Ita) + u'\t' + CampoTesto(v.Ing) + u'\t' + CampoTesto(v.Nota);
  }
  const QByteArray testo = (righe.join(u'\n') + u'\n').toUtf8();
  if (uscita.isEmpty()) {
    esito.rapporto = QString::fromUtf8(testo);
  } else {
    ScriviUscita(uscita, testo);
    esito.messaggi << QStringLiteral("%1 voci scritte in %2.")
                          .arg(f.record.size() - primo)
                          .arg(Citato(PercorsoNativo(uscita)));
  }
  return esito;
}

namespace {

Esito EseguiDump(const ChiamataComando& c) {
  return Scarica(c.file[0], ConEsportazione(c.parser), c.uscita);
}

}  // namespace

const Comando kDump{
    .nome = "dump",
    .sintassi = "dump [--esportazione] FILE.dat [-o TESTO.tsv]",
    .breve = "scrive le voci come testo",
    .descrizione =
        "Scrive le voci come testo UTF-8 separato da tabulazioni, lo stesso che build legge;\n"
        "senza -o, o con -o -, le scrive sullo standard output.",
    .minimi = 1,
    .massimi = 1,
    .uscita = UscitaComando::FileOStandard,
    .opzioni = OpzioneEsportazione,
    .aiutoOpzioni = AiutoEsportazione,
    .esegui = EseguiDump,
};
