/*
 * Tests the about window by opening it as a user would, with a click on cmdInfo in the main
 * window, and then checking its texts, geometry, drawn pixels, keys, focus and accessible tree.
 * ApriDaInformazioni is the common way in. Fresh state comes from init and cleanup, which Qt Test
 * runs around each test function and each of its data rows, so a test may leave the window open.
 * Expected texts combine literals with the values of ImpostazioniBuild, and positions are in
 * twips, turned into pixels by Px.
 */
#include <QtTest>

#include "ImpostazioniBuild.h"
#include "windows/frmAbout.h"
#include "windows/frmMain.h"
#include "dictionary/FileArchivio.h"
#include "supporto/Finestre.h"
#include "supporto/Fixture.h"
#include "ui/Controlli.h"
#include "ui/MessaggiBox.h"

using Gui::Caption;

namespace {

// The part of the description that stands before the text added on loading. Counting how often it
// occurs shows whether that text was added once or piled up.
const QString kDesign = QStringLiteral("Programma per la gestione di un dizionario");

// The about window opened as the user opens it, from "Informazioni".
FrmAbout& ApriDaInformazioni() {
  // Also works when the about window is already open: riaperturaSenzaDoppioni calls it twice in a
  // row and expects the same window back.
  FrmMain& principale = Riferisci<FrmMain>();
  Mostra(principale);
  QTest::mouseClick(principale.cmdInfo, Qt::LeftButton);
  // The click is delivered before mouseClick returns, so its handler has already run here. The
  // reference is good only while the window lives; a test that closes the window must not use it
  // after the deletion.
  return Riferisci<FrmAbout>();
}

}  // namespace

class TestFrmAbout : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  // Qt Test pairs a function with its rows by the _data suffix, so the two names must change
  // together.
  void testi_data();
  void testi();
  void righeMostrate_data();
  void righeMostrate();
  void riaperturaSenzaDoppioni();
  void tastiEPulsante_data();
  void tastiEPulsante();
  void finestra();
  void controlli_data();
  void controlli();
  void iconaESeparatore();
  void indipendenteDallaPrincipale();
  void fuocoVisibile();
  void accessibilita();

 private:
  // Held by pointer so that the folder lives for one test run only: init makes it and cleanup
  // drops it last, after the windows are gone.
  std::unique_ptr<Fixture::Cartella> cartella_;
};

void TestFrmAbout::init() {
  Fixture::InizioProva();
  cartella_ = std::make_unique<Fixture::Cartella>();
  cartella_->ScriviDizionario(Fixture::DizionarioNumerato(2));
}

// Some tests have already closed the window, hence the question before unloading it. A failed
// QVERIFY returns at once, and the folder then stays until the next init replaces it.
void TestFrmAbout::cleanup() {
  if (Caricata<FrmAbout>()) Scarica(Riferisci<FrmAbout>());
  Fixture::FineProva();
  QVERIFY(ProvaMsgBox::Mostrati().isEmpty());  // the window shows no message
  cartella_.reset();
}

void TestFrmAbout::testi_data() {
  QTest::addColumn<QString>("etichetta");
  QTest::addColumn<QString>("caption");
  // Taken from the build settings, so these expectations follow a change of address or notice. The
  // version row below is a literal and has to be edited with the version, here and in
  // accessibilita.
  const QString sito = QString::fromUtf8(ImpostazioniBuild::kSito);
  const QString email = QString::fromUtf8(ImpostazioniBuild::kEmail);
  const QString avviso = QString::fromUtf8(ImpostazioniBuild::kAvviso);
  QTest::newRow("version, no spaces around the points")
      << "lblVersion" << QStringLiteral("Versione 1.2.0");
  QTest::newRow("title, five spaces, web address")
      << "lblTitle"
      << QStringLiteral("Quirlo     ") + sito +
             QStringLiteral(" per aggiornamenti e nuove versioni.");
  QTest::newRow("description extended once, lone carriage returns")
      << "lblDescription"
      << kDesign + QStringLiteral("\r\rPer informazioni, suggerimenti o consigli scrivete a ") +
             email +
             QStringLiteral(
                 "\rSe aggiungete numerosi termini, usate la funzione esporta e inviatemi via "
                 "e-mail il file EXPORT.DAT: li includerò nella prossima release.");
  QTest::newRow("notice, empty line, terms of use")
      << "lblDisclaimer"
      << avviso +
             QStringLiteral(
                 "\r\rDistribuito con licenza MIT: fornito così com'è, senza alcuna garanzia.");
}

