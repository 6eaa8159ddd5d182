#include <QMessageBox>
#include <QtTest>

#include "windows/frmMain.h"
#include "dictionary/FileArchivio.h"
#include "windows/Modulo1.h"
#include "supporto/Fixture.h"
#include "ui/Controlli.h"
#include "ui/Finestre.h"
#include "ui/MessaggiBox.h"

using namespace Modulo1;

namespace {

const QString kExport = QStringLiteral("Export.dat");

// The main window as the program starts it; its Load counts the dictionary.
FrmMain& FinestraPrincipale() {
  FrmMain& principale = Riferisci<FrmMain>();
  Mostra(principale);
  ProvaMsgBox::Mostrati().clear();
  return principale;
}

}  // namespace

class TestCmdExport : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void messaggi_data();
  void messaggi();
  void voceAggiuntaEsportataSenzaRiconteggio();
  void esportaDopoUnConteggioFallito();
  void fallimentoMostrato_data();
  void fallimentoMostrato();
  void discoPienoMostrato();
  void handleChiusiAllaChiusuraDelMessaggio_data();
  void handleChiusiAllaChiusuraDelMessaggio();
};

void TestCmdExport::initTestCase() {
  // A locale that groups thousands: the count must still be plain digits.
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

void TestCmdExport::init() { Fixture::InizioProva(); }

void TestCmdExport::cleanup() { Fixture::FineProva(); }

void TestCmdExport::messaggi_data() {
  QTest::addColumn<QList<Voce>>("dizionario");
  QTest::addColumn<int>("esportate");
  QTest::addColumn<QString>("testo");
  QTest::newRow("no entry added") << Fixture::ConRecord2(Fixture::Numerate(1, 4, false), "4") << 0
                                  << QStringLiteral("Nessuna voce da esportare");
  QTest::newRow("one entry: the same wording")
      << Fixture::ConRecord2(Fixture::Numerate(1, 4, false), "3") << 1
      << QStringLiteral("Esportazione di 1 termini completata");
  QTest::newRow("twelve entries") << Fixture::ConRecord2(Fixture::Numerate(1, 20, false), "8") << 12
                                  << QStringLiteral("Esportazione di 12 termini completata");
  QTest::newRow("thousands without grouping")
      << Fixture::ConRecord2(Fixture::Numerate(1, 1300, false), "66") << 1234
      << QStringLiteral("Esportazione di 1234 termini completata");
  QTest::newRow("record 2 not a number")
      << Fixture::ConRecord2(Fixture::Numerate(1, 3, false), "tre") << 3
      << QStringLiteral("Esportazione di 3 termini completata");
  QTest::newRow("fewer than 4 records")
      << Fixture::ConRecord2({}, "").mid(0, 3) << 0 << QStringLiteral("Nessuna voce da esportare");
}

void TestCmdExport::messaggi() {
  QFETCH(QList<Voce>, dizionario);
  QFETCH(int, esportate);
  QFETCH(QString, testo);
  Fixture::Cartella c;
  c.ScriviDizionario(dizionario);
  FrmMain& principale = FinestraPrincipale();
  QTest::mouseClick(principale.cmdExport, Qt::LeftButton);

  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati()[0].testo, testo);
  QCOMPARE(ProvaMsgBox::Mostrati()[0].titolo, QStringLiteral("Quirlo"));
  QCOMPARE(ProvaMsgBox::Mostrati()[0].pulsanti, vbOKOnly);
  QCOMPARE(QFileInfo(c.Percorso(kExport)).size(), esportate * kDimensioneSlot);
  QCOMPARE(QFileInfo::exists(c.Percorso(kExport)), esportate > 0);
  QCOMPARE(FileLibero(), 1);
}

