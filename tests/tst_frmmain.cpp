#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QtTest>
#include <cstdio>

#include "ImpostazioniBuild.h"
#include "app/AvvioUnico.h"
#include "windows/frmAbout.h"
#include "windows/frmMain.h"
#include "dictionary/FileArchivio.h"
#include "windows/Modulo1.h"
#include "windows/frmModifica.h"
#include "windows/frmCerca.h"
#include "supporto/Finestre.h"
#include "supporto/Fixture.h"
#include "ui/Controlli.h"
#include "ui/MessaggiBox.h"

using namespace Modulo1;
using Gui::Caption;

namespace {

FrmMain& CaricaMain() { return Riferisci<FrmMain>(); }

// A copy of this program run as a child takes the lock of the program folder
// named by this variable and prints "preso", or "rifiutato" and the message;
// with kTieni set it then holds the lock until it is killed.
constexpr char kCartellaBlocco[] = "QUIRLO_PROVA_BLOCCO";
constexpr char kTieni[] = "QUIRLO_PROVA_TIENI";

int ProvaBlocco(const QString& cartella, bool tieni) {
  AvvioUnico blocco(cartella);
  if (!blocco.Acquisito()) {
    std::printf("rifiutato %s\n", qPrintable(blocco.Messaggio()));
    return 1;
  }
  std::printf("preso\n");
  std::fflush(stdout);
  if (tieni) ::pause();
  return 0;
}

// Starts a copy that takes the lock of `cartella`, as the other user when
// `altro`, and holds it when `tieni`.
void AvviaCopia(QProcess& copia, const QString& cartella, bool altro, bool tieni) {
  QProcessEnvironment env;
  env.insert(QString::fromLatin1(kCartellaBlocco), cartella);
  if (tieni) env.insert(QString::fromLatin1(kTieni), QStringLiteral("1"));
  Fixture::AvviaFiglio(copia, {}, env, cartella, altro);
}

// Whether another process holds the lock on the file at `percorso`: a lock
// of our own cannot be taken now.
bool Bloccato(const QString& percorso) {
  const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool bloccato = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return bloccato;
}

// Starts the real program from `cartella`, which holds a copy of it: that is
// its program folder, where it finds its dictionary.
void AvviaProgrammaVero(QProcess& programma, const QString& cartella) {
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  programma.setProcessEnvironment(ambiente);
  programma.setWorkingDirectory(cartella);
  programma.start(cartella + QStringLiteral("/quirlo"), {});
}

// What a copy that tries the lock of `cartella` once says.
QString ProvaCopia(const QString& cartella, bool altro) {
  QProcess copia;
  AvviaCopia(copia, cartella, altro, false);
  if (!copia.waitForFinished(10000)) return QStringLiteral("<no answer>");
  return QString::fromLocal8Bit(copia.readAll()).trimmed();
}

}  // namespace

class TestFrmMain : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void load_data();
  void load();
  void caption();
  void centratura_data();
  void centratura();
  void disposizione();
  void fallimenti_data();
  void fallimenti();
  void cartellaNonScrivibile();
  void fileTroppoGrandeNonVieneScritto();
  void azioneSuDizionarioNonLeggibile_data();
  void azioneSuDizionarioNonLeggibile();
  void dizionarioSolaLettura();
  void vociVuoteAllAvvio_data();
  void vociVuoteAllAvvio();
  void comandoDiRiparazione_data();
  void comandoDiRiparazione();
  void avvioUnico_data();
  void avvioUnico();
  void avvioConCartellaNonScrivibile();
  void avvioCreaDizionarioDurevole();
  void avvioDiUnaSecondaCopia();
  void bloccoDiUnaCopiaUccisa_data();
  void bloccoDiUnaCopiaUccisa();
  void programmaVeroTieneIlBlocco();
  void programmaConAggiunta();
  void aggiuntaDopoUnAltroProgramma_data();
  void aggiuntaDopoUnAltroProgramma();
  void tastiera_data();
  void tastiera();
  void accessibilita();
};

void TestFrmMain::init() { Fixture::InizioProva(); }

void TestFrmMain::cleanup() { Fixture::FineProva(); }

void TestFrmMain::load_data() {
  QTest::addColumn<int>("record");
  QTest::addColumn<QString>("conteggio");
  QTest::addColumn<QString>("autore");
  // Before the load the header names hold "prima": a file of fewer than 3
  // records leaves them as they were.
  QTest::newRow("missing file") << -1 << QStringLiteral("-3 voci nel dizionario")
                                << QStringLiteral("prima");
  QTest::newRow("empty file") << 0 << QStringLiteral("-3 voci nel dizionario")
                              << QStringLiteral("prima");
  QTest::newRow("1 record: header not read")
      << 1 << QStringLiteral("-2 voci nel dizionario") << QStringLiteral("prima");
  QTest::newRow("2 records: header not read")
      << 2 << QStringLiteral("-1 voci nel dizionario") << QStringLiteral("prima");
  QTest::newRow("3 records: header only")
      << 3 << QStringLiteral(" 0 voci nel dizionario") << QStringLiteral("Anna");
  QTest::newRow("253 records") << 253 << QStringLiteral(" 250 voci nel dizionario")
                               << QStringLiteral("Anna");
}

