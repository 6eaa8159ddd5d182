#pragma once

#include <QListWidget>
#include <QListWidgetItem>

#include "app/ServiziFinestre.h"

// A row of a sorted list, ordered as an Italian reader expects: letter case
// ignored, accented letters beside their plain ones.
class RigaOrdinata : public QListWidgetItem {
 public:
  explicit RigaOrdinata(const QString& testo) : QListWidgetItem(testo) {}
  bool operator<(const QListWidgetItem& altra) const override;
};

// A list box that keeps its rows sorted. Click comes from the user choosing a
// row (a mouse click, or the keys moving the selection), never from code that
// clears or fills the list; DblClick from any double click on it.
class ListaOrdinata : public QListWidget {
  Q_OBJECT

 public:
  ListaOrdinata(const char* nome, QWidget* genitore);
  void AddItem(const QString& testo);
  // The selected row's text, empty when no row is selected.
  QString Text() const;

 signals:
  void Click();
  void DblClick();

 protected:
  void keyPressEvent(QKeyEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;
};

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

 protected:
  void Load() override;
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
};
