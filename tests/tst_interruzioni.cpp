// A real writer in a child process is killed with SIGKILL at random moments
// while it saves; after each kill the files must hold every save that had
// returned, whole, and nothing but old or new bytes where a save was cut off.
//
// QUIRLO_UCCISIONI sets the kills per writer mode (default 200); QUIRLO_SEME
// replays the random choices of a run, whose seed is printed at the start.

#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>
#include <memory>
#include <optional>

#include "dictionary/Archivio.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Voce.h"
#include "supporto/Fixture.h"

namespace {

constexpr int kUccisioniPredefinite = 200;
const QString kRegistro = QStringLiteral("registro.txt");

int Uccisioni() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue("QUIRLO_UCCISIONI", &ok);
  return ok && n > 0 ? n : kUccisioniPredefinite;
}

// The complete lines of the writer's log: a line cut by the kill was not logged.
QList<QByteArray> RigheRegistro(const QString& cartella) {
  QList<QByteArray> righe = Fixture::Leggi(cartella + u'/' + kRegistro).split('\n');
  righe.removeLast();
  return righe;
}

QString Descrivi(const Voce& v) {
  return QStringLiteral("«%1» «%2» «%3»").arg(v.Ita, v.Ing, v.Nota);
}

// What a writer mode saves, and the check of its files after a kill.
class Verifica {
 public:
  virtual ~Verifica() = default;
  // Lays out the files the writer starts from.
  virtual void Prepara(const QString& cartella) = 0;
  // Checks the files against the log of a writer that was killed or, when
  // `ucciso` is false, ran to its end; then takes what the files hold as the
  // state the next writer starts from.
  virtual void Controlla(const QString& cartella, const QList<QByteArray>& righe, bool ucciso,
                         const QString& dove) = 0;
  virtual QString Riepilogo() const = 0;

  // Called once the log is read: a writer that ran to its end left no save
  // half done.
  void FineRegistro(bool inVolo, bool ucciso, const QString& dove) {
    QVERIFY2(ucciso || !inVolo,
             qPrintable(dove + QStringLiteral(": lo scrittore è terminato a metà salvataggio")));
    if (inVolo) ++uccisioniDuranteSalvataggio;
  }

  int uccisioniDuranteSalvataggio = 0;  // a save had begun and not returned
  int nuoviGiaNelFile = 0;              // ... and its new bytes were already there
  int salvataggiRegistrati = 0;
};

// One save as the log gives it.
struct Salvataggio {
  int numero = 0;
  QByteArray slot;
  Voce voce;
};

std::optional<Salvataggio> LeggiSalvataggio(const QList<QByteArray>& campi) {
  if (campi.size() != 6) return std::nullopt;
  bool ok = false;
  Salvataggio s;
  s.numero = campi[1].toInt(&ok);
  s.slot = QByteArray::fromHex(campi[2]);
  s.voce = {QString::fromUtf8(QByteArray::fromHex(campi[3])),
            QString::fromUtf8(QByteArray::fromHex(campi[4])),
            QString::fromUtf8(QByteArray::fromHex(campi[5]))};
  if (!ok || s.slot.size() != kDimensioneSlot) return std::nullopt;
  return s;
}

// Rewrites and appends through ScriviRecord and AccodaVoce.
class VerificaRecord : public Verifica {
 public:
  void Prepara(const QString& cartella) override {
    const QList<Voce> voci = Fixture::DizionarioNumerato(5);
    Fixture::Scrivi(cartella + QStringLiteral("/quirlo.dat"), Fixture::File(voci));
    atteso_.clear();
    for (const Voce& v : voci) atteso_.append({0, Fixture::Slot(v), v});
  }

