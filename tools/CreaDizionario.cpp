#include "tools/CreaDizionario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Voce.h"

namespace {

constexpr int kVociMassime = kRecordMassimi - kRecordIntestazione;
static_assert(kVociMassime == 32763);
// Past this many, further bad lines are only counted.
constexpr int kErroriElencati = 20;

QString Citato(const QString& testo) { return QStringLiteral("«%1»").arg(testo); }

// Why the three texts cannot be stored as one record, or empty when they can.
QString ProblemaRecord(const Voce& voce) {
  for (const QString* testo : {&voce.Ita, &voce.Ing, &voce.Nota})
    if (const std::optional<char32_t> estraneo = CarattereNonRappresentabile(*testo))
      return QStringLiteral("il carattere %1 non esiste nella codifica Windows-1252 del dizionario")
          .arg(DescriviCarattere(*estraneo));
  // Every character that passed takes exactly one byte.
  const qsizetype byte = voce.Ita.size() + voce.Ing.size() + voce.Nota.size();
  if (byte > kTestoMassimo)
    return QStringLiteral("i testi occupano %1 byte, ma un record ne contiene al massimo %2")
        .arg(byte)
        .arg(kTestoMassimo);
  return {};
}

QString ProblemaTermine(const QString& termine, const QString& quale) {
  if (termine.isEmpty()) return QStringLiteral("manca il termine %1").arg(quale);
  // A search compares whole terms, so a stray space would hide the entry.
  if (termine.front().isSpace() || termine.back().isSpace())
    return QStringLiteral("il termine %1 %2 inizia o finisce con uno spazio")
        .arg(quale, Citato(termine));
  return {};
}

// Why the line is not an entry, or empty when `voce` now holds it.
QString LeggiVoce(const QString& riga, Voce& voce) {
  const QStringList campi = riga.split(u'\t');
  if (campi.size() < 2)
    return QStringLiteral(
        "servono almeno il termine italiano e quello inglese, separati da una tabulazione");
  if (campi.size() > 3)
    return QStringLiteral("ci sono %1 campi separati da tabulazioni, al massimo ne sono ammessi 3")
        .arg(campi.size());
  voce.Ita = campi[0];
  voce.Ing = campi[1];
  voce.Nota = campi.size() > 2 ? campi[2] : QString();
  voce.Nota.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
  for (const QString& p :
       {ProblemaTermine(voce.Ita, QStringLiteral("italiano")),
        ProblemaTermine(voce.Ing, QStringLiteral("inglese")), ProblemaRecord(voce)})
    if (!p.isEmpty()) return p;
  return {};
}

struct Lettura {
  QList<Voce> voci;
  QStringList errori;
  int erroriTotali = 0;
};

void LeggiSorgente(const QString& sorgente, const QByteArray& contenuto, Lettura& lettura) {
  const QList<QByteArray> righe = contenuto.split('\n');
  for (qsizetype i = 0; i < righe.size(); ++i) {
    QByteArray byte = righe[i];
    if (byte.endsWith('\r')) byte.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString riga = utf8.decode(byte);
    if (i == 0 && riga.startsWith(QChar::ByteOrderMark)) riga.remove(0, 1);
    QString problema;
    Voce voce;
    if (utf8.hasError())
      problema = QStringLiteral("il testo non è in UTF-8");
    else if (riga.trimmed().isEmpty() || riga.startsWith(u'#'))
      continue;
    else
      problema = LeggiVoce(riga, voce);
    if (problema.isEmpty()) {
      lettura.voci.append(voce);
      continue;
    }
    if (++lettura.erroriTotali <= kErroriElencati)
      lettura.errori << QStringLiteral("%1, riga %2: %3.").arg(sorgente).arg(i + 1).arg(problema);
  }
}

QString MotivoCartella(const QString& cartella) {
  const QFileInfo info(cartella);
  if (!info.exists()) return QStringLiteral("la cartella non esiste");
  if (!info.isDir()) return QStringLiteral("il percorso non porta a una cartella");
  return QStringLiteral("non è possibile scrivere nella cartella");
}

QString GiaEsistente(const QString& destinazione) {
  return QStringLiteral("Il file %1 esiste già: non viene sovrascritto.").arg(Citato(destinazione));
}

// Gives `nome` the place of `destinazione` unless something is already there.
int RinominaSenzaSostituire(const QByteArray& nome, const QByteArray& destinazione) {
  if (::renameat2(AT_FDCWD, nome.constData(), AT_FDCWD, destinazione.constData(),
                  RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the no-replace rename: a hard link fails just as well on an existing name.
  if (::link(nome.constData(), destinazione.constData()) != 0) return errno;
  ::unlink(nome.constData());
  return 0;
}

QString Scrivi(const QList<Voce>& record, const QString& destinazione) {
  const QFileInfo info(destinazione);
  QTemporaryFile temporaneo(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                            QStringLiteral(".XXXXXX"));
  if (!temporaneo.open())
    return QStringLiteral("Impossibile creare il file %1: %2.")
        .arg(Citato(destinazione), MotivoCartella(info.absolutePath()));
  temporaneo.close();
  const QString nomeTemporaneo = temporaneo.fileName();
  try {
    const int handle = FileLibero();
    ApriFile(handle, nomeTemporaneo);
    struct Chiusura {
      int handle;
      ~Chiusura() { ChiudiFile(handle); }
    } chiusura{handle};
    for (qsizetype i = 0; i < record.size(); ++i)
      ScriviRecord(handle, static_cast<int>(i) + 1, record[i]);
  } catch (const ErroreArchivio& e) {
    return QStringLiteral("Il dizionario %1 non è stato creato. %2")
        .arg(Citato(destinazione), e.Messaggio());
  }
  // The temporary file was made private; the dictionary gets the usual permissions.
  const mode_t maschera = ::umask(0);
  ::umask(maschera);
  const QByteArray nome = QFile::encodeName(nomeTemporaneo);
  ::chmod(nome.constData(), 0666 & ~maschera);
  const int err = RinominaSenzaSostituire(nome, QFile::encodeName(destinazione));
  if (err == EEXIST) return GiaEsistente(destinazione);
  if (err != 0)
    return QStringLiteral("Impossibile creare il file %1: errore di sistema %2.")
        .arg(Citato(destinazione))
        .arg(err);
  temporaneo.setAutoRemove(false);
  return {};
}

}  // namespace

EsitoCreazione CreaDizionario(const QString& sorgente, const QString& destinazione,
                              const QString& autore) {
  EsitoCreazione esito;
  const QFileInfo uscita(destinazione);
  if (uscita.exists() || uscita.isSymLink()) {
    esito.errore = GiaEsistente(destinazione);
    return esito;
  }
  QFile file(sorgente);
  if (!file.open(QIODevice::ReadOnly)) {
    esito.errore = QStringLiteral("Impossibile leggere il file %1: %2.")
                       .arg(Citato(sorgente), QFileInfo::exists(sorgente)
                                                  ? QStringLiteral("accesso negato")
                                                  : QStringLiteral("il file non esiste"));
    return esito;
  }
  const QByteArray contenuto = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    esito.errore = QStringLiteral("Impossibile leggere il file %1.").arg(Citato(sorgente));
    return esito;
  }

  const Voce intestazione{QStringLiteral("Italiano"), QStringLiteral("Inglese"), autore};
  QStringList errori;
  if (const QString p = ProblemaRecord(intestazione); !p.isEmpty())
    errori << QStringLiteral("Il nome dell'autore %1 non entra nel primo record: %2.")
                  .arg(Citato(autore), p);
  Lettura lettura;
  LeggiSorgente(sorgente, contenuto, lettura);
  errori += lettura.errori;
  if (lettura.erroriTotali > kErroriElencati)
    errori << QStringLiteral("... e altre %1 righe con errori.")
                  .arg(lettura.erroriTotali - kErroriElencati);
  if (lettura.voci.size() > kVociMassime)
    errori << QStringLiteral(
                  "Il file %1 contiene %2 voci, ma il dizionario ne può avere al massimo %3.")
                  .arg(Citato(sorgente))
                  .arg(lettura.voci.size())
                  .arg(kVociMassime);
  if (!errori.isEmpty()) {
    errori << QStringLiteral("Il dizionario %1 non è stato creato.").arg(Citato(destinazione));
    esito.errore = errori.join(u'\n');
    return esito;
  }

  QList<Voce> record{intestazione, Voce{QString::number(lettura.voci.size()), {}, {}}, Voce{}};
  record += lettura.voci;
  esito.errore = Scrivi(record, destinazione);
  if (esito.Riuscita()) esito.voci = static_cast<int>(lettura.voci.size());
  return esito;
}