void TestFrmMain::load() {
  QFETCH(int, record);
  QFETCH(QString, conteggio);
  QFETCH(QString, autore);
  Fixture::Cartella c;
  if (record >= 0)
    c.ScriviDizionario(Fixture::Dizionario(Fixture::DizionarioNumerato(qMax(0, record - 3)).mid(3),
                                           QStringLiteral("Anna"))
                           .mid(0, record));
  Lingua1 = Lingua2 = Autore = QStringLiteral("prima");
  ModoAggiunta = Vero;

  FrmMain& f = CaricaMain();
  QVERIFY(QFileInfo::exists(c.Percorso()));
  QCOMPARE(static_cast<int>(NumRecord), qMax(0, record));
  QCOMPARE(Caption(f, "lblRecord"), conteggio);
  QCOMPARE(Caption(f, "lblAutore"), QStringLiteral("File del dizionario creato da ") + autore);
  QCOMPARE(Autore, autore);
  QCOMPARE(Lingua1,
           autore == QStringLiteral("Anna") ? QStringLiteral("Italiano") : QStringLiteral("prima"));
  QCOMPARE(ModoAggiunta, Falso);
  QCOMPARE(PercorsoApp, QFileInfo(c.Percorso()).path() + QLatin1Char('/'));
  QCOMPARE(PercorsoArchivio, c.Percorso());
  QVERIFY(ProvaMsgBox::Mostrati().isEmpty());
}

void TestFrmMain::caption() {
  Fixture::Cartella c;
  QCOMPARE(CaricaMain().windowTitle(),
           QStringLiteral("Quirlo 1.2.0 - by ") + QString::fromUtf8(ImpostazioniBuild::kAutore));
}

void TestFrmMain::centratura_data() {
  QTest::addColumn<QString>("autore");
  QTest::newRow("short author") << QStringLiteral("Anna");
  QTest::newRow("author wider than the window: shortened, whole in the tooltip")
      << QStringLiteral("Anna Maria ").repeated(9);
}

void TestFrmMain::centratura() {
  QFETCH(QString, autore);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::Dizionario({}, autore));
  FrmMain& f = CaricaMain();
  Mostra(f);
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  f.AggiornaEtichette();
  const float esterna = static_cast<float>(f.frameGeometry().width() * 15);
  for (const char* nome : {"lblRecord", "lblAutore"}) {
    auto* e = f.findChild<Etichetta*>(QString::fromLatin1(nome));
    QVERIFY(e);
    QCOMPARE(e->LeftTwips(),
             static_cast<double>((esterna - static_cast<float>(e->width() * 15)) / 2.0f));
    QVERIFY(qAbs(e->x() - e->LeftTwips() / 15) <= 0.5);
    QCOMPARE(e->width(), e->sizeHint().width());  // auto-size follows the text
    // Inside the window; a text too wide for it ends in an ellipsis, and its
    // whole is the tooltip.
    QVERIFY(f.rect().contains(e->geometry()));
    const bool accorciato = e->text() != TestoMostrato(e->Caption());
    QCOMPARE(accorciato, autore.size() > 20 && e == f.lblAutore);
    QCOMPARE(e->toolTip(), accorciato ? TestoMostrato(e->Caption()) : QString());
    if (accorciato) QVERIFY(e->text().endsWith(QChar(0x2026)));
  }
  QCOMPARE(f.lblRecord->y(), 360 / 15);
  QCOMPARE(f.lblAutore->y(), 720 / 15);
}

void TestFrmMain::disposizione() {
  Fixture::Cartella c;
  FrmMain& f = CaricaMain();
  QCOMPARE(f.objectName(), QStringLiteral("frmMain"));
  QCOMPARE(f.size(), QSize(423, 308));
  struct Atteso {
    const char* nome;
    const char* testo;
    QRect twips;
  };
  const Atteso pulsanti[] = {{"cmdCerca", "Cerca", {960, 1200, 1215, 495}},
                             {"cmdCercaAggiungi", "Cerca e Aggiungi", {3960, 1200, 1695, 495}},
                             {"cmdInfo", "Informazioni", {2520, 3240, 1215, 495}},
                             {"cmdExport", "Esporta", {4200, 2040, 1215, 495}},
                             {"cmdAdd", "Aggiungi", {960, 2040, 1215, 495}}};
  for (const Atteso& a : pulsanti) {
    auto* p = f.findChild<QPushButton*>(QString::fromLatin1(a.nome));
    QVERIFY2(p, a.nome);
    QCOMPARE(p->text(), QString::fromUtf8(a.testo));
    QCOMPARE(p->geometry(),
             QRect(Px(a.twips.x()), Px(a.twips.y()), Px(a.twips.width()), Px(a.twips.height())));
    QVERIFY(!p->isDefault() && !p->autoDefault());
  }
  Mostra(f);
  QVERIFY(QTest::qWaitForWindowActive(&f));
  QCOMPARE(QApplication::focusWidget(), f.cmdCerca);
  // Tab walks the buttons in the designed order.
  QStringList ordine{QApplication::focusWidget()->objectName()};
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ordine << QApplication::focusWidget()->objectName();
  }
  QCOMPARE(ordine, (QStringList{"cmdCerca", "cmdCercaAggiungi", "cmdInfo", "cmdExport", "cmdAdd",
                                "cmdCerca"}));
  QVERIFY(!f.windowIcon().isNull());
}

