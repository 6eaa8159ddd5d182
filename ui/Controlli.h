#pragma once

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include "ui/Accessibilita.h"
#include "ui/Finestre.h"

// The controls the windows are made of, with the properties and events the
// windows' handlers use.

// A caption as a label shows it: a carriage return, alone or before a line
// feed, starts a new line.
QString TestoMostrato(QString caption);

// A label whose Caption reads back exactly as it was set. It is shown as
// plain text; a carriage return (alone or before a line feed) starts a new line.
// A caption its box cannot hold (a larger font, a long name) is shown
// shortened with an ellipsis, never silently cut: the whole text is then its
// tooltip and what a screen reader reads.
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
  // An auto-size label grows no wider than this, in pixels (0: no limit).
  void ImpostaLarghezzaMassima(int pixel);
  // This label names `controllo` (the box under it) for screen readers: the
  // name follows the caption, without its closing colon; `riserva` when the
  // caption has no words of its own.
  void Nomina(QWidget* controllo, const QString& riserva);

 protected:
  void resizeEvent(QResizeEvent* evento) override;
  void changeEvent(QEvent* evento) override;

 private:
  // Shows the caption, shortened when the box cannot hold it.
  void Adatta();
  void AggiornaNome();

  QString caption_;
  bool autoSize_;
  double leftTwips_ = 0;
  int larghezzaMassima_ = 0;
  QPointer<QWidget> nominato_;
  QString riserva_;
  bool adattando_ = false;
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
  // Shows `caption`, widening the control to fit it up to `larghezzaMassima`
  // pixels (never narrower than now); a longer caption ends in an ellipsis,
  // whole in the tooltip.
  void ImpostaCaption(const QString& caption, int larghezzaMassima);

 signals:
  void KeyPress(qint16 codice);

 protected:
  void keyPressEvent(QKeyEvent* evento) override;
};

// Character codes KeyPress hands on for Enter and Escape.
constexpr qint16 kInvio = 13;
constexpr qint16 kEsc = 27;
// The character code a key press hands to KeyPress (kInvio, kEsc, ...), or 0.
qint16 CodiceTasto(const QKeyEvent* evento);

// A button: Enter pressed on it clicks it, as Space does.
class Pulsante : public QPushButton {
  Q_OBJECT

 public:
  Pulsante(const char* nome, const QString& caption, QWidget* genitore);

 protected:
  void keyPressEvent(QKeyEvent* evento) override;
};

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
// clears or fills the list; DblClick from any double click on it, and from
// Enter, which first chooses the row under the cursor as a click would.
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
  void paintEvent(QPaintEvent* evento) override;
  void focusInEvent(QFocusEvent* evento) override;
  void focusOutEvent(QFocusEvent* evento) override;
};
