#include <QMessageBox>
#include <QtTest>

#include "dictionary/ErroreArchivio.h"
#include "supporto/Fixture.h"
#include "ui/Controlli.h"
#include "ui/MessaggiBox.h"

namespace {

// A window that records its Load and Unload.
class FinestraProva : public Finestra {
 public:
  FinestraProva() : Finestra("frmProva") { setWindowTitle(QStringLiteral("design")); }
  static inline int caricamenti = 0;
  static inline int scaricamenti = 0;
  static inline QString titoloAlLoad;

 protected:
  void Load() override {
    ++caricamenti;
    titoloAlLoad = windowTitle();
    setWindowTitle(QStringLiteral("da Load"));
  }
  void Unload() override { ++scaricamenti; }
};

}  // namespace

class TestServiziFinestre : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void caricamentoAlPrimoRiferimento();
  void scaricamentoPoiNuovoCaricamento();
  void modaleTornaDopoLaChiusura();
  void iconaATutteLeDimensioni_data();
  void iconaATutteLeDimensioni();
  void formaVisualizzata_data();
  void formaVisualizzata();
  void twips_data();
  void twips();
  void etichette_data();
  void etichette();
  void messaggi();
  void erroreMostrato();
  void messaggioReale_data();
  void messaggioReale();
  void messaggioSopraLaFinestra_data();
  void messaggioSopraLaFinestra();
  void twipsConCarattereGrande();
  void etichettaAccorciata_data();
  void etichettaAccorciata();
};

void TestServiziFinestre::init() {
  Fixture::InizioProva();
  FinestraProva::caricamenti = FinestraProva::scaricamenti = 0;
}

void TestServiziFinestre::cleanup() {
  if (Caricata<FinestraProva>()) Scarica(Riferisci<FinestraProva>());
  Fixture::FineProva();
}

void TestServiziFinestre::caricamentoAlPrimoRiferimento() {
  QVERIFY(!Caricata<FinestraProva>());
  const int prima = FinestreCaricate();
  FinestraProva& f = Riferisci<FinestraProva>();
  QCOMPARE(FinestraProva::caricamenti, 1);
  QCOMPARE(FinestraProva::titoloAlLoad, QStringLiteral("design"));  // Load sees the design values
  QCOMPARE(f.windowTitle(), QStringLiteral("da Load"));
  f.setWindowTitle(QStringLiteral("dal chiamante"));  // a caller's setting overrides Load's
  QCOMPARE(&Riferisci<FinestraProva>(), &f);
  QCOMPARE(FinestraProva::caricamenti, 1);
  QCOMPARE(f.windowTitle(), QStringLiteral("dal chiamante"));
  QCOMPARE(FinestreCaricate(), prima + 1);
  QCOMPARE(f.objectName(), QStringLiteral("frmProva"));
  QVERIFY(!f.windowIcon().isNull());
}

void TestServiziFinestre::iconaATutteLeDimensioni_data() {
  QTest::addColumn<int>("lato");
  for (int n : {16, 32, 48, 64, 128, 256})
    QTest::newRow(qPrintable(QStringLiteral("%1 pixel").arg(n))) << n;
}

// Each size has its own drawing: a size that is missing from the icon would
// come out as the nearest smaller one, since an icon is never scaled up.
void TestServiziFinestre::iconaATutteLeDimensioni() {
  QFETCH(int, lato);
  const QImage immagine = IconaProgramma().pixmap(QSize(lato, lato)).toImage();
  QCOMPARE(immagine.size(), QSize(lato, lato));
  // The book's red cover at the middle of the icon.
  QCOMPARE(immagine.pixelColor(lato * 5 / 8, lato / 2), QColor(0xD0, 0x18, 0x18));
}

void TestServiziFinestre::scaricamentoPoiNuovoCaricamento() {
  FinestraProva& f = Riferisci<FinestraProva>();
  Mostra(f);
  QPointer<FinestraProva> vecchia(&f);
  Scarica(f);
  QCOMPARE(FinestraProva::scaricamenti, 1);
  QVERIFY(!Caricata<FinestraProva>());
  QVERIFY(!f.isVisible());
  FinestraProva& nuova = Riferisci<FinestraProva>();  // even before the old one is deleted
  QVERIFY(&nuova != vecchia.data());
  QCOMPARE(FinestraProva::caricamenti, 2);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(vecchia.isNull());
  // The close box unloads the same way.
  nuova.close();
  QCOMPARE(FinestraProva::scaricamenti, 2);
  QVERIFY(!Caricata<FinestraProva>());
}

