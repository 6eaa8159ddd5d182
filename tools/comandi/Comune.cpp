#include "tools/comandi/Comune.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "dictionary/Archivio.h"
#include "dictionary/ErroreArchivio.h"
#include "dictionary/Esportazione.h"
#include "dictionary/FileIntero.h"
#include "tools/Sorgenti.h"

namespace {

// A progress line on standard error, only when it is a terminal and the work
// has already taken a moment.
class Avanzamento {
 public:
  Avanzamento(QString cosa, qint64 totale)
      : cosa_(std::move(cosa)), totale_(totale), attivo_(::isatty(STDERR_FILENO) == 1) {
    orologio_.start();
  }
  ~Avanzamento() {
    if (mostrato_) std::fputs("\r\033[K", stderr);
  }
  void Segna(qint64 fatti) {
    if (!attivo_ || orologio_.elapsed() < 300 || orologio_.elapsed() - ultimo_ < 100) return;
    ultimo_ = orologio_.elapsed();
    mostrato_ = true;
    std::fprintf(stderr, "\r%s: %lld di %lld", qUtf8Printable(cosa_), static_cast<long long>(fatti),
                 static_cast<long long>(totale_));
    std::fflush(stderr);
  }

 private:
  QString cosa_;
  qint64 totale_;
  bool attivo_;
  bool mostrato_ = false;
  qint64 ultimo_ = 0;
  QElapsedTimer orologio_;
};

// Every slot a writer of records makes holds a zero byte: the high byte of its
// first length, which is at most 122. A file whose first bytes hold none was
// never a file of records, and is not one that repair could mend.
void RifiutaNonRecord(const QString& percorso) {
  const QByteArray inizio = Ingresso(percorso).Leggi(0, kDimensioneSlot);
  if (inizio.size() < kByteLunghezza || inizio.contains('\0')) return;
  const bool testo = std::all_of(inizio.cbegin(), inizio.cend(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r';
  });
  throw ErroreArchivio(
      QStringLiteral("Il file %1 non è un dizionario di Quirlo né un file di esportazione: %2.")
          .arg(Citato(PercorsoNativo(percorso)),
               testo ? QStringLiteral("sembra un file di testo (un elenco di voci si trasforma "
                                      "in dizionario con «quirlo-tool build»)")
                     : QStringLiteral("i suoi primi byte non formano un record")),
      ErroreArchivio::Causa::TipoSbagliato);
}

// A language's name: some letter, no digit and no control character.
bool NomeDiLingua(const QString& testo) {
  bool lettera = false;
  for (QChar c : testo) {
    if (c.isDigit() || c.category() == QChar::Other_Control) return false;
    lettera = lettera || c.isLetter();
  }
  return lettera;
}

// The shipped count as the format writes it: decimal digits only, blanks
// around them allowed since the program's reading skips them.
bool ConteggioInCifre(const QString& testo) {
  const QString cifre = testo.trimmed();
  return !cifre.isEmpty() &&
         std::all_of(cifre.cbegin(), cifre.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

FileRecord LeggiFileRecord(const QString& percorso, bool soloInizio) {
  FileRecord f;
  f.percorso = percorso;
  const int handle = FileLibero();
  ApriFileInLettura(handle, percorso);
  ChiusuraHandle chiusura(handle);
  RifiutaNonRecord(percorso);
  int totale = RecordNelFile(handle);
  if (totale > kRecordMassimi && !soloInizio)
    throw ErroreArchivio(QStringLiteral("Il file %1 ha %2 record, più dei %3 record che Quirlo può "
                                        "aprire: non è un dizionario né un file di esportazione. "
                                        "Nessun file è stato creato.")
                             .arg(Citato(PercorsoNativo(percorso)))
                             .arg(totale)
                             .arg(kRecordMassimi),
                         ErroreArchivio::Causa::TroppiRecord);
  f.nonLetti = qMax(0, totale - kRecordMassimi);
  totale -= f.nonLetti;
  f.byteResidui = ByteResidui(handle);
  f.record.reserve(totale);
  Avanzamento avanzamento(QStringLiteral("Lettura di %1").arg(PercorsoNativo(percorso)), totale);
  ScorriRecord(handle, 1, [&](const RecordGrezzo& r) {
    if (r.danneggiato) f.danneggiati.append(r.numero);
    if (r.Vuoto()) f.vuoti.append(r.numero);
    f.record.append(r.Decodifica());
    if ((r.numero & 1023) == 0) avanzamento.Segna(r.numero);
    return r.numero < totale;
  });
  return f;
}

Slot SlotGrezzo(const QString& percorso, int n) {
  Slot slot{};
  const QByteArray byte =
      Ingresso(percorso).Leggi(qint64(n - 1) * kDimensioneSlot, kDimensioneSlot);
  if (byte.size() != kDimensioneSlot)
    throw ErroreArchivio(QStringLiteral("Impossibile leggere il record %1 del file %2.")
                             .arg(n)
                             .arg(Citato(PercorsoNativo(percorso))),
                         ErroreArchivio::Causa::Danneggiato);
  std::copy(byte.cbegin(), byte.cend(), slot.begin());
  return slot;
}

QByteArray Slot128(const QList<Voce>& record) {
  QByteArray byte;
  byte.reserve(record.size() * kDimensioneSlot);
  for (const Voce& v : record) {
    Slot s{};
    CodificaVoce(v, s);
    byte.append(reinterpret_cast<const char*>(s.data()), kDimensioneSlot);
  }
  return byte;
}

void ScriviUscita(const QString& percorso, const QByteArray& byte) {
  try {
    ScriviFileIntero(percorso, byte, {.seguiCollegamenti = true, .bloccaEsistente = true});
  } catch (const ErroreScrittura& e) {
    if (e.Fase() == ErroreScrittura::Passo::Blocco)
      throw ErroreArchivio(QStringLiteral("Il file %1 è aperto in Quirlo: chiudete Quirlo e "
                                          "ripetete il comando. Nessun file è stato creato o "
                                          "modificato.")
                               .arg(Citato(PercorsoNativo(percorso))),
                           e.Motivo());
    if (e.Fase() == ErroreScrittura::Passo::SalvataggioCartella)
      throw ErroreArchivio(QStringLiteral("Impossibile salvare su disco il file %1: %2. Il file "
                                          "nuovo è al suo posto, ma un'interruzione di corrente "
                                          "potrebbe riportare quello di prima: ripetete il "
                                          "comando quando il disco funziona di nuovo.")
                               .arg(Citato(PercorsoNativo(percorso)), DescriviErrno(e.Errno())),
                           e.Motivo());
    throw ErroreArchivio(QStringLiteral("Impossibile scrivere il file %1: %2. Nessun file è "
                                        "stato creato o modificato.")
                             .arg(Citato(PercorsoNativo(percorso)), DescriviErrno(e.Errno())),
                         e.Motivo());
  }
}

QString ElencoDanni(const FileRecord& f) {
  QStringList danni;
  if (!f.danneggiati.isEmpty())
    danni << QStringLiteral("record danneggiati: %1").arg(ElencoRecord(f.danneggiati));
  if (f.byteResidui)
    danni << QStringLiteral("%1 byte finali che non formano un record").arg(f.byteResidui);
  return danni.join(QStringLiteral("; "));
}

QList<int> VociVuoteAggiunte(const FileRecord& f, bool esportazione) {
  std::optional<int> prima = 1;
  if (!esportazione)
    prima = f.record.size() < kRecordSpedite || f.danneggiati.contains(kRecordSpedite)
                ? std::nullopt
                : PrimaVoceAggiunta(f.record[kRecordSpedite - 1]);
  QList<int> vuote;
  if (prima)
    for (int n : f.vuoti)
      if (n >= *prima) vuote << n;
  return vuote;
}

void RifiutaDanni(const FileRecord& f) {
  const QString danni = ElencoDanni(f);
  if (danni.isEmpty()) return;
  throw ErroreArchivio(
      QStringLiteral("Il file %1 è danneggiato (%2). Riparatelo prima con «quirlo-tool repair».")
          .arg(Citato(PercorsoNativo(f.percorso)), danni),
      ErroreArchivio::Causa::Danneggiato);
}

std::optional<int> VociSpedite(const Voce& record2) {
  const std::optional<double> n = VociDistribuite(record2);
  if (!n || *n > kVociMassime) return std::nullopt;
  return static_cast<int>(*n);
}

QStringList ProblemiIntestazione(const QList<Voce>& record, const QList<int>& danneggiati) {
  QStringList problemi;
  if (record.size() < kRecordIntestazione) return problemi;
  const Voce& r1 = record[0];
  if (!danneggiati.contains(1) && !(NomeDiLingua(r1.Ita) && NomeDiLingua(r1.Ing)))
    problemi << QStringLiteral("il record 1 non contiene i nomi di due lingue ma %1 e %2")
                    .arg(Citato(r1.Ita), Citato(r1.Ing));
  const QString& conteggio = record[kRecordSpedite - 1].Ita;
  if (!danneggiati.contains(kRecordSpedite) && !ConteggioInCifre(conteggio))
    problemi << QStringLiteral("il record 2 non contiene un numero di voci scritto in cifre ma %1")
                    .arg(Citato(conteggio));
  return problemi;
}

void RichiediIntestazione(const FileRecord& f, const QString& seManca) {
  QString motivo;
  if (f.record.size() < kRecordIntestazione)
    motivo = QStringLiteral("non ha i %1 record d'intestazione").arg(kRecordIntestazione);
  else if (const QStringList p = ProblemiIntestazione(f.record, f.danneggiati); !p.isEmpty())
    motivo = QStringLiteral("i record 1-3 sembrano voci (%1)").arg(p.join(QStringLiteral("; ")));
  else
    return;
  throw ErroreArchivio(QStringLiteral("Il file %1 non è un dizionario: %2. %3")
                           .arg(Citato(PercorsoNativo(f.percorso)), motivo, seManca),
                       ErroreArchivio::Causa::TipoSbagliato);
}

void ControllaDimensione(qsizetype voci, const QString& cosa) {
  if (voci > kVociMassime)
    throw ErroreArchivio(QStringLiteral("%1 avrebbe %2 voci, ma un dizionario ne può contenere al "
                                        "massimo %3. Nessun file è stato creato.")
                             .arg(cosa)
                             .arg(voci)
                             .arg(kVociMassime),
                         ErroreArchivio::Causa::TroppiRecord);
}

namespace {
const QString kEsportazione = QStringLiteral("esportazione");
}

QList<QCommandLineOption> OpzioneEsportazione() { return {QCommandLineOption(kEsportazione)}; }

bool ConEsportazione(const QCommandLineParser& parser) { return parser.isSet(kEsportazione); }

QString AiutoEsportazione() {
  return QStringLiteral(
      "  --esportazione     il file è un Export.dat: solo voci, senza "
      "intestazione\n");
}

std::unique_ptr<TabellaForme> ApriTabellaFormeDi(const std::optional<QString>& data,
                                                 const QString& dizionario) {
  if (data) {
    Ingresso leggibile(*data);  // throws, saying why, when it cannot be read
    std::unique_ptr<TabellaForme> tabella = TabellaForme::Apri(*data);
    if (!tabella)
      throw ErroreArchivio(
          QStringLiteral("Il file %1 non è una tabella delle forme di Quirlo: non comincia con la "
                         "riga «%2» o non finisce con un a capo.")
              .arg(Citato(PercorsoNativo(*data)), QString::fromLatin1(kMagiaTabellaForme)),
          ErroreArchivio::Causa::TipoSbagliato);
    return tabella;
  }
  for (const QString& cartella :
       {QFileInfo(dizionario).absolutePath(), QCoreApplication::applicationDirPath()})
    if (std::unique_ptr<TabellaForme> tabella =
            TabellaForme::Apri(QDir(cartella).filePath(QString::fromLatin1(kNomeTabellaForme))))
      return tabella;
  return nullptr;
}
