// A writer for tst_interruzioni to kill at random moments: it saves through
// the dictionary layer in a loop and logs each save only once it has returned.
//
//   quirlo_scrittore record CARTELLA SEME [OPERAZIONI]
//     rewrites or appends records of CARTELLA/quirlo.dat
//   quirlo_scrittore export CARTELLA SEME [OPERAZIONI]
//     exports CARTELLA/A.dat and CARTELLA/B.dat in turn to CARTELLA/Export.dat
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
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <cstdio>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/Esportazione.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Modulo1.h"
#include "dictionary/Voce.h"

namespace {

// Appends stop here, so the file stays small and later saves are rewrites.
constexpr int kRecordTetto = 400;

int registro = -1;

// One write(2) on an O_APPEND descriptor: a line reaches the file before the
// next save starts, and a kill never interleaves two lines.
void Registra(const QByteArray& riga) {
  const QByteArray conA = riga + '\n';
  if (::write(registro, conA.constData(), static_cast<size_t>(conA.size())) != conA.size()) {
    std::perror("registro");
    std::_Exit(1);
  }
}

// Tells the test on standard output that the files are open and counted, so
// that it can aim its kill at the saves.
void Pronto() {
  std::fputs("pronto\n", stdout);
  std::fflush(stdout);
}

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
  Modulo1::NumRecord = ContaRecord(kArchivio);
  Pronto();
  for (qint64 i = 0; operazioni == 0 || i < operazioni; ++i) {
    const int numRecord = Modulo1::NumRecord;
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
      AccodaRecord(kArchivio, voce);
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
    conteggi[s] = ContaRecord(s + 1);
  }
  Pronto();
  const QString percorso = cartella + QStringLiteral("/Export.dat");
  for (qint64 i = 0; operazioni == 0 || i < operazioni; ++i) {
    const int s = static_cast<int>((seme + i) % 2);
    Modulo1::NumRecord = static_cast<qint16>(conteggi[s]);
    Registra("inizio " + sorgenti[s].toLatin1());
    const int k = EsportaVociAggiunte(s + 1, percorso);
    Registra("esportato " + sorgenti[s].toLatin1() + ' ' + QByteArray::number(k));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "uso: %s record|export CARTELLA SEME [OPERAZIONI]\n", argv[0]);
    return 2;
  }
  const QByteArray modo = argv[1];
  const QString cartella = QString::fromLocal8Bit(argv[2]);
  const quint32 seme = QByteArray(argv[3]).toUInt();
  const qint64 operazioni = argc == 5 ? QByteArray(argv[4]).toLongLong() : 0;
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
    else if (modo == "export")
      Export(cartella, seme, operazioni);
    else {
      std::fprintf(stderr, "modo sconosciuto: %s\n", modo.constData());
      return 2;
    }
  } catch (const ErroreArchivio& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
