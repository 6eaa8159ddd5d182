// A writer for tst_interruzioni to kill at random moments: it saves through
// the dictionary layer in a loop and logs each save only once it has returned.
//
//   quirlo_scrittore record CARTELLA SEME [OPERAZIONI]
//     rewrites or appends records of CARTELLA/quirlo.dat
//   quirlo_scrittore export CARTELLA SEME [OPERAZIONI]
//     exports CARTELLA/A.dat and CARTELLA/B.dat in turn to CARTELLA/Export.dat
//   quirlo_scrittore servizio record|export CARTELLA
//     one such writer per seed read from standard input, see Servizio
//
// OPERAZIONI saves, then exit 0; without it, or 0, forever. The log is
// CARTELLA/registro.txt, one line per event, each written with one write(2):
//   seme S
//   inizio N SLOT ITA ING NOTA   a save of record N begins: the slot's 128
//                                bytes and the three texts, as hex (UTF-8)
//   salvato N SLOT ITA ING NOTA  the same save returned
//   inizio A|B / esportato A|B K  the same for an export of K records
// "pronto" on standard output once the files are open and counted. A save
// that fails prints the message on standard error and exits 1.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "dictionary/Archivio.h"
#include "dictionary/ErroreArchivio.h"
#include "dictionary/Esportazione.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Voce.h"

