#include "ui/Controlli.h"

#include <QCollator>
#include <QKeyEvent>
#include <QLocale>

namespace {

// True when the handler that just ran has unloaded the control's window: the
// window is deleted only later, so the control itself is still there.
bool FinestraScaricata(const QWidget* controllo) {
  const auto* finestra = qobject_cast<const Finestra*>(controllo->window());
  return finestra && finestra->Scaricata();
}

const QCollator& CollazioneItaliana() {
  static const QCollator collazione = [] {
    QCollator c{QLocale(QLocale::Italian, QLocale::Italy)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collazione;
}

}  // namespace

QString TestoMostrato(QString caption) {
  caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  caption.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return caption;
}

Etichetta::Etichetta(const char* nome, const QString& caption, bool autoSize, QWidget* genitore)
    : QLabel(genitore), autoSize_(autoSize) {
  setObjectName(QString::fromLatin1(nome));
  // Captions come from the file and from the user: never interpreted as markup.
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(!autoSize);
  ImpostaCaption(caption);
}

void Etichetta::ImpostaCaption(const QString& caption) {
  caption_ = caption;
  setText(TestoMostrato(caption));
  if (autoSize_) resize(sizeHint());
}

void Etichetta::ImpostaLeftTwips(double left) {
  leftTwips_ = left;
  move(Px(left), y());
}

CasellaTesto::CasellaTesto(const char* nome, QWidget* genitore) : QLineEdit(genitore) {
  setObjectName(QString::fromLatin1(nome));
}

void CasellaTesto::focusInEvent(QFocusEvent* evento) {
  QLineEdit::focusInEvent(evento);
  selectAll();
}

void CasellaTesto::keyPressEvent(QKeyEvent* evento) {
  const qint16 codice = CodiceTasto(evento);
  if (codice) emit KeyPress(codice);
  // The handler may have unloaded the window; the key then goes nowhere.
  if (!FinestraScaricata(this)) QLineEdit::keyPressEvent(evento);
}

Opzione::Opzione(const char* nome, QWidget* genitore) : QRadioButton(genitore) {
  setObjectName(QString::fromLatin1(nome));
}

void Opzione::keyPressEvent(QKeyEvent* evento) {
  const qint16 codice = CodiceTasto(evento);
  if (codice) emit KeyPress(codice);
  if (!FinestraScaricata(this)) QRadioButton::keyPressEvent(evento);
}

qint16 CodiceTasto(const QKeyEvent* evento) {
  switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
      return 9;
    default:
      break;
  }
  const QString testo = evento->text();
  return testo.isEmpty() ? 0 : static_cast<qint16>(testo.at(0).unicode());
}

QPushButton* CreaPulsante(const char* nome, const QString& caption, double left, double top,
                          double width, double height, QWidget* genitore) {
  auto* pulsante = new QPushButton(caption, genitore);
  pulsante->setObjectName(QString::fromLatin1(nome));
  pulsante->setAutoDefault(false);
  PosizionaTwips(pulsante, left, top, width, height);
  return pulsante;
}

bool RigaOrdinata::operator<(const QListWidgetItem& altra) const {
  const int confronto = CollazioneItaliana().compare(text(), altra.text());
  // Rows that differ only in case still get one fixed order.
  return confronto != 0 ? confronto < 0 : text() < altra.text();
}

ListaOrdinata::ListaOrdinata(const char* nome, QWidget* genitore) : QListWidget(genitore) {
  setObjectName(QString::fromLatin1(nome));
  setSortingEnabled(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemClicked, this, &ListaOrdinata::Click);
}

void ListaOrdinata::AddItem(const QString& testo) { addItem(new RigaOrdinata(testo)); }

QString ListaOrdinata::Text() const {
  const QList<QListWidgetItem*> scelte = selectedItems();
  return scelte.isEmpty() ? QString() : scelte.first()->text();
}

void ListaOrdinata::keyPressEvent(QKeyEvent* evento) {
  const QListWidgetItem* prima = selectedItems().value(0);
  QListWidget::keyPressEvent(evento);
  const QListWidgetItem* dopo = selectedItems().value(0);
  if (dopo && dopo != prima) emit Click();
}

void ListaOrdinata::mouseDoubleClickEvent(QMouseEvent* evento) {
  QListWidget::mouseDoubleClickEvent(evento);
  emit DblClick();
}
