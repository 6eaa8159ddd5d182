#include "ui/Finestre.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontInfo>
#include <QGuiApplication>
#include <QSet>

#include "ImpostazioniBuild.h"
#include "dictionary/ErroreArchivio.h"
#include "ui/Accessibilita.h"
#include "ui/MessaggiBox.h"

namespace {

QString& PercorsoImpostato() {
  static QString percorso;
  return percorso;
}

QSet<Finestra*>& Caricate() {
  static QSet<Finestra*> caricate;
  return caricate;
}

bool& UscitaAllaFine() {
  static bool esci = true;
  return esci;
}

// Decided once the running event is over: an Unload handler may unload the
// last other window and then load the next one (the search window closes the
// editor and shows the main window), and that is no end of the program.
void ControllaUscita() {
  if (!UscitaAllaFine()) return;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [] {
        if (Caricate().isEmpty() && UscitaAllaFine()) QCoreApplication::quit();
      },
      Qt::QueuedConnection);
}

}  // namespace

// --- Application facts ------------------------------------------------------

QString PercorsoApplicazione() {
  return PercorsoImpostato().isEmpty() ? QCoreApplication::applicationDirPath()
                                       : PercorsoImpostato();
}

void ImpostaPercorsoApplicazione(const QString& percorso) { PercorsoImpostato() = percorso; }

QString TitoloApplicazione() { return QString::fromUtf8(ImpostazioniBuild::kTitolo); }
int VersioneMaggiore() { return ImpostazioniBuild::kVersioneMaggiore; }
int VersioneMinore() { return ImpostazioniBuild::kVersioneMinore; }
int VersioneRevisione() { return ImpostazioniBuild::kVersioneRevisione; }

QString FormaVisualizzata(int n) {
  return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

// Resources compiled into a static library are registered only when called
// for by name: otherwise the linker drops them and the windows lose the icon.
static void RegistraRisorse() { Q_INIT_RESOURCE(quirlo); }

QIcon IconaProgramma() {
  static const QIcon icona = [] {
    RegistraRisorse();
    // The 32-pixel drawing as it was, with renderings of the same drawing at
    // the other sizes, so that no size is scaled up on a high-resolution screen.
    QIcon i(QStringLiteral(":/quirlo/quirlo.xpm"));
    for (int n : {16, 48, 64, 128, 256})
      i.addFile(QStringLiteral(":/quirlo/icone/quirlo-%1.png").arg(n), QSize(n, n));
    return i;
  }();
  return icona;
}

// --- Twips ------------------------------------------------------------------

double FattoreCarattere() {
  const double punti = QFontInfo(QApplication::font()).pointSizeF();
  return qMax(1.0, punti / kPuntiProgetto);
}

int Px(double twips) { return qRound(twips * FattoreCarattere() / kTwipsPerPixel); }
double Twips(int pixel) { return pixel * kTwipsPerPixel / FattoreCarattere(); }

void PosizionaTwips(QWidget* w, double left, double top, double width, double height) {
  w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

// --- Windows ----------------------------------------------------------------

Finestra::Finestra(const char* nome) {
  setObjectName(QString::fromLatin1(nome));
  setWindowIcon(IconaProgramma());
  // The style draws the focus only while this attribute is on, which the
  // toolkit sets when the focus moves by key and clears on showing: the focus
  // must show from the start and after a mouse click as well.
  setAttribute(Qt::WA_KeyboardFocusChange);
  // A screen reader meets each window as a window, read by its caption.
  ImpostaRuoloAccessibile(this, QAccessible::Window);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ora) {
    if (ora && ora->window() == this) setAttribute(Qt::WA_KeyboardFocusChange);
  });
}

void Finestra::closeEvent(QCloseEvent* evento) {
  if (scaricata_) return;
  bool consentito = true;
  EseguiEvento([&] { consentito = QueryUnload(); });
  if (!consentito) {
    evento->ignore();
    return;
  }
  scaricata_ = true;
  // Forgotten first, so that the Unload handler and anything after it that
  // refers to this window by name loads a fresh one.
  if (dimentica_) dimentica_();
  Caricate().remove(this);
  EseguiEvento([this] { Unload(); });
  evento->accept();
  hide();
  emit Scaricamento();
  deleteLater();
  if (Caricate().isEmpty()) ControllaUscita();
}

void servizi_finestre_detail::Registra(Finestra* f) { Caricate().insert(f); }

void PreparaApplicazione() {
  QCoreApplication::setApplicationName(TitoloApplicazione());
  QGuiApplication::setQuitOnLastWindowClosed(false);
}

int FinestreCaricate() { return static_cast<int>(Caricate().size()); }

void ImpostaUscitaAllaFine(bool esci) { UscitaAllaFine() = esci; }

void Mostra(QWidget& finestra) {
  if (auto* f = qobject_cast<Finestra*>(&finestra)) f->Activate();
  finestra.show();
  finestra.raise();
  finestra.activateWindow();
}

namespace {
std::function<Finestra&()>& Principale() {
  static std::function<Finestra&()> riferisci;
  return riferisci;
}
}  // namespace

void RegistraFinestraPrincipale(std::function<Finestra&()> riferisci) {
  Principale() = std::move(riferisci);
}

void MostraFinestraPrincipale() {
  if (Principale()) Mostra(Principale()());
}

void MostraModale(Finestra& finestra) {
  if (finestra.Scaricata()) return;
  QEventLoop attesa;
  QObject::connect(&finestra, &Finestra::Scaricamento, &attesa, &QEventLoop::quit);
  finestra.setWindowModality(Qt::ApplicationModal);
  Mostra(finestra);
  attesa.exec();
}

bool Scarica(Finestra& finestra) {
  finestra.close();
  return finestra.Scaricata();
}

void EseguiEvento(const std::function<void()>& lavoro) {
  try {
    lavoro();
  } catch (const ErroreArchivio& errore) {
    MsgBoxErrore(errore);
  }
}