void TestFrmMain::fallimenti_data() {
  QTest::addColumn<QString>("caso");
  QTest::addColumn<QString>("frase");
  QTest::addColumn<QString>("conteggio");
  QTest::newRow("folder cannot hold the file")
      << "cartella" << QStringLiteral("Impossibile aprire il file")
      << QStringLiteral("Dizionario non leggibile");
  QTest::newRow("damaged entry") << "danneggiato" << QStringLiteral("Il record 5 del file")
                                 << QStringLiteral(" 3 voci nel dizionario");
  QTest::newRow("damaged header record") << "intestazione" << QStringLiteral("Il record 1 del file")
                                         << QStringLiteral(" 3 voci nel dizionario");
  QTest::newRow("trailing partial slot") << "parziale" << QStringLiteral("termina con 5 byte")
                                         << QStringLiteral(" 3 voci nel dizionario");
}

void TestFrmMain::fallimenti() {
  QFETCH(QString, caso);
  QFETCH(QString, frase);
  QFETCH(QString, conteggio);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(3));
  QByteArray byte = c.Dizionario();
  if (caso == "cartella") {
    QFile::remove(c.Percorso());
    QVERIFY(QDir().mkdir(c.Percorso()));  // a folder where the dictionary should be
  }
  if (caso == "danneggiato") byte[4 * 128] = '\x7f';
  if (caso == "intestazione") byte[0] = '\x7f';
  if (caso == "parziale") byte += "abcde";
  if (caso != "cartella") Fixture::Scrivi(c.Percorso(), byte);

  FrmMain& f = CaricaMain();
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  const ProvaMsgBox::Messaggio m = ProvaMsgBox::Mostrati().first();
  QVERIFY2(m.testo.contains(frase) && m.testo.contains(c.Percorso()), qPrintable(m.testo));
  QCOMPARE(m.titolo, QStringLiteral("Quirlo"));
  QCOMPARE(Caption(f, "lblRecord"), conteggio);
  QCOMPARE(ModoAggiunta, Falso);
  if (caso != "cartella") QCOMPARE(Fixture::Leggi(c.Percorso()), byte);
  if (caso == "danneggiato") QCOMPARE(Autore, QStringLiteral("Autore di prova"));
}

void TestFrmMain::cartellaNonScrivibile() {
  Fixture::Cartella c;
  const QString cartella = QFileInfo(c.Percorso()).path();
  QFile::setPermissions(cartella, QFile::ReadOwner | QFile::ExeOwner);
  {
    Fixture::PermessiDaUtente permessi;
    RICHIEDI_PERMESSI(permessi);
    FrmMain& f = CaricaMain();
    QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
    QCOMPARE(ProvaMsgBox::Mostrati().first().motivo,
             std::optional(ErroreArchivio::Causa::AccessoNegato));
    // The folder is named as the problem, not the file, which does not exist.
    const QString m = ProvaMsgBox::Mostrati().first().testo;
    QVERIFY2(m.contains(QStringLiteral("nella cartella non si possono creare file")) &&
                 m.contains(c.Percorso()),
             qPrintable(m));
    QCOMPARE(f.lblRecord->Caption(), QStringLiteral("Dizionario non leggibile"));
    QCOMPARE(FileLibero(), 1);
    // The window stays usable: a search cannot start, and says why.
    ProvaMsgBox::Mostrati().clear();
    QTest::mouseClick(f.cmdCerca, Qt::LeftButton);
    QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
    QVERIFY(Caricata<FrmMain>());
  }
  QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QVERIFY(!QFileInfo::exists(c.Percorso()));
}

void TestFrmMain::fileTroppoGrandeNonVieneScritto() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(32767 - 3));
  const QByteArray prima = c.Dizionario();
  FrmMain& f = CaricaMain();
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati().first().motivo,
           std::optional(ErroreArchivio::Causa::TroppiRecord));
  // Searching cannot start on a file that cannot be counted, and the window stays.
  ProvaMsgBox::Mostrati().clear();
  QTest::mouseClick(f.cmdCerca, Qt::LeftButton);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QVERIFY(Caricata<FrmMain>());
  QCOMPARE(FileLibero(), 1);
  QCOMPARE(c.Dizionario(), prima);
}

void TestFrmMain::azioneSuDizionarioNonLeggibile_data() {
  QTest::addColumn<QString>("caso");
  QTest::addColumn<QString>("pulsante");
  QTest::addColumn<ErroreArchivio::Causa>("motivo");
  for (const char* pulsante : {"cmdCerca", "cmdCercaAggiungi", "cmdAdd", "cmdExport"}) {
    QTest::addRow("%s, a file too large to count", pulsante)
        << "grande" << pulsante << ErroreArchivio::Causa::TroppiRecord;
    QTest::addRow("%s, a folder in the file's place", pulsante)
        << "cartella" << pulsante << ErroreArchivio::Causa::NonUnFile;
  }
}