void TestFrmAbout::testi() {
  QFETCH(QString, etichetta);
  QFETCH(QString, caption);
  FrmAbout& about = ApriDaInformazioni();
  QCOMPARE(about.windowTitle(), QStringLiteral("Informazioni su Quirlo"));
  QCOMPARE(Caption(about, qPrintable(etichetta)), caption);
}

void TestFrmAbout::righeMostrate_data() {
  QTest::addColumn<QString>("etichetta");
  QTest::addColumn<QStringList>("righe");
  QTest::newRow("empty line after the design text, none before the export request")
      << "lblDescription"
      << QStringList{
             kDesign, QString(),
             QStringLiteral("Per informazioni, suggerimenti o consigli scrivete a ") +
                 QString::fromUtf8(ImpostazioniBuild::kEmail),
             QStringLiteral(
                 "Se aggiungete numerosi termini, usate la funzione esporta e inviatemi via "
                 "e-mail il file EXPORT.DAT: li includerò nella prossima release.")};
  QTest::newRow("empty line between the notice and the terms")
      << "lblDisclaimer"
      << QStringList{
             QString::fromUtf8(ImpostazioniBuild::kAvviso), QString(),
             QStringLiteral(
                 "Distribuito con licenza MIT: fornito così com'è, senza alcuna garanzia.")};
}

// Checks the two forms of one text: Caption keeps the lone carriage returns, while text() has line
// feeds for drawing. A caption "a\r\rb" must therefore split into "a", an empty line and "b".
void TestFrmAbout::righeMostrate() {
  QFETCH(QString, etichetta);
  QFETCH(QStringList, righe);
  FrmAbout& about = ApriDaInformazioni();
  auto* e = about.findChild<Etichetta*>(etichetta);
  QVERIFY(e);
  QVERIFY2(!e->Caption().contains(u'\n'), "a line break is a lone carriage return");
  QCOMPARE(e->text().split(u'\n'), righe);
  QVERIFY(e->wordWrap());  // long lines wrap inside the box
}

void TestFrmAbout::riaperturaSenzaDoppioni() {
  FrmAbout& prima = ApriDaInformazioni();
  const QString descrizione = prima.lblDescription->Caption();
  const QString avviso = prima.lblDisclaimer->Caption();
  QCOMPARE(descrizione.count(kDesign), 1);

  // "Informazioni" again while it is open: the same window, unchanged.
  FrmAbout& ancora = ApriDaInformazioni();
  // Compares addresses, so an equal second window would not pass.
  QCOMPARE(&ancora, &prima);
  QCOMPARE(ancora.lblDescription->Caption(), descrizione);

  QTest::mouseClick(prima.cmdOK, Qt::LeftButton);
  QVERIFY(!Caricata<FrmAbout>());
  // A posted deletion waits for an event loop, which this function never returns to in time.
  // Flushing it here makes the next opening start from nothing; from now on prima and ancora may
  // dangle, so only the copied strings are compared.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Reopened: a fresh load from the design text, not from the last texts.
  FrmAbout& dopo = ApriDaInformazioni();
  QCOMPARE(dopo.lblDescription->Caption(), descrizione);
  QCOMPARE(dopo.lblDisclaimer->Caption(), avviso);
  QCOMPARE(dopo.lblDescription->Caption().count(kDesign), 1);
}

void TestFrmAbout::tastiEPulsante_data() {
  QTest::addColumn<int>("tasto");
  QTest::addColumn<bool>("chiude");
  QTest::newRow("Enter") << int(Qt::Key_Return) << true;
  QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter) << true;
  QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
  QTest::newRow("a letter does nothing") << int(Qt::Key_A) << false;
  QTest::newRow("Space on OK") << int(Qt::Key_Space) << true;
  // No key has code 0, so the row uses it to ask for a mouse click.
  QTest::newRow("a click on OK") << 0 << true;
}

