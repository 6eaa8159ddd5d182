#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include "app/AvvioUnico.h"
#include "windows/frmMain.h"
#include "dictionary/FileArchivio.h"
#include "windows/frmModifica.h"
#include "windows/frmCerca.h"
#include "supporto/Finestre.h"
#include "supporto/Fixture.h"
#include "ui/Controlli.h"
#include "ui/MessaggiBox.h"

// Every kind of hostile dictionary, each run through the whole program in a
// child process: start, search, note, save, "Aggiungi" and "Esporta". The
// child must end by itself, tell the user what is wrong, and leave the file
// as it was unless a save succeeded.

namespace {

// Set in the child that runs one row: the program folder the parent prepared.
constexpr char kCartellaFiglio[] = "QUIRLO_OSTILI_CARTELLA";
// And the user the child must run as.
constexpr char kUtenteFiglio[] = "QUIRLO_OSTILI_UTENTE";
// A child still running after this long hangs; the program inside it gets a
// little less, so that its own slowness shows as a failure of its own.
constexpr int kLimiteFiglioMs = 30000;
constexpr int kLimiteProgrammaMs = 20000;
// Whole files larger than this are compared by size and allocated space.
constexpr qint64 kByteConfrontati = qint64{64} << 20;

const Voce kCorretta{QStringLiteral("ita1 corretta"), QStringLiteral("eng1"),
                     QStringLiteral("nota1")};
const Voce kNuova{QStringLiteral("nuova"), QStringLiteral("new"), {}};
// What an add to a file without its header says: the header was completed
// first, and the entry saved after it.
const QString kIntestazioneCompletata =
    QStringLiteral("non aveva ancora i tre record d'intestazione");

// The add went through: nothing was said, or only that the header was completed.
bool Aggiunta(const QString& frase) { return frase.isEmpty() || frase == kIntestazioneCompletata; }

// What stands at a path, to tell whether anything changed there.
struct Impronta {
  QString tipo;       // "manca", "file", "cartella", "collegamento", "fifo" or "altro"
  QString bersaglio;  // of a link, as written in it
  QByteArray byte;    // of a file up to kByteConfrontati
  qint64 dimensione = -1;
  qint64 blocchi = -1;    // allocated 512-byte blocks of a larger file
  QStringList contenuto;  // of a folder
  bool operator==(const Impronta&) const = default;
};

Impronta Rileva(const QString& percorso) {
  Impronta i;
  struct stat st {};
  if (::lstat(QFile::encodeName(percorso).constData(), &st) != 0) {
    i.tipo = QStringLiteral("manca");
    return i;
  }
  if (S_ISLNK(st.st_mode)) {
    i.tipo = QStringLiteral("collegamento");
    char testo[4096];
    const ssize_t n = ::readlink(QFile::encodeName(percorso).constData(), testo, sizeof testo);
    i.bersaglio = QFile::decodeName(QByteArray(testo, n < 0 ? 0 : static_cast<int>(n)));
  } else if (S_ISDIR(st.st_mode)) {
    i.tipo = QStringLiteral("cartella");
    i.contenuto = Fixture::Contenuto(percorso);
  } else if (S_ISFIFO(st.st_mode)) {
    i.tipo = QStringLiteral("fifo");
  } else if (S_ISREG(st.st_mode)) {
    i.tipo = QStringLiteral("file");
    i.dimensione = st.st_size;
    if (st.st_size <= kByteConfrontati)
      i.byte = Fixture::Leggi(percorso);
    else
      i.blocchi = st.st_blocks;
  } else {
    i.tipo = QStringLiteral("altro");
  }
  return i;
}

QByteArray Descrivi(const Impronta& i) {
  return (i.tipo + QStringLiteral(" %1 byte, %2 blocchi, «%3», [%4], %5")
                       .arg(i.dimensione)
                       .arg(i.blocchi)
                       .arg(i.bersaglio, i.contenuto.join(u','))
                       .arg(QString::fromLatin1(i.byte.left(64).toHex())))
      .toUtf8();
}

// The first `n` bytes of a dictionary of one entry.
QByteArray Troncato(int n) { return Fixture::File(Fixture::DizionarioNumerato(1)).left(n); }

// Six records, shipped with three entries; record 5 holds `lunghezze` (the
// length fields, the rest zero), one byte more than the slot can hold.
QByteArray ConRecordLungo(const QByteArray& lunghezze) {
  QByteArray byte = Fixture::File(Fixture::DizionarioNumerato(3));
  QByteArray slot(kDimensioneSlot, '\0');
  slot.replace(0, lunghezze.size(), lunghezze);
  byte.replace(4 * kDimensioneSlot, kDimensioneSlot, slot);
  return byte;
}

// Builds the case `caso` in the program folder `cartella`; the permissions
// that keep its user out come afterwards, in Proteggi.
void Prepara(const QString& caso, const QString& cartella) {
  const QString dat = QDir(cartella).filePath(QStringLiteral("quirlo.dat"));
  const QByteArray nome = QFile::encodeName(dat);
  // Three entries, shipped with two: one entry to export.
  const QByteArray normale = Fixture::File(
      Fixture::Dizionario(Fixture::Numerate(1, 3), QStringLiteral("Autore di prova"), 2));
  if (caso == "vuoto") Fixture::Scrivi(dat, {});
  if (caso.startsWith(QStringLiteral("troncato")))
    Fixture::Scrivi(dat, Troncato(caso.mid(8).toInt()));
  if (caso == "cartella") QVERIFY(QDir().mkdir(dat));
  if (caso == "zero") QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dat));
  if (caso == "ciclo") {
    QVERIFY(QFile::link(QDir(cartella).filePath(QStringLiteral("b")), dat));
    QVERIFY(QFile::link(dat, QDir(cartella).filePath(QStringLiteral("b"))));
  }
  if (caso == "interrotto")
    QVERIFY(QFile::link(QDir(cartella).filePath(QStringLiteral("altrove.dat")), dat));
  if (caso == "fifo") QCOMPARE(::mkfifo(nome.constData(), 0644), 0);
  if (caso == "sparso") {
    Fixture::Scrivi(dat, {});
    QCOMPARE(::truncate(nome.constData(), qint64{4} << 30), 0);
  }
  if (caso == "massimo" || caso == "oltre") {
    // The last entry is the only one added since shipping.
    const int voci = (caso == "massimo" ? kRecordMassimi : kRecordMassimi + 1) - 3;
    Fixture::Scrivi(dat, Fixture::File(Fixture::Dizionario(Fixture::Numerate(1, voci),
                                                           QStringLiteral("Autore"), voci - 1)));
  }
  if (caso == "lungoIta") Fixture::Scrivi(dat, ConRecordLungo(QByteArray::fromHex("7b00")));
  if (caso == "lungoIng") Fixture::Scrivi(dat, ConRecordLungo(QByteArray::fromHex("00007b00")));
  if (caso == "lungoNota")
    Fixture::Scrivi(dat, ConRecordLungo(QByteArray::fromHex("000000007b00")));
  if (caso == "casuale") {
    QRandomGenerator generatore(9);
    QByteArray byte(20 * kDimensioneSlot + 40, '\0');
    generatore.fillRange(reinterpret_cast<quint32*>(byte.data()), byte.size() / 4);
    Fixture::Scrivi(dat, byte);
  }
  if (caso == "solaLettura" || caso == "cartellaSolaLettura" || caso == "nessunPermesso")
    Fixture::Scrivi(dat, normale);
}

