#include <QtTest>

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

// Every window at the scale this run was started with (QT_SCALE_FACTOR, set
// per run in CMake) and with a larger desktop font: nothing outside its
// window, no label text cut. With QUIRLO_SCHERMATE naming a folder, each
// window grabbed is also saved there as a PNG, to be looked at.

namespace {

const QString kAutoreLungo = QStringLiteral(
    "Accademia Internazionale per la Lessicografia Comparata delle Lingue Europee Moderne");
const QString kAvvisoLungo = QStringLiteral(
    "Copyright © 2026 Consorzio Interuniversitario per la Diffusione dei Dizionari Bilingui "
    "Liberi, con il contributo di molti volontari sparsi per il mondo intero e il sostegno "
    "di numerose biblioteche civiche, scuole e associazioni culturali");

QList<Voce> Voci(const QString& autore = QStringLiteral("Autore di prova")) {
  return Fixture::Dizionario(
      {{QStringLiteral("cane"), QStringLiteral("dog"),
        QStringLiteral("Animale domestico che abbaia, fedele compagno dell'uomo.")},
       {QStringLiteral("gatto"), QStringLiteral("cat"), QStringLiteral("Miagola.")}},
      autore);
}

double ScalaAttesa() {
  const QByteArray scala = qgetenv("QT_SCALE_FACTOR");
  return scala.isEmpty() ? 1.0 : scala.toDouble();
}

// The label's whole text as it is meant to be read.
QString TestoIntero(const Etichetta& e) { return TestoMostrato(e.Caption()); }

// The box the text `testo` needs inside the label, with the label's font and wrapping.
QRect Ingombro(const QLabel& e, const QString& testo) {
  const QRect area = e.contentsRect();
  const int flag = int(e.alignment()) | (e.wordWrap() ? int(Qt::TextWordWrap) : 0);
  return QFontMetrics(e.font()).boundingRect(area, flag, testo);
}

bool Entra(const QLabel& e, const QString& testo) {
  const QRect ingombro = Ingombro(e, testo);
  const QRect area = e.contentsRect();
  return ingombro.width() <= area.width() && ingombro.height() <= area.height();
}

void SalvaSchermata(QWidget& finestra, const QString& nome) {
  const QString cartella = qEnvironmentVariable("QUIRLO_SCHERMATE");
  if (cartella.isEmpty()) return;
  QDir().mkpath(cartella);
  const QString file =
      QStringLiteral("%1/%2-%3.png").arg(cartella, nome).arg(qRound(ScalaAttesa() * 100));
  QVERIFY2(finestra.grab().save(file), qPrintable(file));
}

}  // namespace

class TestScala : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void finestre_data();
  void finestre();
  void autoreLungo();
  void avvisoLungo();

 private:
  // Opens the window `nome` as the user reaches it.
  QWidget* Apri(const QString& nome);
  // Grabs it and checks its controls and labels.
  void Controlla(QWidget& finestra, bool ammessoElidere);

  std::unique_ptr<Fixture::Cartella> cartella_;
  QFont caratterePrima_;
};

void TestScala::initTestCase() { caratterePrima_ = QApplication::font(); }

void TestScala::init() {
  Fixture::InizioProva();
  cartella_ = std::make_unique<Fixture::Cartella>();
  cartella_->ScriviDizionario(Voci());
}

void TestScala::cleanup() {
  if (Caricata<FrmAbout>()) Scarica(Riferisci<FrmAbout>());
  Fixture::FineProva();
  QApplication::setFont(caratterePrima_);
  cartella_.reset();
}

QWidget* TestScala::Apri(const QString& nome) {
  if (nome == QStringLiteral("frmMain")) {
    Mostra(Riferisci<FrmMain>());
    return &Riferisci<FrmMain>();
  }
  if (nome == QStringLiteral("frmAbout")) {
    Mostra(Riferisci<FrmMain>());
    QTest::mouseClick(Riferisci<FrmMain>().cmdInfo, Qt::LeftButton);
    return &Riferisci<FrmAbout>();
  }
  FrmCerca* cerca = Gui::ApriRicerca();
  if (!cerca) return nullptr;
  Gui::Cerca(*cerca, QStringLiteral("cane"), true);
  Gui::ClicRiga(*cerca, 0);  // the note replaces the instructions
  if (nome == QStringLiteral("frmCerca")) return cerca;
  Gui::ClicRiga(*cerca, 0, true);
  return Gui::Editor();
}

