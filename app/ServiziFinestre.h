#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>
#include <functional>

// What the windows need from the toolkit: one instance per window, loaded on
// first reference; modeless and modal showing; unloading; message boxes;
// positions in twips; labels whose caption reads back exactly as set.

// --- Application facts ------------------------------------------------------

// The program's folder as the platform gives it (no trailing separator except
// at the root). Tests point it at a folder of their own.
QString PercorsoApplicazione();
void ImpostaPercorsoApplicazione(const QString& percorso);

QString TitoloApplicazione();  // "Quirlo"
int VersioneMaggiore();
int VersioneMinore();
int VersioneRevisione();

// A number as the windows show counts: a leading space before zero or a
// positive number, a minus sign before a negative one.
QString FormaVisualizzata(int n);

// --- Twips ------------------------------------------------------------------

constexpr double kTwipsPerPixel = 15.0;  // 1440 twips an inch at 96 dpi
int Px(double twips);
double Twips(int pixel);
// Places `w` by the design table: left, top, width and height in twips.
void PosizionaTwips(QWidget* w, double left, double top, double width, double height);

// --- Windows ----------------------------------------------------------------

// Base of the four windows. The constructor builds the design values; Load
// runs right after it, on first reference; Unload runs when the window is
// closed by code or by its close box, after which the window is discarded.
class Finestra : public QWidget {
  Q_OBJECT

 public:
  explicit Finestra(const char* nome);
  bool Scaricata() const { return scaricata_; }

 signals:
  void Scaricamento();  // emitted once the window has unloaded

 protected:
  virtual void Load() {}
  virtual void Unload() {}
  // Runs each time the window is shown by code, also when it was already on screen.
  virtual void Activate() {}
  void closeEvent(QCloseEvent* evento) override;

 private:
  template <class F>
  friend F& Riferisci();
  friend void Mostra(QWidget& finestra);
  std::function<void()> dimentica_;
  bool scaricata_ = false;
};

namespace servizi_finestre_detail {
template <class F>
QPointer<F>& Istanza() {
  static QPointer<F> istanza;
  return istanza;
}
void Registra(Finestra* f);
}  // namespace servizi_finestre_detail

// The one instance of window F, loaded (constructed, then Load) when it is not.
template <class F>
F& Riferisci() {
  QPointer<F>& istanza = servizi_finestre_detail::Istanza<F>();
  if (!istanza) {
    F* f = new F();
    istanza = f;
    f->dimentica_ = [] { servizi_finestre_detail::Istanza<F>() = nullptr; };
    servizi_finestre_detail::Registra(f);
    static_cast<Finestra*>(f)->Load();
  }
  return *istanza;
}

// True while window F is loaded; never loads it.
template <class F>
bool Caricata() {
  return !servizi_finestre_detail::Istanza<F>().isNull();
}

// Show: modeless, returns at once; a window already shown comes to the front.
void Mostra(QWidget& finestra);
// Show 1: returns when the window has unloaded; the other windows take no input meanwhile.
void MostraModale(Finestra& finestra);
// Unload: runs the window's Unload handler and discards it.
void Scarica(Finestra& finestra);

// Number of windows loaded now. The program ends when it falls to zero.
int FinestreCaricate();
// Tests keep the application alive when their last window unloads.
void ImpostaUscitaAllaFine(bool esci);

// Runs one window event's work. A failed file operation is shown to the user
// in a message box; the program goes on.
void EseguiEvento(const std::function<void()>& lavoro);

// The program icon, carried by every window.
QIcon IconaProgramma();

// --- Message boxes ----------------------------------------------------------

constexpr int vbOKOnly = 0;
constexpr int vbYesNo = 4;
constexpr int vbCritical = 16;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
constexpr int vbOK = 1;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// A modal message box; `pulsanti` is vbOKOnly or vbYesNo, plus an icon flag.
// Without a title it shows the application title. Returns vbOK, vbYes or vbNo.
int MsgBox(const QString& testo, int pulsanti = vbOKOnly, const QString& titolo = QString());

// Test hook: while on, MsgBox shows nothing, records what it would have shown
// and answers with the next queued answer (vbOK or vbNo when none is queued).
namespace ProvaMsgBox {
struct Messaggio {
  QString testo;
  QString titolo;
  int pulsanti = 0;
};
void Attiva(bool attiva);
void RispostaSuccessiva(int risposta);
QList<Messaggio>& Mostrati();
}  // namespace ProvaMsgBox

// --- Controls ---------------------------------------------------------------

// A label whose Caption reads back exactly as it was set. It is shown as
// plain text; a carriage return (alone or before a line feed) starts a new line.
class Etichetta : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE ImpostaCaption)
  Q_PROPERTY(double LeftTwips READ LeftTwips WRITE ImpostaLeftTwips)

 public:
  Etichetta(const char* nome, const QString& caption, bool autoSize, QWidget* genitore);
  QString Caption() const { return caption_; }
  void ImpostaCaption(const QString& caption);
  double LeftTwips() const { return leftTwips_; }
  // Left in twips as computed, kept exactly; the widget goes to the nearest pixel.
  void ImpostaLeftTwips(double left);
  double WidthTwips() const { return Twips(width()); }

 private:
  QString caption_;
  bool autoSize_;
  double leftTwips_ = 0;
};

// Text box: the whole text is selected when it gets the focus; KeyPress hands
// the character code to its handler before the box takes the key.
class CasellaTesto : public QLineEdit {
  Q_OBJECT

 public:
  CasellaTesto(const char* nome, QWidget* genitore);

 signals:
  void KeyPress(qint16 codice);

 protected:
  void focusInEvent(QFocusEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
};

// Option button with KeyPress, as CasellaTesto.
class Opzione : public QRadioButton {
  Q_OBJECT

 public:
  Opzione(const char* nome, QWidget* genitore);

 signals:
  void KeyPress(qint16 codice);

 protected:
  void keyPressEvent(QKeyEvent* evento) override;
};

// The character code a key press hands to KeyPress (13 Enter, 27 Escape), or 0.
qint16 CodiceTasto(const QKeyEvent* evento);

// A button placed by the design table.
QPushButton* CreaPulsante(const char* nome, const QString& caption, double left, double top, double width,
                          double height, QWidget* genitore);
