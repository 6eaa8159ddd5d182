#pragma once

#include <QList>
#include <QTimer>

#include "search/Suggerimenti.h"
#include "ui/Controlli.h"
#include "ui/MessaggiBox.h"

class FrmModifica;

// The search window: looks a term up in either direction, lists the
// translations, shows their notes and leads to the editor. The dictionary is
// open as handle 1 for as long as the window is loaded.
class FrmCerca : public Finestra {
  Q_OBJECT

 public:
  FrmCerca();

  Etichetta* Label1;
  CasellaTesto* txtCerca;
  Opzione* optIngIta;
  Opzione* optItaIng;
  ListaOrdinata* lstTrad;
  QPushButton* cmdCerca;
  Etichetta* lblStatus;
  Etichetta* lblNota;
  // Shown below the designed controls, the window growing to hold them, only
  // while there is something to offer: while typing, the terms that begin
  // with the text; after a search, near terms when it found nothing, the other
  // terms of a form when it found some.
  Etichetta* lblSuggerimenti;
  QListWidget* lstSuggerimenti;
  // Completes the text once the keystroke has been drawn; each keystroke
  // starts it again, so only the last one's completion runs.
  QTimer* tmrCompletamento;
  // Adds a search's phrases to the strip once its rows and suggestions have
  // been drawn, a scan of its own; typing or another search stops it.
  QTimer* tmrEspressioni;

 protected:
  void Load() override;
  bool QueryUnload() override;
  void Unload() override;

 private:
  void cmdCerca_Click();
  void txtCerca_Change();
  void txtCerca_KeyPress(qint16 codice);
  void optIngIta_KeyPress(qint16 codice);
  void optItaIng_KeyPress(qint16 codice);
  void lstTrad_Click();
  void lstTrad_DblClick();
  void Cerca();
  // Names the two directions after Lingua1 and Lingua2.
  void NominaDirezioni();
  // The dictionary was replaced on disk: the results were the old file's.
  void DopoRiapertura();
  // Offers `suggerimenti` below the designed controls, as completions of the
  // text being typed or as a search's suggestions; none: the window as designed.
  void MostraSuggerimenti(const QList<Suggerimento>& suggerimenti, bool completamenti = false);
  // Offers the terms that begin with the text typed so far.
  void Completa();
  bool completando_ = false;  // the strip holds completions
  // Appends to the strip the phrases of the words of the last search.
  void AggiungiEspressioni();
  QStringList paroleEspressioni_;  // of the last search
  Direzione direzioneEspressioni_ = Direzione::ItaIng;
  // Searches suggestion `riga` in its direction, as if typed.
  void CercaSuggerimento(int riga);
  bool eventFilter(QObject* oggetto, QEvent* evento) override;
  QList<Suggerimento> suggerimenti_;
  // Shows the editor, whose save may give the file the language names it lacked.
  void MostraEditor(FrmModifica& editor);
};