void TestScala::Controlla(QWidget& finestra, bool ammessoElidere) {
  QVERIFY(QTest::qWaitForWindowExposed(&finestra));
  const double scala = ScalaAttesa();
  QCOMPARE(finestra.devicePixelRatioF(), scala);
  // Drawn in proportion: the picture has the window's size times the scale.
  const QPixmap immagine = finestra.grab();
  QCOMPARE(immagine.size(), finestra.size() * scala);

  const QRect interno = finestra.rect();
  for (QWidget* controllo : finestra.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!controllo->isVisible()) continue;
    QVERIFY2(interno.contains(controllo->geometry()),
             qPrintable(QStringLiteral("%1 %2 outside %3")
                            .arg(controllo->objectName())
                            .arg(QDebug::toString(controllo->geometry()))
                            .arg(QDebug::toString(interno))));
  }
  // A button's caption in one line, inside the part the style leaves for it.
  for (QAbstractButton* b : finestra.findChildren<QAbstractButton*>()) {
    QStyleOptionButton opzione;
    opzione.initFrom(b);
    opzione.text = b->text();
    const QRect area =
        b->style()->subElementRect(qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                                                  : QStyle::SE_PushButtonContents,
                                   &opzione, b);
    const QRect ingombro = b->fontMetrics().boundingRect(b->text());
    QVERIFY2(ingombro.width() <= area.width() && b->fontMetrics().height() <= area.height(),
             qPrintable(QStringLiteral("%1: caption needs %2, has %3")
                            .arg(b->objectName(), QDebug::toString(ingombro.size()),
                                 QDebug::toString(area.size()))));
  }
  for (Etichetta* e : finestra.findChildren<Etichetta*>()) {
    const QString intero = TestoIntero(*e);
    const QString nome = e->objectName();
    if (Entra(*e, intero)) {
      QCOMPARE(e->text(), intero);
      continue;
    }
    QVERIFY2(ammessoElidere, qPrintable(QStringLiteral("%1 cut: needs %2, has %3")
                                            .arg(nome)
                                            .arg(QDebug::toString(Ingombro(*e, intero)))
                                            .arg(QDebug::toString(e->contentsRect()))));
    // Shortened on screen, never silently: an ellipsis, and the whole text at hand.
    QVERIFY2(e->text().contains(QChar(0x2026)), qPrintable(nome));
    QVERIFY2(Entra(*e, e->text()), qPrintable(nome));
    QCOMPARE(e->toolTip(), intero);
    QCOMPARE(e->accessibleName(), intero);
  }
}

void TestScala::finestre_data() {
  QTest::addColumn<QString>("finestra");
  QTest::addColumn<double>("punti");  // desktop font size; 0 for the platform's
  for (const char* f : {"frmMain", "frmCerca", "frmModifica", "frmAbout"}) {
    QTest::addRow("%s, platform font", f) << f << 0.0;
    QTest::addRow("%s, 14-point desktop font", f) << f << 14.0;
  }
}

void TestScala::finestre() {
  QFETCH(QString, finestra);
  QFETCH(double, punti);
  if (punti > 0) {
    QFont grande = QApplication::font();
    grande.setPointSizeF(punti);
    QApplication::setFont(grande);
  }
  QWidget* f = Apri(finestra);
  QVERIFY(f);
  Controlla(*f, false);
  // Every text follows the desktop's larger font, none stays at a fixed size.
  if (punti > 0)
    for (QLabel* e : f->findChildren<QLabel*>())
      if (!e->text().isEmpty())
        QVERIFY2(QFontInfo(e->font()).pointSizeF() > QFontInfo(caratterePrima_).pointSizeF(),
                 qPrintable(e->objectName()));
  if (QTest::currentTestFailed()) return;
  SalvaSchermata(*f,
                 finestra + (punti > 0 ? QStringLiteral("-carattere%1").arg(punti) : QString()));
}

// A long dictionary author: the centred line stays inside the window.
void TestScala::autoreLungo() {
  cartella_->ScriviDizionario(Voci(kAutoreLungo));
  FrmMain& principale = Riferisci<FrmMain>();
  Mostra(principale);
  Controlla(principale, true);
  QVERIFY(principale.lblAutore->Caption().endsWith(kAutoreLungo));
  SalvaSchermata(principale, QStringLiteral("frmMain-autore-lungo"));
}

// A long notice line: wrapped in its box, shortened with the whole text at hand
// when the box is full.
void TestScala::avvisoLungo() {
  FrmAbout* about = static_cast<FrmAbout*>(Apri(QStringLiteral("frmAbout")));
  about->lblDisclaimer->ImpostaCaption(kAvvisoLungo + QStringLiteral("\r\r") +
                                       about->lblDisclaimer->Caption());
  Controlla(*about, true);
  QVERIFY(!Entra(*about->lblDisclaimer, TestoIntero(*about->lblDisclaimer)));
  SalvaSchermata(*about, QStringLiteral("frmAbout-avviso-lungo"));
}

QTEST_MAIN(TestScala)
#include "tst_scala.moc"