void TestServiziFinestre::modaleTornaDopoLaChiusura() {
  FinestraProva& f = Riferisci<FinestraProva>();
  bool modaleDurante = false;
  QTimer::singleShot(0, [&] {
    modaleDurante = f.isVisible() && f.isModal();
    Scarica(f);
  });
  MostraModale(f);
  QVERIFY(modaleDurante);
  QVERIFY(!Caricata<FinestraProva>());
}

void TestServiziFinestre::formaVisualizzata_data() {
  QTest::addColumn<int>("n");
  QTest::addColumn<QString>("testo");
  QTest::newRow("zero") << 0 << QStringLiteral(" 0");
  QTest::newRow("positive") << 1247 << QStringLiteral(" 1247");
  QTest::newRow("negative") << -3 << QStringLiteral("-3");
}

void TestServiziFinestre::formaVisualizzata() {
  QFETCH(int, n);
  QFETCH(QString, testo);
  QCOMPARE(FormaVisualizzata(n), testo);
}

void TestServiziFinestre::twips_data() {
  QTest::addColumn<double>("twips");
  QTest::addColumn<int>("pixel");
  QTest::newRow("15 twips a pixel") << 15.0 << 1;
  QTest::newRow("design width of the main window") << 6345.0 << 423;
  QTest::newRow("half a pixel rounds") << 2167.5 << 145;
}

void TestServiziFinestre::twips() {
  QFETCH(double, twips);
  QFETCH(int, pixel);
  QCOMPARE(Px(twips), pixel);
}

void TestServiziFinestre::etichette_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("mostrato");
  QTest::newRow("lone carriage returns") << QStringLiteral("a\r\rb") << QStringLiteral("a\n\nb");
  QTest::newRow("carriage return and line feed")
      << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
  QTest::newRow("markup shown as typed")
      << QStringLiteral("<b>x</b> & <img src=y>") << QStringLiteral("<b>x</b> & <img src=y>");
  QTest::newRow("trailing spaces kept")
      << QStringLiteral(" 0 voci  ") << QStringLiteral(" 0 voci  ");
}

void TestServiziFinestre::etichette() {
  QFETCH(QString, caption);
  QFETCH(QString, mostrato);
  QWidget genitore;
  Etichetta e("lblProva", QString(), true, &genitore);
  e.ImpostaCaption(caption);
  QCOMPARE(e.Caption(), caption);
  QCOMPARE(e.text(), mostrato);
  QCOMPARE(e.textFormat(), Qt::PlainText);
  QCOMPARE(e.size(), e.sizeHint());  // auto-size follows the caption
  e.ImpostaLeftTwips(1234.5);
  QCOMPARE(e.LeftTwips(), 1234.5);
  QCOMPARE(e.x(), 82);
}

void TestServiziFinestre::messaggi() {
  ProvaMsgBox::RispostaSuccessiva(vbYes);
  QCOMPARE(MsgBox(QStringLiteral("domanda"), vbYesNo, QStringLiteral("Titolo")), vbYes);
  QCOMPARE(MsgBox(QStringLiteral("avviso")), vbOK);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 2);
  QCOMPARE(ProvaMsgBox::Mostrati()[0].titolo, QStringLiteral("Titolo"));
  QCOMPARE(ProvaMsgBox::Mostrati()[0].pulsanti, vbYesNo);
  QCOMPARE(ProvaMsgBox::Mostrati()[1].titolo, QStringLiteral("Quirlo"));
  QCOMPARE(ProvaMsgBox::Mostrati()[1].pulsanti, vbOKOnly);
  // No error was told: no reason recorded.
  QCOMPARE(ProvaMsgBox::Mostrati()[1].motivo, std::nullopt);
}