void TestFrmMain::azioneSuDizionarioNonLeggibile() {
  QFETCH(QString, caso);
  QFETCH(QString, pulsante);
  QFETCH(ErroreArchivio::Causa, motivo);
  Fixture::Cartella c;
  if (caso == "grande")
    c.ScriviDizionario(Fixture::DizionarioNumerato(32767 - 3));
  else
    QVERIFY(QDir().mkdir(c.Percorso()));
  const QByteArray prima = c.Dizionario();
  FrmMain& f = CaricaMain();
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(Caption(f, "lblRecord"), QStringLiteral("Dizionario non leggibile"));
  QCOMPARE(Caption(f, "lblAutore"), QString());
  ProvaMsgBox::Mostrati().clear();
  // An editor that opens anyway is closed, so that the test cannot hang on it;
  // the timer dies with the test.
  bool editorAperto = false;
  QTimer guardia;
  guardia.setSingleShot(true);
  connect(&guardia, &QTimer::timeout, [&] {
    if (FrmModifica* e = Gui::Editor()) {
      editorAperto = true;
      Scarica(*e);
    }
  });
  guardia.start(200);
  QTest::mouseClick(f.findChild<QPushButton*>(pulsante), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!editorAperto);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati().first().motivo, std::optional(motivo));
  const QString m = ProvaMsgBox::Mostrati().first().testo;
  QVERIFY2(m.contains(c.Percorso()), qPrintable(m));
  QVERIFY(Caricata<FrmMain>());
  QCOMPARE(Caption(f, "lblRecord"), QStringLiteral("Dizionario non leggibile"));
  QCOMPARE(FileLibero(), 1);
  QCOMPARE(c.Dizionario(), prima);
  QVERIFY(!QFileInfo::exists(c.Percorso(QStringLiteral("Export.dat"))));
}

void TestFrmMain::dizionarioSolaLettura() {
  Fixture::Cartella c;
  // Shipped with one entry: two were added since, and they can be exported.
  c.ScriviDizionario(
      Fixture::Dizionario(Fixture::Numerate(1, 3), QStringLiteral("Autore di prova"), 1));
  const QByteArray prima = c.Dizionario();
  QFile::setPermissions(c.Percorso(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  Fixture::PermessiDaUtente permessi;
  RICHIEDI_PERMESSI(permessi);
  FrmMain& f = CaricaMain();
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  const QString m = ProvaMsgBox::Mostrati().first().testo;
  QVERIFY2(m.contains(QStringLiteral("sola lettura")) && m.contains(c.Percorso()), qPrintable(m));
  QCOMPARE(Caption(f, "lblRecord"), QStringLiteral(" 3 voci nel dizionario"));
  QCOMPARE(Caption(f, "lblAutore"),
           QStringLiteral("File del dizionario creato da Autore di prova"));
  QCOMPARE(FileLibero(), 1);
  // Said once a run: the main window loads again each time a search ends.
  Scarica(f);
  CaricaMain();
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  ProvaMsgBox::Mostrati().clear();
  QTest::mouseClick(Riferisci<FrmMain>().cmdExport, Qt::LeftButton);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati().first().testo,
           QStringLiteral("Esportazione di 2 termini completata"));
  QCOMPARE(Fixture::Leggi(c.Percorso(QStringLiteral("Export.dat"))),
           Fixture::File(Fixture::Numerate(2, 3)));
  QCOMPARE(c.Dizionario(), prima);
}

void TestFrmMain::vociVuoteAllAvvio_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("frasi");  // in the one message at start; none: no message
  const QByteArray spedito = Fixture::File(Fixture::DizionarioNumerato(3));  // 6 records
  const QByteArray zeri(kDimensioneSlot, '\0');
  QTest::newRow("slot of zeros at the end")
      << spedito + zeri
      << QStringList{"una voce aggiunta vuota, senza nessun testo, al record 7",
                     "salvataggio interrotto", "quirlo-tool repair"};
  QByteArray rotto = spedito + zeri;
  rotto[4 * kDimensioneSlot] = '\x7f';  // record 5 runs past its slot
  QTest::newRow("and a damaged record: one repair command")
      << rotto << QStringList{"Il record 5 del file", "al record 7", "La copia riparata qui sopra"};
  QTest::newRow("empty shipped entry")
      << Fixture::File(Fixture::Dizionario({{"a", "b", {}}, {}}, QStringLiteral("A"), 2))
      << QStringList{};
}

void TestFrmMain::vociVuoteAllAvvio() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, frasi);
  Fixture::Cartella c;
  Fixture::Scrivi(c.Percorso(), file);
  FrmMain& f = CaricaMain();
  QCOMPARE(ProvaMsgBox::Mostrati().size(), frasi.isEmpty() ? 0 : 1);
  if (!frasi.isEmpty()) {
    const QString m = ProvaMsgBox::Mostrati().first().testo;
    for (const QString& frase : frasi) QVERIFY2(m.contains(frase), qPrintable(m));
    QCOMPARE(m.count(QStringLiteral("quirlo-tool repair")), 1);
    QVERIFY2(m.contains(c.Percorso()), qPrintable(m));
  }
  // Every empty entry is counted and stays; said once a run.
  QCOMPARE(static_cast<int>(NumRecord), file.size() / kDimensioneSlot);
  Scarica(f);
  ProvaMsgBox::Mostrati().clear();
  CaricaMain();
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 0);
  QCOMPARE(c.Dizionario(), file);
}

void TestFrmMain::comandoDiRiparazione_data() {
  QTest::addColumn<QString>("nome");  // the program folder's name
  QTest::newRow("plain") << QStringLiteral("quirlo");
  QTest::newRow("a space and a quote") << QStringLiteral("cartella d'Anna");
  QTest::newRow("what a shell would expand") << QStringLiteral("$HOME `ls` \\ \"*\" '' ;x");
}

