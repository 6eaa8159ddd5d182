#include "ui/MessaggiBox.h"

#include <QMessageBox>
#include <QPushButton>

#include "ui/Controlli.h"
#include "ui/Finestre.h"

namespace {

struct StatoProvaMsgBox {
  bool attiva = false;
  QList<int> risposte;
  QList<ProvaMsgBox::Messaggio> mostrati;
};

StatoProvaMsgBox& Prova() {
  static StatoProvaMsgBox stato;
  return stato;
}

}  // namespace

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
    case vbCritical:
      box.setIcon(QMessageBox::Critical);
      break;
    case vbExclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case vbInformation:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  if (siNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    // The program's texts are Italian; the toolkit's own buttons would not be.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Sì"));
    box.button(QMessageBox::No)->setText(QStringLiteral("No"));
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  const int risposta = box.exec();
  if (!siNo) return vbOK;
  return risposta == QMessageBox::Yes ? vbYes : vbNo;
}

void ProvaMsgBox::Attiva(bool attiva) {
  Prova() = StatoProvaMsgBox{};
  Prova().attiva = attiva;
}

void ProvaMsgBox::RispostaSuccessiva(int risposta) { Prova().risposte.append(risposta); }

QList<ProvaMsgBox::Messaggio>& ProvaMsgBox::Mostrati() { return Prova().mostrati; }