void TestServiziFinestre::erroreMostrato() {
  // The error stops at the edge of the event: the call returns normally.
  EseguiEvento([] {
    throw ErroreArchivio(QStringLiteral("Impossibile scrivere il file «x»: il disco è pieno."),
                         ErroreArchivio::Causa::DiscoPieno);
  });
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati()[0].testo,
           QStringLiteral("Impossibile scrivere il file «x»: il disco è pieno."));
  // The reason goes with it, for the tests of the windows to decide on.
  QCOMPARE(ProvaMsgBox::Mostrati()[0].motivo, std::optional(ErroreArchivio::Causa::DiscoPieno));
  QCOMPARE(ProvaMsgBox::Mostrati()[0].titolo, QStringLiteral("Quirlo"));
  QCOMPARE(ProvaMsgBox::Mostrati()[0].pulsanti & 0x0F, vbOKOnly);
  // And the program goes on: the next event runs and shows nothing.
  bool eseguito = false;
  EseguiEvento([&] { eseguito = true; });
  QVERIFY(eseguito);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
}

void TestServiziFinestre::messaggioReale_data() {
  QTest::addColumn<int>("pulsanti");
  QTest::addColumn<QString>("azione");  // a key, or the text of the button clicked
  QTest::addColumn<int>("risposta");
  QTest::newRow("Yes/No, Enter takes the default Sì") << vbYesNo << "Invio" << vbYes;
  QTest::newRow("Yes/No, Escape answers No") << vbYesNo << "Esc" << vbNo;
  QTest::newRow("Yes/No, click on No") << vbYesNo << "No" << vbNo;
  QTest::newRow("Yes/No, click on Sì") << (vbYesNo | vbExclamation) << "Sì" << vbYes;
  QTest::newRow("OK only, Escape") << vbOKOnly << "Esc" << vbOK;
  QTest::newRow("OK only, Enter") << (vbOKOnly | vbCritical) << "Invio" << vbOK;
}

// The real message box, as the program shows it, answered by keys and clicks.
void TestServiziFinestre::messaggioReale() {
  QFETCH(int, pulsanti);
  QFETCH(QString, azione);
  QFETCH(int, risposta);
  ProvaMsgBox::Attiva(false);
  QStringList testi;
  QString predefinito;
  QString titolo;
  QString testo;
  bool visto = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    visto = true;
    titolo = box->windowTitle();
    testo = box->text();
    for (QAbstractButton* b : box->buttons()) testi << b->text();
    if (box->defaultButton()) predefinito = box->defaultButton()->text();
    if (azione == "Invio")
      QTest::keyClick(box, Qt::Key_Return);
    else if (azione == "Esc")
      QTest::keyClick(box, Qt::Key_Escape);
    else
      for (QAbstractButton* b : box->buttons())
        if (b->text() == azione) QTest::mouseClick(b, Qt::LeftButton);
  });
  // A box nobody answers would hang the test: close it after a while.
  QTimer::singleShot(5000, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  const int data = MsgBox(QStringLiteral("Una domanda?\rSeconda riga"), pulsanti);
  QVERIFY(visto);
  QCOMPARE(data, risposta);
  QCOMPARE(titolo, QStringLiteral("Quirlo"));
  QCOMPARE(testo, QStringLiteral("Una domanda?\nSeconda riga"));
  if ((pulsanti & 0x0F) == vbYesNo) {
    testi.sort();
    QCOMPARE(testi, (QStringList{"No", "Sì"}));
    QCOMPARE(predefinito, QStringLiteral("Sì"));
  } else {
    QCOMPARE(testi.size(), 1);
  }
}

void TestServiziFinestre::messaggioSopraLaFinestra_data() {
  QTest::addColumn<bool>("finestra");
  QTest::newRow("raised in a window: opens over it, owned by it") << true;
  QTest::newRow("no window on screen: on its own") << false;
}

