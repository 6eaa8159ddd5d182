#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// The life cycle of the windows: one instance per window, loaded on first
// reference; modeless and modal showing; unloading; the program's end when no
// window is left; the one place where a failed file operation reaches the user.
// Also the facts about the program the windows show, and positions in twips.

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

// The program icon, carried by every window.
QIcon IconaProgramma();

// --- Twips ------------------------------------------------------------------

constexpr double kTwipsPerPixel = 15.0;  // 1440 twips an inch at 96 dpi
// The point size of the desktop font the designs' boxes hold their texts in.
constexpr double kPuntiProgetto = 9.0;
// How much larger than that the desktop's font is (1 when not larger): every
// position and size grows with it, so that larger texts still fit their boxes.
double FattoreCarattere();
// Twips to pixels and back, at the desktop font's size.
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
  // True once the window has unloaded; it is deleted later, at the next turn
  // of the event loop, so code still running for it can ask.
  bool Scaricata() const { return scaricata_; }

 signals:
  void Scaricamento();  // emitted once the window has unloaded

 protected:
  virtual void Load() {}
  // Asked before every unload, by code or by the close box: false keeps the
  // window loaded and nothing else happens.
  virtual bool QueryUnload() { return true; }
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
// Unload: runs the window's Unload handler and discards it. False when the
// window refused to unload and is still loaded.
bool Scarica(Finestra& finestra);

// The program's main window, the one a window that stands in for it returns
// to when it closes. The main window's type names itself here when it is
// made, so that the windows it opens need not know it.
void RegistraFinestraPrincipale(std::function<Finestra&()> riferisci);
// Loads the main window if needed and shows it; nothing when none was named.
void MostraFinestraPrincipale();

// The program's own rules, set once at start: its name, and that it ends when
// no window is loaded any more (not when the toolkit sees no window on screen).
void PreparaApplicazione();

// Number of windows loaded now. The program ends when it falls to zero and
// stays there until the running event has finished: a window that unloads
// another one and then loads a third does not end it.
int FinestreCaricate();
// Tests keep the application alive when their last window unloads.
void ImpostaUscitaAllaFine(bool esci);

// Runs one window event's work. A failed file operation is shown to the user
// in a message box; the program goes on.
void EseguiEvento(const std::function<void()>& lavoro);

// Connects `segnale` of `controllo` to the handler `gestore` of `finestra`,
// run through EseguiEvento with the signal's arguments it takes.
template <class Controllo, class Segnale, class F, class... Arg>
void CollegaEvento(Controllo* controllo, Segnale segnale, F* finestra, void (F::*gestore)(Arg...)) {
  QObject::connect(controllo, segnale, finestra, [finestra, gestore](Arg... argomenti) {
    EseguiEvento([&] { (finestra->*gestore)(argomenti...); });
  });
}