  void Controlla(const QString& cartella, const QList<QByteArray>& righe, bool ucciso,
                 const QString& dove) override {
    std::optional<Salvataggio> inVolo;
    for (const QByteArray& riga : righe) {
      const QList<QByteArray> campi = riga.split(' ');
      if (campi[0] == "seme") continue;
      const std::optional<Salvataggio> s = LeggiSalvataggio(campi);
      QVERIFY2(s && (campi[0] == "inizio" || campi[0] == "salvato"),
               qPrintable(dove + QStringLiteral(": riga del registro illeggibile: ") + riga));
      if (campi[0] == "inizio") {
        QVERIFY2(!inVolo, qPrintable(dove + QStringLiteral(": due salvataggi insieme")));
        QVERIFY2(s->numero >= kPrimaVoce && s->numero <= atteso_.size() + 1,
                 qPrintable(dove + QStringLiteral(": salvataggio del record %1 in un file di %2")
                                       .arg(s->numero)
                                       .arg(atteso_.size())));
        inVolo = s;
        continue;
      }
      QVERIFY2(inVolo && inVolo->numero == s->numero && inVolo->slot == s->slot,
               qPrintable(dove + QStringLiteral(": salvato senza il suo inizio: ") + riga));
      if (s->numero == atteso_.size() + 1)
        atteso_.append(*s);
      else
        atteso_[s->numero - 1] = *s;
      inVolo.reset();
      ++salvataggiRegistrati;
    }
    FineRegistro(inVolo.has_value(), ucciso, dove);
    if (QTest::currentTestFailed()) return;

    const QString percorso = cartella + QStringLiteral("/quirlo.dat");
    const QByteArray file = Fixture::Leggi(percorso);
    QVERIFY2(file.size() % kDimensioneSlot == 0,
             qPrintable(dove + QStringLiteral(": il file di %1 byte termina con uno slot di %2")
                                   .arg(file.size())
                                   .arg(file.size() % kDimensioneSlot)));
    const int nelFile = static_cast<int>(file.size() / kDimensioneSlot);
    const bool accodamentoInVolo = inVolo && inVolo->numero == atteso_.size() + 1;
    QVERIFY2(nelFile == atteso_.size() || (accodamentoInVolo && nelFile == atteso_.size() + 1),
             qPrintable(dove + QStringLiteral(": %1 record nel file, %2 salvati%3")
                                   .arg(nelFile)
                                   .arg(atteso_.size())
                                   .arg(accodamentoInVolo ? QStringLiteral(" e uno in corso")
                                                          : QString())));
    for (int n = 1; n <= nelFile; ++n) {
      const QByteArray slot = file.mid((n - 1) * kDimensioneSlot, kDimensioneSlot);
      const auto* byte = reinterpret_cast<const unsigned char*>(slot.constData());
      QVERIFY2(SlotBenFormato(byte),
               qPrintable(dove + QStringLiteral(": il record %1 non si decodifica").arg(n)));
      // The save cut off by the kill may have reached the file or not.
      if (inVolo && inVolo->numero == n && slot == inVolo->slot) {
        if (n > atteso_.size())
          atteso_.append(*inVolo);
        else
          atteso_[n - 1] = *inVolo;
        ++nuoviGiaNelFile;
      }
      QVERIFY2(n <= atteso_.size(),
               qPrintable(dove + QStringLiteral(": il record %1, aggiunto dal salvataggio "
                                                "interrotto, non ne ha i byte:\n  file   %2\n"
                                                "  nuovo  %3")
                                     .arg(n)
                                     .arg(QString::fromLatin1(slot.toHex()),
                                          QString::fromLatin1(inVolo->slot.toHex()))));
      QVERIFY2(slot == atteso_[n - 1].slot,
               qPrintable(dove + QStringLiteral(": il record %1 non ha i byte dell'ultimo "
                                                "salvataggio%2:\n  file   %3\n  atteso %4")
                                     .arg(n)
                                     .arg(inVolo && inVolo->numero == n
                                              ? QStringLiteral(" né quelli del salvataggio "
                                                               "interrotto")
                                              : QString())
                                     .arg(QString::fromLatin1(slot.toHex()),
                                          QString::fromLatin1(atteso_[n - 1].slot.toHex()))));
      Voce letta;
      DecodificaVoce(byte, letta);
      QVERIFY2(letta == atteso_[n - 1].voce,
               qPrintable(dove + QStringLiteral(": il record %1 si legge %2 invece di %3")
                                     .arg(n)
                                     .arg(Descrivi(letta), Descrivi(atteso_[n - 1].voce))));
    }

    // The program's own count sees the same whole, undamaged records.
    ApriFileInLettura(kArchivio, percorso);
    ChiusuraHandle chiusura(kArchivio);
    const Conteggio conteggio = ContaArchivio(kArchivio);
    QCOMPARE(conteggio.record, nelFile);
    QVERIFY2(conteggio.Nessuna(),
             qPrintable(dove + QStringLiteral(": il conteggio trova record danneggiati")));
  }