// The repair command in the damage message works pasted into a shell as it
// stands: it repairs the dictionary into a file beside it.
void TestFrmMain::comandoDiRiparazione() {
  QFETCH(QString, nome);
  Fixture::Cartella c;
  const QString cartella = QFileInfo(c.Percorso()).path() + QLatin1Char('/') + nome;
  QVERIFY(QDir().mkpath(cartella));
  ImpostaPercorsoApplicazione(cartella);
  const QString percorso = cartella + QStringLiteral("/quirlo.dat");
  QByteArray dizionario = Fixture::File(Fixture::DizionarioNumerato(5));
  dizionario[5 * kDimensioneSlot] = '\x7f';  // record 6 runs past its slot
  Fixture::Scrivi(percorso, dizionario);

  CaricaMain();
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  const QString testo = ProvaMsgBox::Mostrati().first().testo;
  QString comando;
  for (const QString& riga : testo.split(QLatin1Char('\n')))
    if (riga.startsWith(QStringLiteral("quirlo-tool "))) comando = riga;
  QVERIFY2(!comando.isEmpty(), qPrintable(testo));

  // Run from another folder, with the tool found where the user's shell finds it.
  QProcess shell;
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(QUIRLO_TOOL)).path() +
                                              QLatin1Char(':') + ambiente.value("PATH"));
  shell.setProcessEnvironment(ambiente);
  shell.setProcessChannelMode(QProcess::MergedChannels);
  shell.setWorkingDirectory(QFileInfo(c.Percorso()).path());
  shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), comando});
  QVERIFY(shell.waitForFinished(20000));
  QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0,
           qPrintable(comando + QStringLiteral("\n") + QString::fromLocal8Bit(shell.readAll())));
  const QByteArray riparato = Fixture::Leggi(cartella + QStringLiteral("/quirlo-riparato.dat"));
  // Every entry keeps its number; the damaged one is an empty record.
  QCOMPARE(riparato.size(), dizionario.size());
  QCOMPARE(riparato.left(5 * kDimensioneSlot), dizionario.left(5 * kDimensioneSlot));
  QCOMPARE(riparato.mid(6 * kDimensioneSlot), dizionario.mid(6 * kDimensioneSlot));
  QCOMPARE(Fixture::Leggi(percorso), dizionario);
  QCOMPARE(Fixture::Contenuto(cartella),
           QStringList({QStringLiteral("quirlo-riparato.dat"), QStringLiteral("quirlo.dat")}));
}

void TestFrmMain::avvioUnico_data() {
  QTest::addColumn<QString>("secondo");  // how the second program folder reaches a dictionary
  QTest::addColumn<bool>("stesso");      // whether it is the first one's
  QTest::newRow("the same folder") << "stessa" << true;
  QTest::newRow("another folder whose file links to the same dictionary") << "collegamento" << true;
  QTest::newRow("the same folder reached through a linked folder") << "cartellaCollegata" << true;
  QTest::newRow("another folder whose file is a hard link to the same dictionary")
      << "collegamentoFisico" << true;
  QTest::newRow("another folder with its own dictionary") << "propria" << false;
  QTest::newRow("another folder with no dictionary yet") << "vuota" << false;
}

void TestFrmMain::avvioUnico() {
  QFETCH(QString, secondo);
  QFETCH(bool, stesso);
  QTemporaryDir base;
  const QDir d(base.path());
  QVERIFY(d.mkdir("uno") && d.mkdir("due"));
  Fixture::Scrivi(d.filePath("uno/quirlo.dat"), Fixture::File(Fixture::DizionarioNumerato(1)));
  QString cartella2 = d.filePath("due");
  if (secondo == "stessa") cartella2 = d.filePath("uno");
  if (secondo == "collegamento")
    QVERIFY(QFile::link(d.filePath("uno/quirlo.dat"), d.filePath("due/quirlo.dat")));
  if (secondo == "collegamentoFisico")
    QCOMPARE(::link(QFile::encodeName(d.filePath("uno/quirlo.dat")).constData(),
                    QFile::encodeName(d.filePath("due/quirlo.dat")).constData()),
             0);
  if (secondo == "cartellaCollegata") {
    QVERIFY(QFile::link(d.filePath("uno"), d.filePath("tre")));
    cartella2 = d.filePath("tre");
  }
  if (secondo == "propria")
    Fixture::Scrivi(d.filePath("due/quirlo.dat"), Fixture::File(Fixture::DizionarioNumerato(1)));
  {
    AvvioUnico primo(d.filePath("uno"));
    QVERIFY2(primo.Acquisito(), qPrintable(primo.Messaggio()));
    AvvioUnico altro(cartella2);
    QCOMPARE(altro.Acquisito(), !stesso);
    if (stesso)
      QCOMPARE(altro.Messaggio(),
               QStringLiteral("Quirlo è già in esecuzione: usate la finestra già aperta."));
    // The lock is the dictionary's own: no lock file beside it.
    QCOMPARE(Fixture::Contenuto(d.filePath("uno")), QStringList{"quirlo.dat"});
  }
  AvvioUnico dopo(cartella2);
  QVERIFY(dopo.Acquisito());
}

// The start creates a missing dictionary, and flushes its folder so that the
// new file outlasts a power cut; a flush that fails does not stop the start,
// since the first save flushes the folder again and reports it.
void TestFrmMain::avvioCreaDizionarioDurevole() {
  QTemporaryDir cartella;
  Guasti::Programma(Guasti::Chiamata::SincronizzazioneCartella, EIO);
  {
    AvvioUnico avvio(cartella.path());
    QCOMPARE(Guasti::Pendenti(), 0);
    QVERIFY2(avvio.Acquisito(), qPrintable(avvio.Messaggio()));
    QVERIFY(QFileInfo(cartella.filePath("quirlo.dat")).isFile());
  }
  // A dictionary that is there is no creation.
  Guasti::Programma(Guasti::Chiamata::SincronizzazioneCartella, EIO);
  {
    AvvioUnico avvio(cartella.path());
    QCOMPARE(Guasti::Pendenti(), 1);
  }
  Guasti::Azzera();
}

