#pragma once

#include <QList>
#include <QString>

// Modal message boxes, with OK or with Yes and No, in Italian.

constexpr int vbOKOnly = 0;
constexpr int vbYesNo = 4;
constexpr int vbCritical = 16;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
constexpr int vbOK = 1;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// A modal message box; `pulsanti` is vbOKOnly or vbYesNo, plus an icon flag.
// Without a title it shows the application title. Yes is the default button
// and Escape answers No. Returns vbOK, vbYes or vbNo.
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