  QString Riepilogo() const override {
    return QStringLiteral("dizionario di %1 record").arg(atteso_.size());
  }

 private:
  QList<Salvataggio> atteso_;
};

// Exports of two dictionaries, in turn, to one Export.dat.
class VerificaExport : public Verifica {
 public:
  void Prepara(const QString& cartella) override {
    // A's export takes two blocks of writes; B's is smaller and differs from
    // A's first bytes on, so neither can pass for the other or for a part of it.
    const QList<Voce> a = Fixture::ConRecord2(Fixture::Numerate(1, 702), QStringLiteral("2"));
    QList<Voce> aggiunteB;
    for (int i = 1; i <= 150; ++i)
      aggiunteB.append({QStringLiteral("città %1").arg(i), QStringLiteral("city %1").arg(i),
                        QStringLiteral("nota\r\nè %1 €").arg(i)});
    const QList<Voce> b = Fixture::Dizionario(aggiunteB, QStringLiteral("Autore di prova"), 0);
    Fixture::Scrivi(cartella + QStringLiteral("/A.dat"), Fixture::File(a));
    Fixture::Scrivi(cartella + QStringLiteral("/B.dat"), Fixture::File(b));
    completo_["A"] = Fixture::File(a.mid(kRecordIntestazione + 2));  // after the shipped two
    completo_["B"] = Fixture::File(b.mid(kRecordIntestazione));
    presente_.clear();
  }

  void Controlla(const QString& cartella, const QList<QByteArray>& righe, bool ucciso,
                 const QString& dove) override {
    std::optional<QByteArray> inVolo;
    QByteArray ultimo = presente_;  // the export the writer last completed
    for (const QByteArray& riga : righe) {
      const QList<QByteArray> campi = riga.split(' ');
      if (campi[0] == "seme") continue;
      const bool inizio = campi[0] == "inizio" && campi.size() == 2;
      const bool esportato = campi[0] == "esportato" && campi.size() == 3;
      QVERIFY2((inizio || esportato) && completo_.contains(campi[1]),
               qPrintable(dove + QStringLiteral(": riga del registro illeggibile: ") + riga));
      if (inizio) {
        QVERIFY2(!inVolo, qPrintable(dove + QStringLiteral(": due esportazioni insieme")));
        inVolo = campi[1];
        continue;
      }
      QVERIFY2(inVolo == campi[1],
               qPrintable(dove + QStringLiteral(": esportato senza il suo inizio: ") + riga));
      QCOMPARE(campi[2].toInt() * kDimensioneSlot, completo_[campi[1]].size());
      ultimo = campi[1];
      inVolo.reset();
      ++salvataggiRegistrati;
    }
    FineRegistro(inVolo.has_value(), ucciso, dove);
    if (QTest::currentTestFailed()) return;

    const QString percorso = cartella + QStringLiteral("/Export.dat");
    QByteArray trovato;  // empty: no Export.dat
    if (QFile::exists(percorso)) {
      const QByteArray byte = Fixture::Leggi(percorso);
      for (auto it = completo_.cbegin(); it != completo_.cend(); ++it)
        if (byte == it.value()) trovato = it.key();
      QVERIFY2(!trovato.isEmpty(),
               qPrintable(dove + QStringLiteral(": Export.dat di %1 byte non è un'esportazione "
                                                "completa (ultima completata: %2, in corso: %3)")
                                     .arg(byte.size())
                                     .arg(QString::fromLatin1(ultimo),
                                          QString::fromLatin1(inVolo.value_or("nessuna")))));
    }
    QVERIFY2(
        trovato == ultimo || trovato == inVolo,
        qPrintable(dove +
                   QStringLiteral(": Export.dat è l'esportazione di %1 invece di %2%3")
                       .arg(QString::fromLatin1(trovato.isEmpty() ? "nessuna" : trovato),
                            QString::fromLatin1(ultimo.isEmpty() ? "nessuna" : ultimo),
                            inVolo ? QStringLiteral(" o di %1").arg(QString::fromLatin1(*inVolo))
                                   : QString())));
    if (inVolo && trovato == inVolo && trovato != ultimo) ++nuoviGiaNelFile;
    presente_ = trovato;

    // A kill leaves at most the temporary file of the export it cut off, and
    // only once that file has its name, just before it replaces the export:
    // the next export removes it, so left-overs never pile up.
    QStringList estranei = Fixture::Contenuto(cartella);
    for (const char* nome : {"A.dat", "B.dat", "Export.dat", "registro.txt"})
      estranei.removeAll(QString::fromLatin1(nome));
    const QRegularExpression temporaneo(
        QStringLiteral("^\\.Export\\.dat\\.quirlo-tmp\\.[A-Za-z0-9]{6}$"));
    QVERIFY2(estranei.size() <= (ucciso ? 1 : 0) &&
                 (estranei.isEmpty() || temporaneo.match(estranei[0]).hasMatch()),
             qPrintable(dove + QStringLiteral(": file rimasti nella cartella: ") +
                        estranei.join(QStringLiteral(", "))));
  }

