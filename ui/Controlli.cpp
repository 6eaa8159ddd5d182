#include "ui/Controlli.h"

#include <QCollator>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyleOptionFocusRect>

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

constexpr QChar kPuntini = u'\u2026';

// True when `testo` drawn in `area` with `flag` stays inside it.
bool Entra(const QFontMetrics& metriche, const QRect& area, int flag, const QString& testo) {
  const QRect ingombro = metriche.boundingRect(area, flag, testo);
  return ingombro.width() <= area.width() && ingombro.height() <= area.height();
}

// The longest start of `testo` that, followed by an ellipsis, fits `area`.
QString Accorcia(const QFontMetrics& metriche, const QRect& area, int flag, const QString& testo) {
  qsizetype dentro = 0, fuori = testo.size();
  while (fuori - dentro > 1) {
    const qsizetype meta = (dentro + fuori) / 2;
    if (Entra(metriche, area, flag, testo.left(meta).trimmed() + kPuntini))
      dentro = meta;
    else
      fuori = meta;
  }
  return testo.left(dentro).trimmed() + kPuntini;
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
  Adatta();
  AggiornaNome();
}

void Etichetta::ImpostaLarghezzaMassima(int pixel) {
  larghezzaMassima_ = pixel;
  Adatta();
}

void Etichetta::Nomina(QWidget* controllo, const QString& riserva) {
  nominato_ = controllo;
  riserva_ = riserva;
  AggiornaNome();
}

void Etichetta::AggiornaNome() {
  if (!nominato_) return;
  QString nome = TestoMostrato(caption_).simplified();
  if (nome.endsWith(QLatin1Char(':'))) nome.chop(1);
  nominato_->setAccessibleName(nome.trimmed().isEmpty() ? riserva_ : nome.trimmed());
}

void Etichetta::Adatta() {
  if (adattando_) return;
  adattando_ = true;
  const QString intero = TestoMostrato(caption_);
  QString mostrato = intero;
  const QFontMetrics metriche(font());
  if (autoSize_) {
    setText(intero);
    QSize misura = sizeHint();
    if (larghezzaMassima_ > 0 && misura.width() > larghezzaMassima_) {
      // The label's own margins stay; the text gets the rest.
      const int bordi =
          misura.width() - metriche.boundingRect(QRect(), int(alignment()), intero).width();
      const QRect area(0, 0, larghezzaMassima_ - bordi, misura.height());
      mostrato = Accorcia(metriche, area, int(alignment()), intero);
      setText(mostrato);
      misura = sizeHint();
    }
    resize(misura);
  } else {
    const int flag = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    if (!Entra(metriche, contentsRect(), flag, intero))
      mostrato = Accorcia(metriche, contentsRect(), flag, intero);
    setText(mostrato);
  }
  // Shortened text: the whole one stays at hand, for the eye and the ear.
  const bool accorciato = mostrato != intero;
  setToolTip(accorciato ? intero : QString());
  // Each change of the name is told to screen readers: only a real one.
  const QString nome = accorciato ? intero : QString();
  if (accessibleName() != nome) setAccessibleName(nome);
  adattando_ = false;
}

void Etichetta::resizeEvent(QResizeEvent* evento) {
  QLabel::resizeEvent(evento);
  if (!autoSize_) Adatta();
}

void Etichetta::changeEvent(QEvent* evento) {
  QLabel::changeEvent(evento);
  if (evento->type() == QEvent::FontChange) Adatta();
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

void Opzione::ImpostaCaption(const QString& caption, int larghezzaMassima) {
  setText(caption);
  setToolTip(QString());
  int larghezza = qMax(width(), sizeHint().width());
  if (larghezza > larghezzaMassima) {
    // The indicator and its spacing stay; the caption gets the rest.
    const QFontMetrics metriche(font());
    const int contorno = sizeHint().width() - metriche.horizontalAdvance(caption);
    const QRect area(0, 0, larghezzaMassima - contorno, metriche.height());
    setText(Accorcia(metriche, area, int(Qt::AlignLeft | Qt::TextSingleLine), caption));
    setToolTip(caption);
    larghezza = larghezzaMassima;
  }
  resize(larghezza, height());
}

qint16 CodiceTasto(const QKeyEvent* evento) {
  switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kInvio;
    case Qt::Key_Escape:
      return kEsc;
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

Pulsante::Pulsante(const char* nome, const QString& caption, QWidget* genitore)
    : QPushButton(caption, genitore) {
  setObjectName(QString::fromLatin1(nome));
  // No button of the designs is a default button.
  setAutoDefault(false);
}

void Pulsante::keyPressEvent(QKeyEvent* evento) {
  const bool invio = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
  if (invio && !isDefault() && (evento->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    click();
    return;
  }
  QPushButton::keyPressEvent(evento);
}

QPushButton* CreaPulsante(const char* nome, const QString& caption, double left, double top,
                          double width, double height, QWidget* genitore) {
  auto* pulsante = new Pulsante(nome, caption, genitore);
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
  if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
    // As a double click on the row under the cursor: chosen first, then opened.
    QListWidgetItem* riga = currentItem();
    if (riga && !riga->isSelected()) {
      riga->setSelected(true);
      emit Click();
      if (FinestraScaricata(this)) return;
    }
    emit DblClick();
    return;
  }
  const QListWidgetItem* prima = selectedItems().value(0);
  QListWidget::keyPressEvent(evento);
  const QListWidgetItem* dopo = selectedItems().value(0);
  if (dopo && dopo != prima) emit Click();
}

void ListaOrdinata::mouseDoubleClickEvent(QMouseEvent* evento) {
  QListWidget::mouseDoubleClickEvent(evento);
  emit DblClick();
}

void ListaOrdinata::paintEvent(QPaintEvent* evento) {
  QListWidget::paintEvent(evento);
  // The focus is drawn on the current row; with none, around the whole list.
  if (!hasFocus() || currentIndex().isValid()) return;
  QPainter pittore(viewport());
  QStyleOptionFocusRect opzione;
  opzione.initFrom(this);
  opzione.rect = viewport()->rect().adjusted(1, 1, -1, -1);
  opzione.backgroundColor = palette().color(QPalette::Base);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opzione, &pittore, this);
}

void ListaOrdinata::focusInEvent(QFocusEvent* evento) {
  QListWidget::focusInEvent(evento);
  viewport()->update();
}

void ListaOrdinata::focusOutEvent(QFocusEvent* evento) {
  QListWidget::focusOutEvent(evento);
  viewport()->update();
}
