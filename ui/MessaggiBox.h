#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "dictionary/ErroreArchivio.h"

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

// A failed file operation told to the user: its message, with OK and the
// error icon.
void MsgBoxErrore(const ErroreArchivio& errore);

// Test hook: while on, MsgBox shows nothing, records what it would have shown
// and answers with the next queued answer (vbOK or vbNo when none is queued).
namespace ProvaMsgBox {
struct Messaggio {
  QString testo;
  QString titolo;
  int pulsanti = 0;
  // The reason of the error the box told, so that a test knows which failure
  // it was without reading the wording; empty for any other box.
  std::optional<ErroreArchivio::Causa> motivo;
};
void Attiva(bool attiva);
void RispostaSuccessiva(int risposta);
QList<Messaggio>& Mostrati();
// Runs `azione` as each box is recorded, while the window that asked waits for
// its answer: what the user sees behind the box can be checked then.
void AlMostrare(std::function<void(const Messaggio&)> azione);
}  // namespace ProvaMsgBox