void TestFrmAbout::tastiEPulsante() {
  QFETCH(int, tasto);
  QFETCH(bool, chiude);
  FrmAbout& about = ApriDaInformazioni();
  // Without an active window focusWidget() is null, and the key would have no receiver.
  QVERIFY(QTest::qWaitForWindowActive(&about));
  QCOMPARE(QApplication::focusWidget(), about.cmdOK);
  // Turns null if the window is deleted, unlike the reference. After a close the window is
  // expected to be hidden but still there.
  QPointer<FrmAbout> finestra(&about);
  // The key goes to the focused button, not straight to the window, so the test covers the route a
  // real key press takes.
  if (tasto)
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(tasto));
  else
    QTest::mouseClick(about.cmdOK, Qt::LeftButton);
  QCOMPARE(Caricata<FrmAbout>(), !chiude);
  if (chiude) QVERIFY(!finestra->isVisible());
}

void TestFrmAbout::finestra() {
  FrmAbout& about = ApriDaInformazioni();
  QVERIFY(QTest::qWaitForWindowExposed(&about));
  // Client area at its design place and size, which cannot change.
  QCOMPARE(about.geometry(), QRect(Px(2340), Px(1935), Px(5730), Px(3975)));
  QCOMPARE(about.minimumSize(), about.maximumSize());
  // Out of the task bar, no minimize or maximize box, no owner.
  QCOMPARE(about.windowType(), Qt::Tool);
  QVERIFY(!(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
  QVERIFY(about.windowFlags() & Qt::WindowCloseButtonHint);
  QVERIFY(!about.parentWidget());
  QVERIFY(about.cmdOK->isDefault());
}

// At 15 twips a pixel, the scale of the pixel rows in iconaESeparatore, cmdOK at 4245, 2985 lands
// on pixel 283, 199. The 540 twips of picIcon are 36 pixels: 32 for the icon and 4 for the border.
void TestFrmAbout::controlli_data() {
  QTest::addColumn<QString>("nome");
  QTest::addColumn<QRect>("twips");
  QTest::newRow("cmdOK") << "cmdOK" << QRect(4245, 2985, 1260, 345);
  QTest::newRow("picIcon: the icon and its sunken border")
      << "picIcon" << QRect(240, 240, 540, 540);
  QTest::newRow("lblDescription") << "lblDescription" << QRect(1050, 1125, 3885, 1650);
  QTest::newRow("lblDisclaimer") << "lblDisclaimer" << QRect(255, 3000, 3870, 825);
  QTest::newRow("lblTitle") << "lblTitle" << QRect(1050, 240, 3885, 480);
  QTest::newRow("lblVersion") << "lblVersion" << QRect(1050, 780, 3885, 225);
}

void TestFrmAbout::controlli() {
  QFETCH(QString, nome);
  QFETCH(QRect, twips);
  FrmAbout& about = ApriDaInformazioni();
  auto* controllo = about.findChild<QWidget*>(nome);
  QVERIFY(controllo);
  QCOMPARE(controllo->geometry(),
           QRect(Px(twips.x()), Px(twips.y()), Px(twips.width()), Px(twips.height())));
}

void TestFrmAbout::iconaESeparatore() {
  FrmAbout& about = ApriDaInformazioni();
  // The picture box shows the program icon itself.
  const QPixmap icona = about.picIcon->pixmap();
  QCOMPARE(icona.size(), QSize(32, 32));
  QCOMPARE(icona.toImage(), IconaProgramma().pixmap(32, 32).toImage());
  QVERIFY(about.picIcon->frameShadow() == QFrame::Sunken);

  // As drawn: a grey row at 2805 twips (pixel row 187), white rows under it,
  // from x = 90 and 105 twips to 5654 (pixels 6 and 7 to 377).
  QCOMPARE(about.findChildren<QWidget*>(QStringLiteral("Line1")).size(), 2);
  // Both lines carry the object name Line1, so the Index property is what tells them apart.
  QCOMPARE(about.Line1[0]->property("Index").toInt(), 0);
  QCOMPARE(about.Line1[1]->property("Index").toInt(), 1);
  const QImage immagine = about.grab().toImage();
  const QColor grigio(128, 128, 128);
  const QColor bianco(255, 255, 255);
  // Samples both ends and a point between; the checks after the loops look one pixel beyond, where
  // the colour must differ.
  for (int x : {6, 100, 377}) QCOMPARE(immagine.pixelColor(x, 187), grigio);
  // The white line starts one pixel further right than the grey one and is two rows high, 188 and
  // 189.
  for (int x : {7, 100, 377}) {
    QCOMPARE(immagine.pixelColor(x, 188), bianco);
    QCOMPARE(immagine.pixelColor(x, 189), bianco);
  }
  QVERIFY(immagine.pixelColor(5, 187) != grigio);
  QVERIFY(immagine.pixelColor(378, 187) != grigio);
  QVERIFY(immagine.pixelColor(100, 186) != grigio);
  QVERIFY(immagine.pixelColor(100, 190) != bianco);
}

// The whole program, with its real rule for ending: closing the main window
// leaves the about window, and with it the program, running until it closes.
void TestFrmAbout::indipendenteDallaPrincipale() {
  // Declared outside the steps because they share it by reference, and guarded because the window
  // may be deleted between them. A failed check inside a step leaves only that step, not the test
  // function.
  QPointer<FrmAbout> about;
  const QList<std::function<void()>> tappe{
      [&] {
        about = &ApriDaInformazioni();
        QVERIFY(about->isVisible());
        Riferisci<FrmMain>().close();  // the close box
      },
      [&] {
        // Asked in a second step, once the close made by the first has been handled. The one
        // window still counted is the about window.
        QVERIFY(!Caricata<FrmMain>());
        QVERIFY(about && about->isVisible());
        QCOMPARE(FinestreCaricate(), 1);
        QTest::keyClick(about, Qt::Key_Escape);  // the last window goes
      },
      [] { QFAIL("the program should have ended with its last window"); },
  };
  const Gui::EsitoProgramma esito = Gui::EseguiComeProgramma(tappe);
  // Two steps run means that the third, which fails on purpose, was never reached: the program
  // ended when Escape closed the last window.
  QCOMPARE(esito.tappe, 2);
  QVERIFY(esito.terminato);
  QCOMPARE(FinestreCaricate(), 0);
}

// OK is the one stop of the tab order.
void TestFrmAbout::fuocoVisibile() {
  FrmAbout& about = ApriDaInformazioni();
  QVERIFY(QTest::qWaitForWindowActive(&about));
  // One Tab from cmdOK comes back to cmdOK.
  QCOMPARE(Gui::Tab(1).ordine, (QStringList{"cmdOK", "cmdOK"}));
}

// What a screen reader hears: the texts, the picture by what it shows, the
// separator as one.
void TestFrmAbout::accessibilita() {
  FrmAbout& about = ApriDaInformazioni();
  // The long labels are expected under their text(), with line feeds, rather than their Caption
  // with carriage returns.
  const QList<Gui::AccessibileAtteso> attesi{
      {"frmAbout", QAccessible::Window, "Informazioni su Quirlo"},
      {"cmdOK", QAccessible::Button, "OK"},
      {"picIcon", QAccessible::Graphic, "Icona di Quirlo: un libro rosso con segni gialli"},
      {"lblTitle", QAccessible::StaticText, about.lblTitle->text()},
      {"lblVersion", QAccessible::StaticText, "Versione 1.2.0"},
      {"lblDescription", QAccessible::StaticText, about.lblDescription->text()},
      {"lblDisclaimer", QAccessible::StaticText, about.lblDisclaimer->text()}};
  QCOMPARE(Gui::DifferenzeAccessibili(Gui::AlberoAccessibile(about), attesi), QStringList());
  // Some expected names are read from the window itself, so an empty label would match an empty
  // name above. This loop rules that out.
  for (const Gui::AccessibileAtteso& a : attesi)
    QVERIFY2(!a.nome.isEmpty(), qPrintable(a.controllo));
  // The separators have no entry in the list above, so their role is checked here.
  for (QWidget* linea : about.Line1) {
    QAccessibleInterface* separatore = QAccessible::queryAccessibleInterface(linea);
    QVERIFY(separatore);
    QCOMPARE(separatore->role(), QAccessible::Separator);
  }
}

// Widgets need the QApplication that this macro creates. The moc output is included below because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestFrmAbout)
#include "tst_frmabout.moc"
