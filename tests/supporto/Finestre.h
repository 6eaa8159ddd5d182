#pragma once

#include <QString>

class QWidget;
class FrmCerca;
class FrmModifica;

// Driving the real windows as a user does, for the GUI tests.
namespace Gui {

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

}  // namespace Gui
