#pragma once

#include <QList>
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
