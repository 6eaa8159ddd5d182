#include "ui/MessaggiBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "ui/Controlli.h"
#include "ui/Finestre.h"

namespace {

struct StatoProvaMsgBox {
  bool attiva = false;
  QList<int> risposte;
  QList<ProvaMsgBox::Messaggio> mostrati;
  std::function<void(const ProvaMsgBox::Messaggio&)> alMostrare;
};

StatoProvaMsgBox& Prova() {
  static StatoProvaMsgBox stato;
  return stato;
}

// The window the user is working in, which the message belongs to; none when
// no window of the program is on screen yet.
QWidget* FinestraDelMessaggio() {
  for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
    const auto* finestra = qobject_cast<const Finestra*>(w);
    if (w && w->isVisible() && !(finestra && finestra->Scaricata())) return w;
  }
  return nullptr;
}

int Mostra(const QString& testo, int pulsanti, const QString& titolo,
           std::optional<ErroreArchivio::Causa> motivo) {
  const QString titoloMostrato = titolo.isEmpty() ? TitoloApplicazione() : titolo;
  const bool siNo = (pulsanti & 0x0F) == vbYesNo;
  StatoProvaMsgBox& prova = Prova();
  if (prova.attiva) {
    prova.mostrati.append({testo, titoloMostrato, pulsanti, motivo});
    if (prova.alMostrare) prova.alMostrare(prova.mostrati.last());
    if (!prova.risposte.isEmpty()) return prova.risposte.takeFirst();
    return siNo ? vbNo : vbOK;
  }
  // Opened over the window that raised it. Its owner could go while it is
  // open, taking the box along: the box is then not deleted twice.
  QPointer<QMessageBox> box = new QMessageBox(FinestraDelMessaggio());
  box->setWindowTitle(titoloMostrato);
  box->setWindowIcon(IconaProgramma());
  box->setTextFormat(Qt::PlainText);
  box->setText(TestoMostrato(testo));
  // What a screen reader says on opening: the title, then the message.
  box->setAccessibleName(titoloMostrato);
  box->setAccessibleDescription(TestoMostrato(testo));
  switch (pulsanti & 0xF0) {
    case vbCritical:
      box->setIcon(QMessageBox::Critical);
      break;
    case vbExclamation:
      box->setIcon(QMessageBox::Warning);
      break;
    case vbInformation:
      box->setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  if (siNo) {
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::No);
    // The program's texts are Italian; the toolkit's own buttons would not be.
    box->button(QMessageBox::Yes)->setText(QStringLiteral("Sì"));
    box->button(QMessageBox::No)->setText(QStringLiteral("No"));
  } else {
    box->setStandardButtons(QMessageBox::Ok);
  }
  const int risposta = box->exec();
  delete box;
  if (!siNo) return vbOK;
  return risposta == QMessageBox::Yes ? vbYes : vbNo;
}

}  // namespace

int MsgBox(const QString& testo, int pulsanti, const QString& titolo) {
  return Mostra(testo, pulsanti, titolo, std::nullopt);
}

void MsgBoxErrore(const ErroreArchivio& errore) {
  Mostra(errore.Messaggio(), vbOKOnly | vbCritical, QString(), errore.Motivo());
}

void ProvaMsgBox::Attiva(bool attiva) {
  Prova() = StatoProvaMsgBox{};
  Prova().attiva = attiva;
}

void ProvaMsgBox::RispostaSuccessiva(int risposta) { Prova().risposte.append(risposta); }

void ProvaMsgBox::AlMostrare(std::function<void(const Messaggio&)> azione) {
  Prova().alMostrare = std::move(azione);
}

QList<ProvaMsgBox::Messaggio>& ProvaMsgBox::Mostrati() { return Prova().mostrati; }
