#include "app/ServiziFinestre.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

#include "ImpostazioniBuild.h"
#include "dictionary/ErroreArchivio.h"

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

struct StatoProvaMsgBox {
  bool attiva = false;
  QList<int> risposte;
  QList<ProvaMsgBox::Messaggio> mostrati;
};

StatoProvaMsgBox& Prova() {
  static StatoProvaMsgBox stato;
  return stato;
}

// Labels show a line break for a carriage return, alone or before a line feed.
QString TestoMostrato(QString caption) {
  caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  caption.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return caption;
}

}  // namespace

QString PercorsoApplicazione() {
  return PercorsoImpostato().isEmpty() ? QCoreApplication::applicationDirPath() : PercorsoImpostato();
}

void ImpostaPercorsoApplicazione(const QString& percorso) { PercorsoImpostato() = percorso; }

QString TitoloApplicazione() { return QString::fromUtf8(ImpostazioniBuild::kTitolo); }
int VersioneMaggiore() { return ImpostazioniBuild::kVersioneMaggiore; }
int VersioneMinore() { return ImpostazioniBuild::kVersioneMinore; }
int VersioneRevisione() { return ImpostazioniBuild::kVersioneRevisione; }

QString FormaVisualizzata(int n) {
  return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

int Px(double twips) { return qRound(twips / kTwipsPerPixel); }
double Twips(int pixel) { return pixel * kTwipsPerPixel; }

void PosizionaTwips(QWidget* w, double left, double top, double width, double height) {
  w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

// --- Windows ----------------------------------------------------------------

Finestra::Finestra(const char* nome) {
  setObjectName(QString::fromLatin1(nome));
  setWindowIcon(IconaProgramma());
}

void Finestra::closeEvent(QCloseEvent* evento) {
  if (scaricata_) return;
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
  if (Caricate().isEmpty() && UscitaAllaFine()) QCoreApplication::quit();
}

void servizi_finestre_detail::Registra(Finestra* f) { Caricate().insert(f); }

int FinestreCaricate() { return static_cast<int>(Caricate().size()); }

void ImpostaUscitaAllaFine(bool esci) { UscitaAllaFine() = esci; }

void Mostra(QWidget& finestra) {
  if (auto* f = qobject_cast<Finestra*>(&finestra)) f->Activate();
  finestra.show();
  finestra.raise();
  finestra.activateWindow();
}

void MostraModale(Finestra& finestra) {
  if (finestra.Scaricata()) return;
  QEventLoop attesa;
  QObject::connect(&finestra, &Finestra::Scaricamento, &attesa, &QEventLoop::quit);
  finestra.setWindowModality(Qt::ApplicationModal);
  Mostra(finestra);
  attesa.exec();
}

void Scarica(Finestra& finestra) { finestra.close(); }

void EseguiEvento(const std::function<void()>& lavoro) {
  try {
    lavoro();
  } catch (const ErroreArchivio& errore) {
    MsgBox(errore.Messaggio(), vbOKOnly | vbCritical);
  }
}

QIcon IconaProgramma() {
  static const QIcon icona(QStringLiteral(":/quirlo/quirlo.xpm"));
  return icona;
}

// --- Message boxes ----------------------------------------------------------

int MsgBox(const QString& testo, int pulsanti, const QString& titolo) {
  const QString titoloMostrato = titolo.isEmpty() ? TitoloApplicazione() : titolo;
  const bool siNo = (pulsanti & 0x0F) == vbYesNo;
  StatoProvaMsgBox& prova = Prova();
  if (prova.attiva) {
    prova.mostrati.append({testo, titoloMostrato, pulsanti});
    if (!prova.risposte.isEmpty()) return prova.risposte.takeFirst();
    return siNo ? vbNo : vbOK;
  }
  QMessageBox box;
  box.setWindowTitle(titoloMostrato);
  box.setWindowIcon(IconaProgramma());
  box.setTextFormat(Qt::PlainText);
  box.setText(TestoMostrato(testo));
  switch (pulsanti & 0xF0) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  if (siNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    // The program's texts are Italian; the toolkit's own buttons would not be.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sì"));
    box.button(QMessageBox::No)->setText(QStringLiteral("No"));
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  return box.exec() == QMessageBox::Yes ? vbYes : (siNo ? vbNo : vbOK);
}

void ProvaMsgBox::Attiva(bool attiva) {
  Prova() = StatoProvaMsgBox{};
  Prova().attiva = attiva;
}

void ProvaMsgBox::RispostaSuccessiva(int risposta) { Prova().risposte.append(risposta); }

QList<ProvaMsgBox::Messaggio>& ProvaMsgBox::Mostrati() { return Prova().mostrati; }

// --- Controls ---------------------------------------------------------------

Etichetta::Etichetta(const char* nome, const QString& caption, bool autoSize, QWidget* genitore)
    : QLabel(genitore), autoSize_(autoSize) {
  setObjectName(QString::fromLatin1(nome));
  // Captions come from the file and from the user: never interpreted as markup.
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(!autoSize);
  ImpostaCaption(caption);
}

void Etichetta::ImpostaCaption(const QString& caption) {
  caption_ = caption;
  setText(TestoMostrato(caption));
  if (autoSize_) {
    resize(sizeHint());
  }
}

void Etichetta::ImpostaLeftTwips(double left) {
  leftTwips_ = left;
  move(Px(left), y());
}

CasellaTesto::CasellaTesto(const char* nome, QWidget* genitore) : QLineEdit(genitore) {
  setObjectName(QString::fromLatin1(nome));
}

void CasellaTesto::focusInEvent(QFocusEvent* evento) {
  QLineEdit::focusInEvent(evento);
  selectAll();
}

void CasellaTesto::keyPressEvent(QKeyEvent* evento) {
  const qint16 codice = CodiceTasto(evento);
  QPointer<CasellaTesto> vivo(this);
  if (codice) emit KeyPress(codice);
  // The handler may have unloaded the window; the key then goes nowhere.
  if (vivo) QLineEdit::keyPressEvent(evento);
}

Opzione::Opzione(const char* nome, QWidget* genitore) : QRadioButton(genitore) {
  setObjectName(QString::fromLatin1(nome));
}

void Opzione::keyPressEvent(QKeyEvent* evento) {
  const qint16 codice = CodiceTasto(evento);
  QPointer<Opzione> vivo(this);
  if (codice) emit KeyPress(codice);
  if (vivo) QRadioButton::keyPressEvent(evento);
}

qint16 CodiceTasto(const QKeyEvent* evento) {
  switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    default: break;
  }
  const QString testo = evento->text();
  return testo.isEmpty() ? 0 : static_cast<qint16>(testo.at(0).unicode());
}

QPushButton* CreaPulsante(const char* nome, const QString& caption, double left, double top, double width,
                          double height, QWidget* genitore) {
  auto* pulsante = new QPushButton(caption, genitore);
  pulsante->setObjectName(QString::fromLatin1(nome));
  pulsante->setAutoDefault(false);
  PosizionaTwips(pulsante, left, top, width, height);
  return pulsante;
}