void TestFrmMain::avvioConCartellaNonScrivibile() {
  // One copy started by a user who cannot write the program folder, the other
  // by one who can (root): both must meet at the same lock.
  QTemporaryDir cartella;
  QFile::setPermissions(cartella.path(), QFile::ReadOwner | QFile::ExeOwner);
  std::optional<AvvioUnico> primo;
  {
    Fixture::PermessiDaUtente permessi;
    RICHIEDI_PERMESSI(permessi);
    primo.emplace(cartella.path());
  }
  QVERIFY2(primo->Acquisito(), qPrintable(primo->Messaggio()));
  AvvioUnico secondo(cartella.path());
  QFile::setPermissions(cartella.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QVERIFY(!secondo.Acquisito());
  QVERIFY2(secondo.Messaggio().contains(QStringLiteral("già in esecuzione")),
           qPrintable(secondo.Messaggio()));
}

// The program's own start, as main runs it, while another copy holds the lock:
// the user is told, and no window loads.
void TestFrmMain::avvioDiUnaSecondaCopia() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(1));
  const QByteArray prima = c.Dizionario();
  AvvioUnico primo(QFileInfo(c.Percorso()).path());
  QVERIFY(primo.Acquisito());
  QVERIFY(!AvviaProgramma());
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati().first().testo,
           QStringLiteral("Quirlo è già in esecuzione: usate la finestra già aperta."));
  QCOMPARE(FinestreCaricate(), 0);
  QCOMPARE(c.Dizionario(), prima);
}

void TestFrmMain::bloccoDiUnaCopiaUccisa_data() {
  QTest::addColumn<bool>("primoAltro");    // the copy that is killed runs as the other user
  QTest::addColumn<bool>("secondoAltro");  // and so does the copy started after it
  QTest::newRow("root, then root") << false << false;
  QTest::newRow("another user, then root") << true << false;
  QTest::newRow("root, then another user") << false << true;
}

void TestFrmMain::bloccoDiUnaCopiaUccisa() {
  QFETCH(bool, primoAltro);
  QFETCH(bool, secondoAltro);
  if ((primoAltro || secondoAltro) && !Fixture::Root())
    QSKIP("only root can run a copy as another user");
  QTemporaryDir cartella;
  QFile::setPermissions(cartella.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::ExeOther);
  Fixture::Scrivi(cartella.filePath("quirlo.dat"), Fixture::File(Fixture::DizionarioNumerato(1)));
  QProcess primo;
  AvviaCopia(primo, cartella.path(), primoAltro, true);
  QVERIFY(primo.waitForReadyRead(10000));
  QCOMPARE(primo.readLine().trimmed(), QByteArray("preso"));
  // While it runs, the other user's copy meets its lock.
  QCOMPARE(ProvaCopia(cartella.path(), secondoAltro),
           QStringLiteral("rifiutato Quirlo è già in esecuzione: usate la finestra già aperta."));
  primo.kill();
  QVERIFY(primo.waitForFinished(10000));
  QCOMPARE(primo.exitStatus(), QProcess::CrashExit);
  QCOMPARE(ProvaCopia(cartella.path(), secondoAltro), QStringLiteral("preso"));
  QCOMPARE(Fixture::Contenuto(cartella.path()), QStringList{"quirlo.dat"});
}

// The real program, started as a user starts it: while it runs, its
// dictionary is locked, and a second copy on the same folder is refused.
void TestFrmMain::programmaVeroTieneIlBlocco() {
  QTemporaryDir cartella;
  const QString programma = cartella.filePath(QStringLiteral("quirlo"));
  // A copy, not a link: the program finds its folder from its own file.
  QVERIFY(QFile::copy(QStringLiteral(QUIRLO_PROGRAMMA), programma));
  const QString dizionario = cartella.filePath(QStringLiteral("quirlo.dat"));
  Fixture::Scrivi(dizionario, Fixture::File(Fixture::DizionarioNumerato(3)));
  const QByteArray prima = Fixture::Leggi(dizionario);
  QVERIFY(!Bloccato(dizionario));

  QProcess primo;
  QProcess secondo;
  // Whatever fails, no copy outlives the test.
  const auto fine = qScopeGuard([&] {
    for (QProcess* p : {&primo, &secondo}) {
      p->kill();
      p->waitForFinished(10000);
    }
  });
  AvviaProgrammaVero(primo, cartella.path());
  QVERIFY2(primo.waitForStarted(10000), qPrintable(primo.errorString()));
  // Started once it holds the lock; it is given a long time, and checked often.
  QDeadlineTimer limite(20000);
  while (!Bloccato(dizionario) && primo.state() == QProcess::Running && !limite.hasExpired())
    QTest::qWait(20);
  QVERIFY2(primo.state() == QProcess::Running,
           qPrintable(QStringLiteral("quirlo ended at start: ") +
                      QString::fromLocal8Bit(primo.readAllStandardError())));
  QVERIFY2(Bloccato(dizionario), "quirlo runs, but its dictionary is not locked");
  // Still locked a while later: the lock is held, not only taken at start.
  QTest::qWait(300);
  QVERIFY2(Bloccato(dizionario), "quirlo runs, but it no longer locks its dictionary");

  // The second copy is refused: it says so (in its message box, and on its
  // error output for whoever started it from a terminal) and waits there for
  // the user's OK, which no one here can press; it opens no window of its own.
  AvviaProgrammaVero(secondo, cartella.path());
  secondo.setReadChannel(QProcess::StandardError);
  const QString rifiuto =
      QStringLiteral("Quirlo è già in esecuzione: usate la finestra già aperta.");
  QString detto;
  limite.setRemainingTime(20000);
  while (!detto.contains(rifiuto) && secondo.state() != QProcess::NotRunning &&
         !limite.hasExpired())
    if (secondo.waitForReadyRead(100))
      detto += QString::fromLocal8Bit(secondo.readAllStandardError());
  detto += QString::fromLocal8Bit(secondo.readAllStandardError());
  QVERIFY2(detto.contains(rifiuto), qPrintable(QStringLiteral("the second copy said: ") + detto));
  QCOMPARE(secondo.state(), QProcess::Running);  // waiting for the OK
  secondo.kill();
  QVERIFY(secondo.waitForFinished(10000));
  QVERIFY2(Bloccato(dizionario), "the refused copy took the first one's lock away");
  QCOMPARE(primo.state(), QProcess::Running);

  primo.kill();
  QVERIFY(primo.waitForFinished(10000));
  QVERIFY(!Bloccato(dizionario));
  QCOMPARE(Fixture::Leggi(dizionario), prima);
}

