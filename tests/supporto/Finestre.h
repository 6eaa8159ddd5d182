#pragma once

#include <QAccessible>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

class QWidget;
class FrmCerca;
class FrmModifica;

// Driving the real windows as a user does, for the GUI tests.
namespace Gui {

// The caption of the label `nome` of a window, or a text saying it is missing.
QString Caption(const QWidget& finestra, const char* nome);

// Types `testo` key by key; unlike QTest::keyClicks it takes accented letters.
void Digita(QWidget* w, const QString& testo);
// Replaces the search text by typing.
void ScriviTermine(QWidget& cerca, const QString& testo);
// Chooses the direction with the mouse, types the term and presses Enter in the box.
void Cerca(QWidget& cerca, const QString& testo, bool itaIng);
// Clicks (or double-clicks) row `riga` of the result list.
void ClicRiga(QWidget& cerca, int riga, bool doppio = false);
// Shows the main window on the current program folder and presses "Cerca"
// (or "Cerca e Aggiungi"); the search window, or nullptr when it did not open.
FrmCerca* ApriRicerca(bool aggiungi = false);
// The editor when it is loaded, without loading it.
FrmModifica* Editor();

// One walk through a window by Tab, from the control that has the focus.
struct GiroTab {
  QStringList ordine;      // objectName of the focused control at the start and after each Tab
  QStringList senzaSegno;  // controls that looked the same with and without the focus
};
// Presses Tab `passi` times on whatever has the focus. Each control is grabbed
// while it has the focus and again once the focus has left it.
GiroTab Tab(int passi);

// What a screen reader is told about one control.
struct Accessibile {
  int ruolo = -1;  // QAccessible::Role
  QString nome;
  QString descrizione;
};
// The window's accessible tree, walked from the window down, by objectName
// (controls the window names only; the toolkit's inner parts are left out).
QMap<QString, Accessibile> AlberoAccessibile(QWidget& finestra);
// A control as a screen reader should meet it.
struct AccessibileAtteso {
  QString controllo;  // objectName
  int ruolo;          // QAccessible::Role
  QString nome;
};
// How the tree differs from `attesi`, one line per control; empty when it does not.
QStringList DifferenzeAccessibili(const QMap<QString, Accessibile>& albero,
                                  const QList<AccessibileAtteso>& attesi);

// How a run of the program's own event loop went.
struct EsitoProgramma {
  int tappe = 0;           // steps that ran before the event loop ended
  bool terminato = false;  // the program ended by itself, not by the time limit
};

// Runs `tappe` one after the other inside the program's real event loop
// (QApplication::exec) with its real rule for ending: the program ends when
// no window is loaded any more. Each step starts `intervalloMs` after the
// previous one returned, so that what it set off has happened. The loop is
// stopped after `limiteMs` at the latest; steps still pending then do not
// run. A program that ends too early runs fewer steps than given.
EsitoProgramma EseguiComeProgramma(const QList<std::function<void()>>& tappe, int intervalloMs = 50,
                                   int limiteMs = 5000);

}  // namespace Gui
