#pragma once

#include <QAccessible>
#include <QWidget>

// Gives `controllo` the role `ruolo` for screen readers (a window, a status
// line, a separator); a label keeps its text as its name.
void ImpostaRuoloAccessibile(QWidget* controllo, QAccessible::Role ruolo);