// The real box opens over the window that raised it, and carries its title and
// text for a screen reader.
void TestServiziFinestre::messaggioSopraLaFinestra() {
  QFETCH(bool, finestra);
  ProvaMsgBox::Attiva(false);
  FinestraProva* f = nullptr;
  if (finestra) {
    f = &Riferisci<FinestraProva>();
    f->setGeometry(300, 200, 500, 400);
    Mostra(*f);
    QVERIFY(QTest::qWaitForWindowActive(f));
  }
  QWidget* genitore = reinterpret_cast<QWidget*>(1);
  QRect posto;
  QString nome, descrizione, descrizioneLetta;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    genitore = box->parentWidget();
    posto = box->frameGeometry();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
    nome = a->text(QAccessible::Name);
    descrizione = box->accessibleDescription();
    descrizioneLetta = a->text(QAccessible::Description);
    QTest::keyClick(box, Qt::Key_Escape);
  });
  QTimer::singleShot(5000, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  EseguiEvento([] {
    throw ErroreArchivio(QStringLiteral("Il disco è pieno.\rRiprovate."),
                         ErroreArchivio::Causa::DiscoPieno);
  });
  QCOMPARE(genitore, static_cast<QWidget*>(f));
  if (f) QVERIFY(f->frameGeometry().contains(posto.center()));
  QCOMPARE(nome, QStringLiteral("Quirlo"));
  QCOMPARE(descrizione, QStringLiteral("Il disco è pieno.\nRiprovate."));
  QCOMPARE(descrizioneLetta, descrizione);
}

// A desktop font larger than the designs' makes every twip larger with it.
void TestServiziFinestre::twipsConCarattereGrande() {
  const QFont prima = QApplication::font();
  QFont grande = prima;
  grande.setPointSizeF(kPuntiProgetto * 2);
  QApplication::setFont(grande);
  const double fattore = FattoreCarattere();
  const int pixel = Px(6345);
  const double twips = Twips(846);
  QFont piccolo = prima;
  piccolo.setPointSizeF(kPuntiProgetto / 2);
  QApplication::setFont(piccolo);
  const int pixelPiccolo = Px(6345);  // never smaller than designed
  QApplication::setFont(prima);
  QCOMPARE(fattore, 2.0);
  QCOMPARE(pixel, 846);
  QCOMPARE(twips, 6345.0);
  QCOMPARE(pixelPiccolo, 423);
}

void TestServiziFinestre::etichettaAccorciata_data() {
  QTest::addColumn<bool>("autoSize");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("accorciata");
  const QString lungo = QStringLiteral("parola ").repeated(60).trimmed();
  QTest::newRow("wrapped, fits its box") << false << "due righe\rsole" << false;
  QTest::newRow("wrapped, more lines than the box holds") << false << lungo << true;
  QTest::newRow("wrapped, one word wider than the box") << false << QString(80, u'x') << true;
  QTest::newRow("auto-size, within its greatest width") << true << "breve" << false;
  QTest::newRow("auto-size, wider than its greatest width") << true << lungo << true;
}

// A caption the box cannot hold is shortened with an ellipsis, and its whole
// text stays at hand as the tooltip and the name a screen reader reads; set
// shorter again, it shows whole and the tooltip goes.
void TestServiziFinestre::etichettaAccorciata() {
  QFETCH(bool, autoSize);
  QFETCH(QString, caption);
  QFETCH(bool, accorciata);
  QWidget genitore;
  Etichetta e("lblProva", QString(), autoSize, &genitore);
  if (autoSize)
    e.ImpostaLarghezzaMassima(200);
  else
    e.setGeometry(0, 0, 200, 50);
  e.ImpostaCaption(caption);
  QCOMPARE(e.Caption(), caption);
  const QString intero = TestoMostrato(caption);
  QCOMPARE(e.text() != intero, accorciata);
  QCOMPARE(e.toolTip(), accorciata ? intero : QString());
  QCOMPARE(QAccessible::queryAccessibleInterface(&e)->text(QAccessible::Name), intero);
  if (accorciata) {
    QVERIFY(e.text().endsWith(QChar(0x2026)));
    QVERIFY(intero.startsWith(e.text().chopped(1)));
  }
  // What is shown stays inside the box.
  const int flag = int(e.alignment()) | (autoSize ? 0 : int(Qt::TextWordWrap));
  const QRect ingombro = e.fontMetrics().boundingRect(e.contentsRect(), flag, e.text());
  QVERIFY(ingombro.width() <= e.contentsRect().width());
  QVERIFY(ingombro.height() <= e.contentsRect().height());
  if (autoSize) QVERIFY(e.width() <= 200);

  e.ImpostaCaption(QStringLiteral("corto"));
  QCOMPARE(e.text(), QStringLiteral("corto"));
  QCOMPARE(e.toolTip(), QString());
}

QTEST_MAIN(TestServiziFinestre)
#include "tst_servizifinestre.moc"