  QString Riepilogo() const override {
    return QStringLiteral("Export.dat da %1")
        .arg(QString::fromLatin1(presente_.isEmpty() ? "nessuna" : presente_));
  }

 private:
  QMap<QByteArray, QByteArray> completo_;  // source name -> its complete export
  QByteArray presente_;                    // the source Export.dat now holds, if any
};

std::unique_ptr<Verifica> NuovaVerifica(const QString& modo) {
  if (modo == QStringLiteral("record")) return std::make_unique<VerificaRecord>();
  return std::make_unique<VerificaExport>();
}

// Runs the writer for `operazioni` saves; its standard error, empty when it
// ended well.
QString EseguiScrittore(const QString& modo, const QString& cartella, quint32 seme,
                        int operazioni) {
  QProcess processo;
  processo.start(QStringLiteral(QUIRLO_SCRITTORE),
                 {modo, cartella, QString::number(seme), QString::number(operazioni)});
  if (!processo.waitForStarted() || !processo.waitForFinished()) return processo.errorString();
  if (processo.exitStatus() == QProcess::NormalExit && processo.exitCode() == 0) return {};
  return QStringLiteral("uscita %1: ").arg(processo.exitCode()) +
         QString::fromLocal8Bit(processo.readAllStandardError());
}

// The writer's service: one program that forks a writer for each seed it
// is given and kills it when told, so a kill costs no program start.
class Servizio {
 public:
  Servizio(const QString& modo, const QString& cartella) {
    processo_.start(QStringLiteral(QUIRLO_SCRITTORE), {QStringLiteral("servizio"), modo, cartella});
  }
  ~Servizio() {
    processo_.closeWriteChannel();
    if (!processo_.waitForFinished()) processo_.kill();
  }
  Servizio(const Servizio&) = delete;
  Servizio& operator=(const Servizio&) = delete;

  bool Avviato() { return processo_.waitForStarted(); }
  // A writer starts saving with this seed.
  void Avvia(quint32 seme) { Invia(QByteArray::number(seme)); }
  // The writer's next line on standard output; empty when none came in time.
  QByteArray Riga() {
    while (!processo_.canReadLine())
      if (!processo_.waitForReadyRead(30'000)) return {};
    return processo_.readLine().trimmed();
  }
  // Kills the writer and tells how it ended: "fine segnale 9" when by the kill.
  QByteArray Uccidi() {
    Invia("uccidi");
    QByteArray riga;
    do riga = Riga();
    while (riga == "pronto");
    return riga;
  }
  QString Errori() { return QString::fromLocal8Bit(processo_.readAllStandardError()); }

 private:
  void Invia(const QByteArray& riga) {
    processo_.write(riga + '\n');
    processo_.waitForBytesWritten();
  }
  QProcess processo_;
};

}  // namespace

class TestInterruzioni : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void uccisioni_data();
  void uccisioni();