// The whole program, with its real rules: "Aggiungi" shows the editor modal,
// so the main window takes no click meanwhile; closing the main window, the
// last one, ends the program.
void TestFrmMain::programmaConAggiunta() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(5));  // 8 records
  FrmMain* main = nullptr;
  bool modaleVisto = false;
  const QList<std::function<void()>> tappe{
      [&] {
        main = &CaricaMain();
        Mostra(*main);
        QCOMPARE(Caption(*main, "lblRecord"), QStringLiteral(" 5 voci nel dizionario"));
        // Answered while the modal editor waits, from inside its own loop.
        QTimer::singleShot(100, main, [&] {
          auto* editor = qobject_cast<FrmModifica*>(QApplication::activeModalWidget());
          QVERIFY(editor);
          modaleVisto = true;
          // A click as the window system delivers it, which modality filters.
          QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {},
                            main->cmdCerca->mapTo(main, main->cmdCerca->rect().center()));
          QVERIFY(!Caricata<FrmCerca>());
          QTest::keyClicks(editor->txtIta, QStringLiteral("mela"));
          QTest::keyClicks(editor->txtIng, QStringLiteral("apple"));
          QTest::keyClick(editor->txtIng, Qt::Key_Return);
        });
        QTest::mouseClick(main->cmdAdd, Qt::LeftButton);  // returns once the editor has closed
        QVERIFY(modaleVisto);
        QVERIFY(!Caricata<FrmModifica>());
        QVERIFY(ProvaMsgBox::Mostrati().isEmpty());
        QCOMPARE(Caption(*main, "lblRecord"), QStringLiteral(" 6 voci nel dizionario"));
        QCOMPARE(c.Dizionario().mid(8 * kDimensioneSlot),
                 Fixture::Slot({QStringLiteral("mela"), QStringLiteral("apple"), {}}));
      },
      [&] { main->close(); },
      [] { QFAIL("the program should have ended with its last window"); },
  };
  const Gui::EsitoProgramma esito = Gui::EseguiComeProgramma(tappe);
  QCOMPARE(esito.tappe, 2);
  QVERIFY(esito.terminato);
  QCOMPARE(FinestreCaricate(), 0);
  QCOMPARE(FileLibero(), 1);
}

void TestFrmMain::aggiuntaDopoUnAltroProgramma_data() {
  QTest::addColumn<int>("voci");       // entries in the file when "Aggiungi" is pressed
  // Why the first save is refused; empty: it is not.
  QTest::addColumn<std::optional<ErroreArchivio::Causa>>("motivo");
  QTest::newRow("file grew") << 7 << std::optional<ErroreArchivio::Causa>();
  QTest::newRow("file shrank") << 3 << std::optional(ErroreArchivio::Causa::Accorciato);
}

// Counted at 5 entries; another program changes the file before "Aggiungi".
// The entry goes after the true last record (after a second save when the
// file shrank, as the message asks) and the count shown is the file's.
void TestFrmMain::aggiuntaDopoUnAltroProgramma() {
  QFETCH(int, voci);
  QFETCH(std::optional<ErroreArchivio::Causa>, motivo);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(5));
  FrmMain& f = CaricaMain();
  QCOMPARE(Caption(f, "lblRecord"), QStringLiteral(" 5 voci nel dizionario"));
  c.ScriviDizionario(Fixture::DizionarioNumerato(voci));
  const QByteArray prima = c.Dizionario();
  int salvataggi = 0;
  QTimer::singleShot(100, &f, [&] {
    FrmModifica* editor = Gui::Editor();
    QVERIFY(editor);
    QTest::keyClicks(editor->txtIta, QStringLiteral("mela"));
    for (; Gui::Editor() && salvataggi < 2; ++salvataggi)
      QTest::keyClick(editor->txtIta, Qt::Key_Return);
    if (Gui::Editor()) QTest::mouseClick(editor->cmdAnnulla, Qt::LeftButton);
  });
  QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
  QCOMPARE(salvataggi, motivo ? 2 : 1);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), motivo ? 1 : 0);
  if (motivo) QCOMPARE(ProvaMsgBox::Mostrati().first().motivo, motivo);
  QCOMPARE(c.Dizionario(), prima + Fixture::Slot({QStringLiteral("mela"), {}, {}}));
  QCOMPARE(Caption(f, "lblRecord"), FormaVisualizzata(voci + 1) + " voci nel dizionario");
}