void TestCmdExport::voceAggiuntaEsportataSenzaRiconteggio() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::Dizionario(Fixture::Numerate(1, 5, false)));
  FrmMain& principale = FinestraPrincipale();
  const QString conteggioMostrato = principale.lblRecord->Caption();
  // What "Aggiungi" and its editor do: the dictionary open on handle 1, one append, closed.
  const Voce nuova{QStringLiteral("aggiunta"), QStringLiteral("added"),
                   QStringLiteral("nota\r\nsu due righe")};
  ApriFile(1, PercorsoArchivio);
  AccodaRecord(1, nuova);
  ChiudiFile(1);
  const Voce segnale{QStringLiteral("buffer"), QStringLiteral("untouched"), QString()};
  VoceCorrente = segnale;

  QTest::mouseClick(principale.cmdExport, Qt::LeftButton);

  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati()[0].testo,
           QStringLiteral("Esportazione di 1 termini completata"));
  QCOMPARE(Fixture::Leggi(c.Percorso(kExport)), Fixture::Slot(nuova));
  QCOMPARE(VoceCorrente, segnale);  // no recount went through the shared buffer
  QCOMPARE(NumRecord, 9);
  QCOMPARE(principale.lblRecord->Caption(), conteggioMostrato);  // the labels are not refreshed
}

void TestCmdExport::esportaDopoUnConteggioFallito() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(32767 - 3));
  FrmMain& principale = FinestraPrincipale();
  QCOMPARE(principale.lblRecord->Caption(), QStringLiteral("Dizionario non leggibile"));
  // Put right while the program runs: the export counts the file again.
  c.ScriviDizionario(Fixture::ConRecord2(Fixture::Numerate(1, 5, false), "3"));
  QTest::mouseClick(principale.cmdExport, Qt::LeftButton);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati()[0].testo,
           QStringLiteral("Esportazione di 2 termini completata"));
  QCOMPARE(Fixture::Leggi(c.Percorso(kExport)), Fixture::File(Fixture::Numerate(4, 5, false)));
  QCOMPARE(NumRecord, 8);
  QCOMPARE(principale.lblRecord->Caption(), QStringLiteral(" 5 voci nel dizionario"));
  QCOMPARE(principale.lblAutore->Caption(),
           QStringLiteral("File del dizionario creato da Autore di prova"));
}

void TestCmdExport::fallimentoMostrato_data() {
  QTest::addColumn<QString>("caso");
  QTest::addColumn<ErroreArchivio::Causa>("motivo");
  QTest::addColumn<QString>("frase");
  QTest::newRow("record 2 negative")
      << QStringLiteral("negativo") << ErroreArchivio::Causa::Danneggiato
      << QStringLiteral("record 2");
  QTest::newRow("an added record damaged")
      << QStringLiteral("danneggiato") << ErroreArchivio::Causa::Danneggiato
      << QStringLiteral("Esportazione non riuscita");
  QTest::newRow("a folder in the export's place")
      << QStringLiteral("cartella") << ErroreArchivio::Causa::NonUnFile
      << QStringLiteral("Esportazione non riuscita");
}

void TestCmdExport::fallimentoMostrato() {
  QFETCH(QString, caso);
  QFETCH(ErroreArchivio::Causa, motivo);
  QFETCH(QString, frase);
  Fixture::Cartella c;
  QByteArray dizionario = Fixture::File(
      Fixture::ConRecord2(Fixture::Numerate(1, 6, false), caso == "negativo" ? "-2" : "2"));
  if (caso == "danneggiato")
    dizionario[7 * kDimensioneSlot + 1] = '\x7F';  // record 8's Ita too long
  Fixture::Scrivi(c.Percorso(), dizionario);
  const QByteArray vecchio = Fixture::File(Fixture::Numerate(50, 60, false));
  if (caso == "cartella")
    QVERIFY(QDir(QFileInfo(c.Percorso()).path()).mkdir(kExport));
  else
    Fixture::Scrivi(c.Percorso(kExport), vecchio);
  FrmMain& principale = FinestraPrincipale();

  QTest::mouseClick(principale.cmdExport, Qt::LeftButton);

  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  const ProvaMsgBox::Messaggio m = ProvaMsgBox::Mostrati()[0];
  QVERIFY(m.motivo);
  QCOMPARE(*m.motivo, motivo);
  QVERIFY2(m.testo.contains(frase) && !m.testo.contains(QStringLiteral("completata")),
           qPrintable(m.testo));
  QCOMPARE(m.titolo, QStringLiteral("Quirlo"));
  QCOMPARE(m.pulsanti & 0x0F, vbOKOnly);
  if (caso != "cartella") QCOMPARE(Fixture::Leggi(c.Percorso(kExport)), vecchio);
  QCOMPARE(Fixture::Leggi(c.Percorso()), dizionario);
  QCOMPARE(FileLibero(), 1);
  QVERIFY(Caricata<FrmMain>());  // the program goes on
}

