#include "supporto/Finestre.h"

#include <QtTest>

#include "windows/frmMain.h"
#include "windows/frmModifica.h"
#include "windows/frmCerca.h"
#include "ui/Controlli.h"
#include "ui/MessaggiBox.h"

namespace Gui {

QString Caption(const QWidget& finestra, const char* nome) {
  auto* e = finestra.findChild<Etichetta*>(QString::fromLatin1(nome));
  return e ? e->Caption() : QStringLiteral("<missing %1>").arg(QLatin1String(nome));
}

void Digita(QWidget* w, const QString& testo) {
  for (QChar c : testo)
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c),
                        Qt::NoModifier);
}

void ScriviTermine(QWidget& cerca, const QString& testo) {
  auto* box = cerca.findChild<QLineEdit*>(QStringLiteral("txtCerca"));
  box->setFocus();
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  Digita(box, testo);
}

void Cerca(QWidget& cerca, const QString& testo, bool itaIng) {
  QTest::mouseClick(cerca.findChild<QRadioButton*>(itaIng ? QStringLiteral("optItaIng")
                                                          : QStringLiteral("optIngIta")),
                    Qt::LeftButton);
  ScriviTermine(cerca, testo);
  QTest::keyClick(cerca.findChild<QLineEdit*>(QStringLiteral("txtCerca")), Qt::Key_Return);
}

void ClicRiga(QWidget& cerca, int riga, bool doppio) {
  auto* lista = cerca.findChild<QListWidget*>(QStringLiteral("lstTrad"));
  QListWidgetItem* item = lista->item(riga);
  QVERIFY(item);
  lista->scrollToItem(item);
  const QPoint punto = lista->visualItemRect(item).center();
  // A double click arrives as press, release, double click, release.
  QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, punto);
  if (doppio) {
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, punto);
    QTest::mouseRelease(lista->viewport(), Qt::LeftButton, {}, punto);
  }
}

FrmCerca* ApriRicerca(bool aggiungi) {
  FrmMain& main = Riferisci<FrmMain>();
  Mostra(main);
  QTest::mouseClick(aggiungi ? main.cmdCercaAggiungi : main.cmdCerca, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!Caricata<FrmCerca>() || Caricata<FrmMain>()) return nullptr;
  FrmCerca* f = &Riferisci<FrmCerca>();
  if (!QTest::qWaitForWindowActive(f)) return nullptr;
  return f;
}

EsitoProgramma EseguiComeProgramma(const QList<std::function<void()>>& tappe, int intervalloMs,
                                   int limiteMs) {
  EsitoProgramma esito;
  // Timers bound to this object die with it: nothing pending reaches a later test.
  QObject contesto;
  std::function<void()> prossima = [&] {
    if (esito.tappe >= tappe.size()) return;
    tappe[esito.tappe++]();
    QTimer::singleShot(intervalloMs, &contesto, prossima);
  };
  QTimer::singleShot(0, &contesto, prossima);
  QTimer::singleShot(limiteMs, &contesto, [] { QCoreApplication::exit(1); });
  PreparaApplicazione();
  ImpostaUscitaAllaFine(true);
  esito.terminato = QApplication::exec() == 0;
  ImpostaUscitaAllaFine(false);
  return esito;
}

GiroTab Tab(int passi) {
  GiroTab giro;
  QPointer<QWidget> prima = QApplication::focusWidget();
  giro.ordine << (prima ? prima->objectName() : QStringLiteral("<none>"));
  for (int i = 0; i < passi && prima; ++i) {
    const QImage conFuoco = prima->grab().toImage();
    QTest::keyClick(prima, Qt::Key_Tab);
    QWidget* dopo = QApplication::focusWidget();
    if (dopo != prima && prima->grab().toImage() == conFuoco)
      giro.senzaSegno << prima->objectName();
    giro.ordine << (dopo ? dopo->objectName() : QStringLiteral("<none>"));
    prima = dopo;
  }
  return giro;
}

namespace {

void Visita(QAccessibleInterface* nodo, QMap<QString, Accessibile>& albero) {
  if (!nodo || !nodo->isValid()) return;
  const QString nome = nodo->object() ? nodo->object()->objectName() : QString();
  if (!nome.isEmpty() && !nome.startsWith(QStringLiteral("qt_")) && !albero.contains(nome))
    albero.insert(nome, {int(nodo->role()), nodo->text(QAccessible::Name),
                         nodo->text(QAccessible::Description)});
  for (int i = 0; i < nodo->childCount(); ++i) Visita(nodo->child(i), albero);
}

}  // namespace

QMap<QString, Accessibile> AlberoAccessibile(QWidget& finestra) {
  QMap<QString, Accessibile> albero;
  Visita(QAccessible::queryAccessibleInterface(&finestra), albero);
  return albero;
}

QStringList DifferenzeAccessibili(const QMap<QString, Accessibile>& albero,
                                  const QList<AccessibileAtteso>& attesi) {
  QStringList differenze;
  for (const AccessibileAtteso& a : attesi) {
    if (!albero.contains(a.controllo)) {
      differenze << a.controllo + QStringLiteral(": missing");
      continue;
    }
    const Accessibile& trovato = albero[a.controllo];
    if (trovato.ruolo != a.ruolo || trovato.nome != a.nome)
      differenze << QStringLiteral("%1: role %2 name \"%3\", expected role %4 name \"%5\"")
                        .arg(a.controllo)
                        .arg(trovato.ruolo)
                        .arg(trovato.nome)
                        .arg(a.ruolo)
                        .arg(a.nome);
  }
  return differenze;
}

FrmModifica* Editor() { return Caricata<FrmModifica>() ? &Riferisci<FrmModifica>() : nullptr; }

}  // namespace Gui