void TestFrmMain::tastiera_data() {
  QTest::addColumn<int>("tab");  // Tab presses from cmdCerca
  QTest::addColumn<int>("tasto");
  QTest::addColumn<QString>("effetto");
  QTest::newRow("Space on Cerca") << 0 << int(Qt::Key_Space) << "search";
  QTest::newRow("Enter on Cerca e Aggiungi") << 1 << int(Qt::Key_Return) << "search and add";
  QTest::newRow("Space on Informazioni") << 2 << int(Qt::Key_Space) << "about";
  QTest::newRow("Enter on Esporta") << 3 << int(Qt::Key_Return) << "export";
  QTest::newRow("keypad Enter on Aggiungi") << 4 << int(Qt::Key_Enter) << "add";
  QTest::newRow("Space on Aggiungi") << 4 << int(Qt::Key_Space) << "add";
  QTest::newRow("a letter on Cerca does nothing") << 0 << int(Qt::Key_C) << "nothing";
}

// Every button by keys alone, reached by Tab from where the focus starts; the
// focus is drawn on each control it reaches.
void TestFrmMain::tastiera() {
  QFETCH(int, tab);
  QFETCH(int, tasto);
  QFETCH(QString, effetto);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(2));
  FrmMain& f = CaricaMain();
  Mostra(f);
  QVERIFY(QTest::qWaitForWindowActive(&f));
  const Gui::GiroTab giro = Gui::Tab(tab);
  QCOMPARE(giro.ordine,
           (QStringList{"cmdCerca", "cmdCercaAggiungi", "cmdInfo", "cmdExport", "cmdAdd"}.mid(
               0, tab + 1)));
  QCOMPARE(giro.senzaSegno.join(QStringLiteral(", ")), QString());

  bool editorVisto = false;
  bool fuocoNellEditor = false;
  if (effetto == QStringLiteral("add")) {
    // The modal editor, left by Escape as a keyboard user does.
    QTimer::singleShot(0, &f, [&] {
      auto* editor = qobject_cast<FrmModifica*>(QApplication::activeModalWidget());
      if (!editor) return;
      editorVisto = true;
      fuocoNellEditor =
          QTest::qWaitForWindowActive(editor) && QApplication::focusWidget() == editor->txtIta;
      QTest::keyClick(editor->txtIta, Qt::Key_Escape);
      if (Caricata<FrmModifica>()) Scarica(*editor);  // the test goes on either way
    });
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key(tasto));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  const bool ricerca = effetto.startsWith(QStringLiteral("search"));
  QCOMPARE(Caricata<FrmCerca>(), ricerca);
  QCOMPARE(Caricata<FrmMain>(), !ricerca);
  if (ricerca) {
    QCOMPARE(Riferisci<FrmCerca>().windowTitle(), effetto == QStringLiteral("search")
                                                      ? QStringLiteral("Cerca")
                                                      : QStringLiteral("Cerca e aggiungi"));
    Scarica(Riferisci<FrmCerca>());
  }
  QCOMPARE(Caricata<FrmAbout>(), effetto == QStringLiteral("about"));
  if (Caricata<FrmAbout>()) Scarica(Riferisci<FrmAbout>());
  QCOMPARE(editorVisto, effetto == QStringLiteral("add"));
  QCOMPARE(fuocoNellEditor, editorVisto);
  QVERIFY(!Caricata<FrmModifica>());
  QCOMPARE(ProvaMsgBox::Mostrati().size(), effetto == QStringLiteral("export") ? 1 : 0);
  if (effetto == QStringLiteral("export"))
    QCOMPARE(ProvaMsgBox::Mostrati()[0].testo, QStringLiteral("Nessuna voce da esportare"));
}

// What a screen reader hears of each control.
void TestFrmMain::accessibilita() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(2));
  FrmMain& f = CaricaMain();
  Mostra(f);
  const QList<Gui::AccessibileAtteso> attesi{
      {"frmMain", QAccessible::Window, f.windowTitle()},
      {"cmdCerca", QAccessible::Button, "Cerca"},
      {"cmdCercaAggiungi", QAccessible::Button, "Cerca e Aggiungi"},
      {"lblRecord", QAccessible::StaticText, " 2 voci nel dizionario"},
      {"cmdInfo", QAccessible::Button, "Informazioni"},
      {"lblAutore", QAccessible::StaticText, "File del dizionario creato da Autore di prova"},
      {"cmdExport", QAccessible::Button, "Esporta"},
      {"cmdAdd", QAccessible::Button, "Aggiungi"}};
  QCOMPARE(Gui::DifferenzeAccessibili(Gui::AlberoAccessibile(f), attesi), QStringList());
}

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsSet(kCartellaBlocco))
    return ProvaBlocco(qEnvironmentVariable(kCartellaBlocco), qEnvironmentVariableIsSet(kTieni));
  QApplication app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  TestFrmMain prova;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&prova, argc, argv);
}
#include "tst_frmmain.moc"