void TestCmdExport::discoPienoMostrato() {
  Fixture::DiscoPiccolo disco(64 * 1024);
  if (!disco.Montato()) QSKIP("cannot mount a small filesystem here (needs root)");
  Fixture::Cartella c;
  const QString dizionario = disco.Percorso(QStringLiteral("quirlo.dat"));
  ImpostaPercorsoApplicazione(QFileInfo(dizionario).path());
  // 200 added entries: 25600 bytes to export where 8192 are free.
  const QByteArray byte = Fixture::File(Fixture::ConRecord2(Fixture::Numerate(1, 202), "2"));
  Fixture::Scrivi(dizionario, byte);
  const QByteArray vecchio = Fixture::File(Fixture::Numerate(50, 60, false));
  Fixture::Scrivi(disco.Percorso(kExport), vecchio);
  disco.Riempi(8192);
  FrmMain& principale = FinestraPrincipale();

  QTest::mouseClick(principale.cmdExport, Qt::LeftButton);

  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  const std::optional<ErroreArchivio::Causa> motivo = ProvaMsgBox::Mostrati()[0].motivo;
  QVERIFY(motivo);
  QCOMPARE(*motivo, ErroreArchivio::Causa::DiscoPieno);
  const QString m = ProvaMsgBox::Mostrati()[0].testo;
  QVERIFY2(m.contains(QStringLiteral("Esportazione non riuscita")) &&
               !m.contains(QStringLiteral("completata")),
           qPrintable(m));
  QCOMPARE(Fixture::Leggi(disco.Percorso(kExport)), vecchio);
  QCOMPARE(Fixture::Contenuto(QFileInfo(dizionario).path()),
           QStringList({kExport, QStringLiteral("quirlo.dat"), QStringLiteral("riempitivo")}));
  QCOMPARE(Fixture::Leggi(dizionario), byte);
  QCOMPARE(NumRecord, 205);
  QCOMPARE(FileLibero(), 1);
}

void TestCmdExport::handleChiusiAllaChiusuraDelMessaggio_data() {
  QTest::addColumn<QString>("record2");
  QTest::addColumn<QString>("testo");
  QTest::newRow("export made") << QStringLiteral("1")
                               << QStringLiteral("Esportazione di 2 termini completata");
  QTest::newRow("nothing to export")
      << QStringLiteral("3") << QStringLiteral("Nessuna voce da esportare");
}

void TestCmdExport::handleChiusiAllaChiusuraDelMessaggio() {
  QFETCH(QString, record2);
  QFETCH(QString, testo);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::ConRecord2(Fixture::Numerate(1, 3, false), record2));
  FrmMain& principale = FinestraPrincipale();
  ProvaMsgBox::Attiva(false);  // a real message box this time

  QString mostrato;
  QString titolo;
  int pulsanti = 0;
  int liberoDurante = 0;
  QTimer attesa;
  QObject::connect(&attesa, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    attesa.stop();
    mostrato = box->text();
    titolo = box->windowTitle();
    pulsanti = static_cast<int>(box->buttons().size());
    liberoDurante = FileLibero();
    box->button(QMessageBox::Ok)->click();
  });
  attesa.start(10);
  QTest::mouseClick(principale.cmdExport, Qt::LeftButton);
  attesa.stop();

  QCOMPARE(mostrato, testo);
  QCOMPARE(titolo, QStringLiteral("Quirlo"));
  QCOMPARE(pulsanti, 1);
  QCOMPARE(liberoDurante, 2);  // the dictionary is still open while the box shows
  QCOMPARE(FileLibero(), 1);
}

QTEST_MAIN(TestCmdExport)
#include "tst_cmdexport.moc"
