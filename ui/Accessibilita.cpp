#include "ui/Accessibilita.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace {

const char kRuolo[] = "quirloRuoloAccessibile";

// A control whose role the window chose; a label is named by its text.
class AccessibileConRuolo : public QAccessibleWidget {
 public:
  AccessibileConRuolo(QWidget* controllo, QAccessible::Role ruolo)
      : QAccessibleWidget(controllo, ruolo) {}
  QString text(QAccessible::Text tipo) const override {
    const auto* etichetta = qobject_cast<const QLabel*>(widget());
    if (tipo == QAccessible::Name && etichetta && widget()->accessibleName().isEmpty())
      return etichetta->text();
    return QAccessibleWidget::text(tipo);
  }
};

QAccessibleInterface* FabbricaRuoli(const QString&, QObject* oggetto) {
  if (!oggetto || !oggetto->isWidgetType()) return nullptr;
  const QVariant ruolo = oggetto->property(kRuolo);
  if (!ruolo.isValid()) return nullptr;
  return new AccessibileConRuolo(static_cast<QWidget*>(oggetto),
                                 static_cast<QAccessible::Role>(ruolo.toInt()));
}

}  // namespace

void ImpostaRuoloAccessibile(QWidget* controllo, QAccessible::Role ruolo) {
  static const bool installata = [] {
    QAccessible::installFactory(FabbricaRuoli);
    return true;
  }();
  Q_UNUSED(installata);
  controllo->setProperty(kRuolo, int(ruolo));
  // An interface the toolkit made before, when the control was built, would
  // keep the old role: it is dropped, and the next query makes the new one.
  QAccessibleInterface* vecchia = QAccessible::queryAccessibleInterface(controllo);
  if (vecchia && vecchia->role() != ruolo)
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(vecchia));
}