namespace {

// Appends stop here, so the file stays small and later saves are rewrites.
constexpr int kRecordTetto = 400;

int registro = -1;

// A whole line with one write(2): on the O_APPEND log it reaches the file
// before the next save starts, and a kill never interleaves two lines.
void Scrivi(int fd, const QByteArray& riga) {
  const QByteArray conA = riga + '\n';
  if (::write(fd, conA.constData(), static_cast<size_t>(conA.size())) != conA.size()) {
    std::perror("scrittura di una riga");
    std::_Exit(1);
  }
}

void Registra(const QByteArray& riga) { Scrivi(registro, riga); }

// Tells the test on standard output that the files are open and counted, so
// that it can aim its kill at the saves.
void Pronto() { Scrivi(1, "pronto"); }

QByteArray Esadecimale(const Slot& slot) {
  return QByteArray(reinterpret_cast<const char*>(slot.data()), kDimensioneSlot).toHex();
}

// Letters the code page holds in one byte each, accented ones included; the
// note also gets line breaks as the editor saves them.
const QString kLettere = QStringLiteral("abcdefghijklmnopqrstuvwxyz ABCXYZ àèéìòùÀÈÉçñü€“”…œŠ‰'");

QString Testo(QRandomGenerator& gen, int lunghezza, bool nota) {
  QString t;
  while (t.size() < lunghezza) {
    if (nota && lunghezza - t.size() >= 2 && gen.bounded(12) == 0)
      t += QStringLiteral("\r\n");
    else
      t += kLettere[gen.bounded(static_cast<int>(kLettere.size()))];
  }
  return t;
}

// Texts of every length up to a full slot, empty ones too.
Voce VoceCasuale(QRandomGenerator& gen) {
  const int ita = gen.bounded(41);
  const int ing = gen.bounded(41);
  const int resto = kTestoMassimo - ita - ing;
  const int nota = gen.bounded(4) == 0 ? resto : gen.bounded(resto + 1);
  return {Testo(gen, ita, false), Testo(gen, ing, false), Testo(gen, nota, true)};
}

void Record(const QString& cartella, QRandomGenerator& gen, qint64 operazioni) {
  ApriFile(kArchivio, cartella + QStringLiteral("/quirlo.dat"));
  int numRecord = ContaArchivio(kArchivio).record;
  Pronto();
  for (qint64 i = 0; operazioni == 0 || i < operazioni; ++i) {
    const bool accoda = numRecord < kPrimaVoce || (numRecord < kRecordTetto && gen.bounded(2) == 0);
    const int n = accoda ? numRecord + 1 : gen.bounded(kPrimaVoce, numRecord + 1);
    const Voce voce = VoceCasuale(gen);
    Slot slot{};
    CodificaVoce(voce, slot);
    const QByteArray salvataggio = QByteArray::number(n) + ' ' + Esadecimale(slot) + ' ' +
                                   voce.Ita.toUtf8().toHex() + ' ' + voce.Ing.toUtf8().toHex() +
                                   ' ' + voce.Nota.toUtf8().toHex();
    Registra("inizio " + salvataggio);
    if (accoda)
      numRecord = AccodaVoce(kArchivio, numRecord, voce).record;
    else
      ScriviRecord(kArchivio, n, voce);
    Registra("salvato " + salvataggio);
  }
}

void Export(const QString& cartella, quint32 seme, qint64 operazioni) {
  const QString sorgenti[] = {QStringLiteral("A"), QStringLiteral("B")};
  int conteggi[2] = {};
  for (int s = 0; s < 2; ++s) {
    ApriFile(s + 1, cartella + QLatin1Char('/') + sorgenti[s] + QStringLiteral(".dat"));
    conteggi[s] = ContaArchivio(s + 1).record;
  }
  Pronto();
  const QString percorso = cartella + QStringLiteral("/Export.dat");
  for (qint64 i = 0; operazioni == 0 || i < operazioni; ++i) {
    const int s = static_cast<int>((seme + i) % 2);
    Registra("inizio " + sorgenti[s].toLatin1());
    const int k = EsportaVociAggiunte(s + 1, conteggi[s], percorso);
    Registra("esportato " + sorgenti[s].toLatin1() + ' ' + QByteArray::number(k));
  }
}

// Runs the writer in this process; returns only when it fails or after
// `operazioni` saves, with the exit status.
int Esegui(const QByteArray& modo, const QString& cartella, quint32 seme, qint64 operazioni) {
  registro = ::open(QFile::encodeName(cartella + QStringLiteral("/registro.txt")).constData(),
                    O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (registro < 0) {
    std::perror("registro");
    return 1;
  }
  Registra("seme " + QByteArray::number(seme));
  QRandomGenerator gen(seme);
  try {
    if (modo == "record")
      Record(cartella, gen, operazioni);
    else
      Export(cartella, seme, operazioni);
  } catch (const ErroreArchivio& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

bool LeggiRiga(char (&riga)[64]) { return std::fgets(riga, sizeof riga, stdin) != nullptr; }

// A writer per seed read from standard input, each in a child process that
// saves until "uccidi" arrives; then the child is killed with SIGKILL and
// reaped, and "fine segnale N" or "fine uscita N" tells how it ended. Forking
// here spares the test a program start per kill. Only the parent reads
// standard input, and both write whole lines with write(2), never through
// buffers a fork would copy.
int Servizio(const QByteArray& modo, const QString& cartella) {
  char riga[64];
  while (LeggiRiga(riga)) {
    const quint32 seme = QByteArray(riga).trimmed().toUInt();
    const pid_t figlio = ::fork();
    if (figlio < 0) {
      std::perror("fork");
      return 1;
    }
    if (figlio == 0) std::_Exit(Esegui(modo, cartella, seme, 0));
    const bool ordine = LeggiRiga(riga);
    // The parent kills its own child before reaping it, so the number cannot
    // belong to another process yet.
    ::kill(figlio, SIGKILL);
    int stato = 0;
    while (::waitpid(figlio, &stato, 0) < 0 && errno == EINTR) {
    }
    if (!ordine) return 0;
    Scrivi(1, WIFSIGNALED(stato) ? "fine segnale " + QByteArray::number(WTERMSIG(stato))
                                 : "fine uscita " + QByteArray::number(WEXITSTATUS(stato)));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const QByteArray modo = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  const bool servizio = modo == "servizio";
  const QByteArray modoScrittore = servizio && argc > 2 ? QByteArray(argv[2]) : modo;
  const int argomenti = servizio ? 4 : argc == 5 ? 5 : 4;
  if (argc != argomenti || (modoScrittore != "record" && modoScrittore != "export")) {
    std::fprintf(stderr,
                 "uso: %s record|export CARTELLA SEME [OPERAZIONI]\n"
                 "     %s servizio record|export CARTELLA\n",
                 argv[0], argv[0]);
    return 2;
  }
  if (servizio) return Servizio(modoScrittore, QString::fromLocal8Bit(argv[3]));
  return Esegui(modo, QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toUInt(),
                argc == 5 ? QByteArray(argv[4]).toLongLong() : 0);
}