 private:
  quint32 seme_ = 0;
};

void TestInterruzioni::initTestCase() {
  bool ok = false;
  seme_ = static_cast<quint32>(qEnvironmentVariableIntValue("QUIRLO_SEME", &ok));
  if (!ok) seme_ = QRandomGenerator::system()->generate() >> 1;
  qInfo("seme %u: QUIRLO_SEME=%u ripete le stesse scelte", seme_, seme_);
}

void TestInterruzioni::uccisioni_data() {
  QTest::addColumn<QString>("modo");
  QTest::newRow("riscritture e accodamenti di record") << QStringLiteral("record");
  QTest::newRow("esportazioni alternate") << QStringLiteral("export");
}

void TestInterruzioni::uccisioni() {
  QFETCH(QString, modo);
  const std::unique_ptr<Verifica> verifica = NuovaVerifica(modo);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString cartella = dir.path();
  verifica->Prepara(cartella);
  QRandomGenerator gen(seme_);
  const int uccisioni = Uccisioni();
  QElapsedTimer tempo;
  tempo.start();
  {
    Servizio servizio(modo, cartella);
    QVERIFY(servizio.Avviato());
    for (int giro = 1; giro <= uccisioni; ++giro) {
      const quint32 semeScrittore = gen.generate();
      // Mostly aimed at the saves: a short or, now and then, a long wait once
      // the writer is ready; else within its first moments, opening and
      // counting included.
      const int caso = gen.bounded(8);
      const bool daPronto = caso != 0;
      const int attesaUs = caso == 0   ? gen.bounded(5'001)
                           : caso == 1 ? gen.bounded(30'000, 100'000)
                                       : gen.bounded(30'001);
      const QString dove = QStringLiteral("giro %1 (seme %2, scrittore %3 %4)")
                               .arg(giro)
                               .arg(seme_)
                               .arg(modo)
                               .arg(semeScrittore);
      QFile::remove(cartella + u'/' + kRegistro);
      servizio.Avvia(semeScrittore);
      if (daPronto)
        QVERIFY2(servizio.Riga() == "pronto",
                 qPrintable(dove + QStringLiteral(": lo scrittore non è partito: ") +
                            servizio.Errori()));
      ::usleep(static_cast<useconds_t>(attesaUs));
      const QByteArray fine = servizio.Uccidi();
      QVERIFY2(fine == "fine segnale 9",
               qPrintable(dove + QStringLiteral(": lo scrittore non è stato ucciso (%1): %2")
                                     .arg(QString::fromLatin1(fine), servizio.Errori())));
      verifica->Controlla(cartella, RigheRegistro(cartella), true, dove);
      if (QTest::currentTestFailed()) return;
    }
  }
  const qint64 ms = tempo.elapsed();

  // A writer that runs to its end after all the kills finds the files usable
  // and leaves nothing behind.
  QFile::remove(cartella + u'/' + kRegistro);
  const QString errori = EseguiScrittore(modo, cartella, gen.generate(), 20);
  QVERIFY2(errori.isEmpty(), qPrintable(errori));
  verifica->Controlla(cartella, RigheRegistro(cartella), false,
                      QStringLiteral("dopo le uccisioni"));
  if (QTest::currentTestFailed()) return;

  qInfo(
      "%d uccisioni in %lld ms; %d durante un salvataggio, %d di queste con i byte nuovi già "
      "nel file; %d salvataggi registrati; alla fine %s",
      uccisioni, ms, verifica->uccisioniDuranteSalvataggio, verifica->nuoviGiaNelFile,
      verifica->salvataggiRegistrati, qPrintable(verifica->Riepilogo()));
  // Kills that never met a save would prove nothing.
  QVERIFY(verifica->uccisioniDuranteSalvataggio > 0);
}

QTEST_GUILESS_MAIN(TestInterruzioni)
#include "tst_interruzioni.moc"
