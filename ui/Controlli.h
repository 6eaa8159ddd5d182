#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include "ui/Finestre.h"

// The controls the windows are made of, with the properties and events the
// windows' handlers use.

// A caption as a label shows it: a carriage return, alone or before a line
// feed, starts a new line.
QString TestoMostrato(QString caption);

// A label whose Caption reads back exactly as it was set. It is shown as
// plain text; a carriage return (alone or before a line feed) starts a new line.
class Etichetta : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE ImpostaCaption)
  Q_PROPERTY(double LeftTwips READ LeftTwips WRITE ImpostaLeftTwips)

 public:
  Etichetta(const char* nome, const QString& caption, bool autoSize, QWidget* genitore);
  QString Caption() const { return caption_; }
  void ImpostaCaption(const QString& caption);
  double LeftTwips() const { return leftTwips_; }
  // Left in twips as computed, kept exactly; the widget goes to the nearest pixel.
  void ImpostaLeftTwips(double left);
  double WidthTwips() const { return Twips(width()); }

 private:
  QString caption_;
  bool autoSize_;
  double leftTwips_ = 0;
};

// Text box: the whole text is selected when it gets the focus; KeyPress hands
// the character code to its handler before the box takes the key.
class CasellaTesto : public QLineEdit {
  Q_OBJECT

 public:
  CasellaTesto(const char* nome, QWidget* genitore);

 signals:
  void KeyPress(qint16 codice);

 protected:
  void focusInEvent(QFocusEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
};

// Option button with KeyPress, as CasellaTesto.
class Opzione : public QRadioButton {
  Q_OBJECT

 public:
  Opzione(const char* nome, QWidget* genitore);

 signals:
  void KeyPress(qint16 codice);

 protected:
  void keyPressEvent(QKeyEvent* evento) override;
};

// The character code a key press hands to KeyPress (13 Enter, 27 Escape), or 0.
qint16 CodiceTasto(const QKeyEvent* evento);

// A button placed by the design table.
QPushButton* CreaPulsante(const char* nome, const QString& caption, double left, double top,
                          double width, double height, QWidget* genitore);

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
