#pragma once

#include "dictionary/Voce.h"
#include "ui/Controlli.h"
#include "ui/MessaggiBox.h"

// The start-up window: the entry count, the dictionary's author, and the
// buttons that lead to everything else.
class FrmMain : public Finestra {
  Q_OBJECT

 public:
  FrmMain();

  // Rewrites the count and author labels and centres them on the outer width.
  void AggiornaEtichette();

  QPushButton* cmdCerca;
  QPushButton* cmdCercaAggiungi;
  Etichetta* lblRecord;
  QPushButton* cmdInfo;
  Etichetta* lblAutore;
  QPushButton* cmdExport;
  QPushButton* cmdAdd;

 protected:
  void Load() override;
  void showEvent(QShowEvent* evento) override;

 private:
  void cmdCerca_Click();
  void cmdCercaAggiungi_Click();
  void cmdAdd_Click();
  void cmdExport_Click();
  void cmdInfo_Click();
  void Centra(Etichetta* etichetta);
  // Counts the dictionary open as `handle` and reads the names in its header;
  // returns what to tell the user about the file, empty when nothing.
  QString LeggiDizionario(int handle);
  // LeggiDizionario, telling the user, when the last count failed.
  void RileggiSeNonLetto(int handle);

  Voce Intestazione;
  // NumRecord, Autore and the labels come from a count of the file that
  // succeeded; false after a failed open or count.
  bool letto_ = false;
};