// Gives the folder and what is in it to the other user when the child runs as
// that user, then takes away what `caso` takes away.
void Proteggi(const QString& caso, const QString& base, const QString& cartella, bool altro) {
  const QString dat = QDir(cartella).filePath(QStringLiteral("quirlo.dat"));
  if (altro && Fixture::Root()) {
    for (const QString& p : {base, cartella}) Fixture::CediA(p);
    if (QFileInfo::exists(dat)) Fixture::CediA(dat);
  }
  const auto lettura = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
  if (caso == "solaLettura") QFile::setPermissions(dat, lettura);
  if (caso == "nessunPermesso") QFile::setPermissions(dat, {});
  if (caso.startsWith(QStringLiteral("cartellaSolaLettura")))
    QFile::setPermissions(cartella, lettura | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

// Runs `azione` as one step of the row and checks what the user was told
// meanwhile: nothing when `frase` is empty, else a message that contains it,
// with %1 standing for the dictionary's path.
void Passo(const char* nome, const QString& frase, const std::function<void()>& azione) {
  const QString atteso = QString(frase).replace(
      QStringLiteral("%1"),
      QDir::toNativeSeparators(PercorsoApplicazione() + QStringLiteral("/quirlo.dat")));
  ProvaMsgBox::Mostrati().clear();
  azione();
  QStringList testi;
  for (const ProvaMsgBox::Messaggio& m : ProvaMsgBox::Mostrati()) testi << m.testo;
  const QByteArray detto = QByteArray(nome) + ": " + testi.join(QStringLiteral(" | ")).toUtf8();
  if (atteso.isEmpty()) {
    QVERIFY2(testi.isEmpty(), detto.constData());
    return;
  }
  bool trovato = false;
  for (const QString& t : testi) trovato = trovato || t.contains(atteso);
  QVERIFY2(trovato, (detto + "\nexpected: " + atteso.toUtf8()).constData());
}

}  // namespace

class TestFileOstili : public QObject {
  Q_OBJECT

 private slots:
  void ostile_data();
  void ostile();

 private:
  void EseguiProgramma();
};

void TestFileOstili::ostile_data() {
  QTest::addColumn<QString>("caso");
  QTest::addColumn<bool>("altroUtente");  // run as a user other than root
  // What the user is told at each step, empty where nothing is to be said:
  QTest::addColumn<QString>("avvio");
  QTest::addColumn<QString>("ricerca");  // also: not empty, the search window does not open
  QTest::addColumn<bool>("trovata");     // "eng1" is found, its note read and the entry saved
  QTest::addColumn<QString>("salvataggio");
  QTest::addColumn<QString>("aggiunta");
  QTest::addColumn<QString>("esportazione");  // always something

  const QString nessuna = QStringLiteral("Nessuna voce da esportare");
  const QString una = QStringLiteral("Esportazione di 1 termini completata");
  auto Ovunque = [](const char* tag, const char* caso, const QString& frase, bool altro = false) {
    QTest::newRow(tag) << caso << altro << frase << frase << false << QString() << frase << frase;
  };
  QTest::newRow("missing file") << "manca" << false << QString() << QString() << false << QString()
                                << kIntestazioneCompletata << una;
  QTest::newRow("empty file") << "vuoto" << false << QString() << QString() << false << QString()
                              << kIntestazioneCompletata << una;
  for (int n : {1, 127, 129}) {
    const QString residui =
        QStringLiteral("«%1» termina con ") + QString::number(n % kDimensioneSlot) + " byte";
    QTest::addRow("%d bytes", n) << QStringLiteral("troncato%1").arg(n) << false << residui
                                 << QString() << false << QString() << residui << nessuna;
  }
  Ovunque("a folder", "cartella",
          QStringLiteral("Impossibile aprire il file «%1»: al suo posto c'è una cartella."));
  const QString speciale =
      QStringLiteral("Impossibile aprire il file «%1»: non è un file normale.");
  Ovunque("a link to /dev/zero", "zero", speciale);
  Ovunque("a link loop", "ciclo",
          QStringLiteral(
              "Impossibile aprire il file «%1»: i collegamenti formano un ciclo senza fine."));
  Ovunque("a dangling link", "interrotto", QStringLiteral("altrove.dat», che non esiste"));
  Ovunque("a FIFO", "fifo", speciale);
  Ovunque("a 4 GiB sparse file", "sparso",
          QStringLiteral("«%1» è troppo grande: contiene 33554432 record"));
  QTest::newRow("exactly 32766 records") << "massimo" << false << QString() << QString() << true
                                         << QString() << QStringLiteral("è pieno") << una;
  Ovunque("exactly 32767 records", "oltre",
          QStringLiteral("«%1» è troppo grande: contiene 32767 record"));
  for (const char* campo : {"Ita", "Ing", "Nota"})
    QTest::addRow("length of %s past the slot", campo)
        << QStringLiteral("lungo%1").arg(QLatin1String(campo)) << false
        << QStringLiteral("Il record 5 del file «%1» è danneggiato") << QString() << true
        << QString() << QString() << una;
  QTest::newRow("random bytes") << "casuale" << false << QStringLiteral("«%1» termina con 40 byte")
                                << QString() << false << QString()
                                << QStringLiteral("«%1» termina con 40 byte")
                                << QStringLiteral("Il record 2 del file «%1» è danneggiato");
  const QString solaLettura = QStringLiteral("«%1» è di sola lettura");
  QTest::newRow("read-only file") << "solaLettura" << true << solaLettura << QString() << true
                                  << solaLettura << solaLettura << una;
  QTest::newRow("read-only folder")
      << "cartellaSolaLettura" << true << QString() << QString() << true << QString() << QString()
      << QStringLiteral("nella cartella non si possono creare file");
  Ovunque(
      "read-only folder without the file", "cartellaSolaLetturaVuota",
      QStringLiteral("Impossibile creare il file «%1»: nella cartella non si possono creare file."),
      true);
  Ovunque("no permission at all", "nessunPermesso",
          QStringLiteral("Impossibile aprire il file «%1»: accesso negato."), true);
}

void TestFileOstili::ostile() {
  QFETCH(QString, caso);
  QFETCH(bool, altroUtente);
  QFETCH(QString, avvio);
  QFETCH(bool, trovata);
  QFETCH(QString, salvataggio);
  QFETCH(QString, aggiunta);
  if (qEnvironmentVariableIsSet(kCartellaFiglio)) {
    EseguiProgramma();
    return;
  }

  QTemporaryDir base;
  const QString cartella = QDir(base.path()).filePath(QStringLiteral("programma"));
  QVERIFY(QDir().mkdir(cartella));
  Prepara(caso, cartella);
  if (QTest::currentTestFailed()) return;
  const QString dat = QDir(cartella).filePath(QStringLiteral("quirlo.dat"));
  const Impronta prima = Rileva(dat);
  const QStringList elencoPrima = Fixture::Contenuto(cartella);
  Proteggi(caso, base.path(), cartella, altroUtente);

  QProcess figlio;
  QProcessEnvironment env;
  env.insert(QString::fromLatin1(kCartellaFiglio), cartella);
  env.insert(QString::fromLatin1(kUtenteFiglio),
             QString::number(altroUtente && Fixture::Root() ? Fixture::kUtenteAltro : ::geteuid()));
  Fixture::AvviaFiglio(figlio,
                       {QStringLiteral("ostile:") + QString::fromUtf8(QTest::currentDataTag())},
                       env, base.path(), altroUtente);
  const bool finito = figlio.waitForFinished(kLimiteFiglioMs);
  if (!finito) {
    figlio.kill();
    figlio.waitForFinished();
  }
  // Back within reach of a test that does not run as root, to be read and removed.
  QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (caso == "nessunPermesso") QFile::setPermissions(dat, QFile::ReadOwner);
  const QByteArray uscita = figlio.readAll();
  QVERIFY2(finito, "the program hung:\n" + uscita);
  QVERIFY2(figlio.exitStatus() == QProcess::NormalExit, "the program crashed:\n" + uscita);
  QVERIFY2(figlio.exitCode() == 0, uscita.constData());

  // Not a byte changed unless a save succeeded, and then only its slot.
  Impronta attesa = prima;
  const bool creato = prima.tipo == QStringLiteral("manca") && avvio.isEmpty();
  if (prima.tipo == QStringLiteral("file") || creato) {
    attesa.tipo = QStringLiteral("file");
    if (trovata && salvataggio.isEmpty())
      attesa.byte.replace(3 * kDimensioneSlot, kDimensioneSlot, Fixture::Slot(kCorretta));
    // An entry is added after the header, which a file without one gets first.
    if (aggiunta == kIntestazioneCompletata)
      attesa.byte += Fixture::File({{QStringLiteral("Italiano"), QStringLiteral("Inglese"), {}},
                                    {QStringLiteral("0"), {}, {}},
                                    {}});
    if (Aggiunta(aggiunta)) attesa.byte += Fixture::Slot(kNuova);
    if (attesa.blocchi < 0) attesa.dimensione = attesa.byte.size();
  }
  const Impronta dopo = Rileva(dat);
  QVERIFY2(dopo == attesa, "after: " + Descrivi(dopo) + "\nexpected: " + Descrivi(attesa));
  // Nothing else appears beside it but a successful export.
  QStringList elencoAtteso = elencoPrima;
  if (creato) elencoAtteso << QStringLiteral("quirlo.dat");
  QFETCH(QString, esportazione);
  if (esportazione.startsWith(QStringLiteral("Esportazione di")))
    elencoAtteso << QStringLiteral("Export.dat");
  elencoAtteso.sort();
  QCOMPARE(Fixture::Contenuto(cartella), elencoAtteso);
}

// The child's part: the whole program on the prepared folder, as a user goes
// through it, inside the program's own event loop.
void TestFileOstili::EseguiProgramma() {
  QFETCH(QString, avvio);
  QFETCH(QString, ricerca);
  QFETCH(bool, trovata);
  QFETCH(QString, salvataggio);
  QFETCH(QString, aggiunta);
  QFETCH(QString, esportazione);
  QCOMPARE(QString::number(::geteuid()), qEnvironmentVariable(kUtenteFiglio));
  ImpostaPercorsoApplicazione(qEnvironmentVariable(kCartellaFiglio));
  ProvaMsgBox::Attiva(true);
  std::unique_ptr<AvvioUnico> blocco;
  FrmCerca* cerca = nullptr;
  const QList<std::function<void()>> tappe{
      [&] {
        Passo("start", avvio, [&] { blocco = AvviaProgramma(); });
        QVERIFY(blocco);
        QVERIFY(Caricata<FrmMain>());
      },
      [&] {
        Passo("search", ricerca, [&] {
          cerca = Gui::ApriRicerca();
          if (cerca) Gui::Cerca(*cerca, QStringLiteral("eng1"), false);
        });
        QCOMPARE(cerca != nullptr, ricerca.isEmpty());
        if (!cerca) return;
        QStringList righe;
        for (int r = 0; r < cerca->lstTrad->count(); ++r) righe << cerca->lstTrad->item(r)->text();
        QCOMPARE(righe, trovata ? QStringList{QStringLiteral("ita1")} : QStringList());
      },
      [&] {
        if (!cerca || !trovata) return;
        Passo("note", {}, [&] { Gui::ClicRiga(*cerca, 0); });
        QCOMPARE(Gui::Caption(*cerca, "lblNota"), QStringLiteral("nota1"));
      },
      [&] {
        if (!cerca || !trovata) return;
        Passo("save", salvataggio, [&] {
          Gui::ClicRiga(*cerca, 0, true);
          FrmModifica* editor = Gui::Editor();
          QVERIFY(editor);
          editor->txtIta->selectAll();
          QTest::keyClicks(editor->txtIta, kCorretta.Ita);
          QTest::mouseClick(editor->cmdAggiorna, Qt::LeftButton);
        });
        QCOMPARE(Gui::Editor() == nullptr, salvataggio.isEmpty());
        if (FrmModifica* editor = Gui::Editor())
          QTest::mouseClick(editor->cmdAnnulla, Qt::LeftButton);
      },
      [&] {
        // Closing the search window loads the main window afresh: what was
        // wrong has been said already.
        if (cerca) Passo("closing the search", {}, [&] { cerca->close(); });
        QVERIFY(Caricata<FrmMain>());
      },
      [&] {
        bool salvata = false;
        Passo("Aggiungi", aggiunta, [&] {
          QObject contesto;
          QTimer::singleShot(100, &contesto, [&] {
            FrmModifica* editor = Gui::Editor();
            if (!editor) return;
            QTest::keyClicks(editor->txtIta, kNuova.Ita);
            QTest::keyClicks(editor->txtIng, kNuova.Ing);
            QTest::keyClick(editor->txtIng, Qt::Key_Return);
            salvata = !Gui::Editor();
            if (!salvata) QTest::mouseClick(editor->cmdAnnulla, Qt::LeftButton);
          });
          QTest::mouseClick(Riferisci<FrmMain>().cmdAdd, Qt::LeftButton);
        });
        QCOMPARE(salvata, Aggiunta(aggiunta));
      },
      [&] {
        Passo("Esporta", esportazione,
              [&] { QTest::mouseClick(Riferisci<FrmMain>().cmdExport, Qt::LeftButton); });
      },
      [&] {
        QCOMPARE(FileLibero(), 1);
        Riferisci<FrmMain>().close();
      },
  };
  const Gui::EsitoProgramma esito = Gui::EseguiComeProgramma(tappe, 10, kLimiteProgrammaMs);
  QCOMPARE(esito.tappe, tappe.size());
  QVERIFY2(esito.terminato, "the program did not end with its last window");
  QCOMPARE(FileLibero(), 1);
}

QTEST_MAIN(TestFileOstili)
#include "tst_fileostili.moc"
