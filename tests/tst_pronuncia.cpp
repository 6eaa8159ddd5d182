/*
 * Drives the pronunciation feature from its pure rules up to real processes: choice of voice and
 * language, command line, IPA output, then the search window with Ctrl+P and the context menus.
 * init installs a hook that records launch requests in richieste_ instead of starting a program,
 * and cleanup removes it. PathDiProva decides whether an espeak-ng can be found, so it has to be
 * alive before the request is made. The last two tests drop the hook to run the real launcher on
 * scripts, and follow the processes by their ids.
 */
#include <signal.h>

#include <QMenu>
#include <QtTest>

#include "search/Pronuncia.h"
#include "supporto/Finestre.h"
#include "supporto/Fixture.h"
#include "ui/Controlli.h"
#include "ui/MessaggiBox.h"
#include "windows/Ascolto.h"
#include "windows/Modulo1.h"
#include "windows/frmCerca.h"

using namespace Gui;

namespace {

using Voce_ = std::optional<QString>;

// "door" has two translations on purpose: searched from English it fills row 0 with "porta" and
// row 1 with "uscio", so a test can tell the chosen row from the first one.
QList<Voce> Voci() {
  return {{QStringLiteral("cane"), QStringLiteral("dog"), QStringLiteral("Animale domestico.")},
          {QStringLiteral("gatto"), QStringLiteral("cat"), {}},
          {QStringLiteral("porta"), QStringLiteral("door"), {}},
          {QStringLiteral("uscio"), QStringLiteral("door"), {}}};
}

// While it lives, PATH is one folder of its own, holding an espeak-ng that is
// the script `testo`, or none when `testo` is empty.
class PathDiProva {
 public:
  // PATH belongs to the whole process and is replaced, not extended, so an espeak-ng installed on
  // the system can't be found by mistake. Scripts given here must therefore name other programs by
  // full path.
  explicit PathDiProva(const QByteArray& testo) : prima_(qgetenv("PATH")) {
    if (!testo.isEmpty()) {
      QFile f(Programma());
      f.open(QIODevice::WriteOnly);
      f.write(testo);
      f.close();
      // Without the execute permission the script could not be started, and the tests would take
      // the path of a missing program.
      f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", dir_.path().toLocal8Bit());
  }
  // Runs also when a failed check returns early from the test, so the next test finds the old PATH
  // again.
  ~PathDiProva() { qputenv("PATH", prima_); }
  QString Programma() const { return dir_.filePath(QStringLiteral("espeak-ng")); }
  QString File(const QString& nome) const { return dir_.filePath(nome); }

 private:
  QTemporaryDir dir_;
  QByteArray prima_;
};

// An espeak-ng that is never run: the requests go to the test's hook.
const QByteArray kMaiEseguito = "#!/bin/sh\nexit 0\n";

// One launch as the hook received it: the program's path and its arguments, already split, with no
// shell in between.
struct Richiesta {
  QString programma;
  QStringList argomenti;
};

// The key goes to the control that has the focus, as from a real keyboard, so the shortcut has to
// work from wherever the previous steps left it. A failed check here returns from this helper
// only; the calling test goes on.
void PremiCtrlP() {
  QWidget* dove = QApplication::focusWidget();
  QVERIFY(dove);
  QTest::keyClick(dove, Qt::Key_P, Qt::ControlModifier);
}

// What the window shows, which a request for the pronunciation leaves alone.
QStringList Stato(FrmCerca& f) {
  QStringList stato{f.txtCerca->text(), f.lblStatus->Caption(), f.lblNota->Caption(),
                    f.optItaIng->isChecked() ? QStringLiteral("ItaIng") : QStringLiteral("IngIta"),
                    f.lstTrad->Text()};
  // The text of each row is included, so a list that was refilled or reordered shows up even if
  // its current row reads the same.
  for (int i = 0; i < f.lstTrad->count(); ++i) stato << f.lstTrad->item(i)->text();
  return stato;
}

// The context menu `nome` once it is on screen, or nullptr.
QMenu* MenuAperto(FrmCerca& f, const char* nome) {
  // The menu is looked up again at each turn, because it may be created only while the wait runs
  // the event loop. If the wait times out with a menu that exists but stays hidden, the result is
  // still nullptr.
  QMenu* menu = nullptr;
  const bool aperto = QTest::qWaitFor([&] {
    menu = f.findChild<QMenu*>(QString::fromLatin1(nome));
    return menu && menu->isVisible();
  });
  return aperto ? menu : nullptr;
}

// A right click as the platform delivers it, to the window: the toolkit
// turns it into the request for a context menu.
void ClicDestro(QWidget* w, const QPoint& punto) {
  // The point is given in the control's coordinates and has to be moved into the window's. The
  // native window must already exist, so this works only once the form has been shown.
  QTest::mouseClick(w->window()->windowHandle(), Qt::RightButton, {}, w->mapTo(w->window(), punto));
}
// The Menu key: the request the platform makes of it (the offscreen one
// makes none), for the control with the focus.
void TastoMenu(QWidget* w) {
  const QPoint punto = w->rect().center();
  QContextMenuEvent richiesta(QContextMenuEvent::Keyboard, punto, w->mapToGlobal(punto));
  // sendEvent returns after the handler has finished, so the event can live on the stack. It also
  // means that the menu has to open without a loop of its own: otherwise this call would wait for
  // it to close and the test would hang.
  QApplication::sendEvent(w, &richiesta);
}

// Found by object name and not by its text, which the menu test checks separately. The result is
// nullptr if the menu has no such action.
QAction* VoceAscolta(QMenu* menu) {
  return menu->findChild<QAction*>(QStringLiteral("mnuAscolta"));
}

// Signal 0 delivers nothing and just asks whether the process exists. One that has ended but has
// not been waited for still counts as alive, so a test for "not alive" also requires that the
// launcher collects its child.
bool Vivo(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0; }

}  // namespace

// The folder and the recorded requests are renewed for each test and each data row, so counts of
// requests start from zero every time.
class TestPronuncia : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void codiceVoce_data();
  void codiceVoce();
  void linguaDelTesto_data();
  void linguaDelTesto();
  void argomenti_data();
  void argomenti();
  void leggiIpa_data();
  void leggiIpa();
  void trattinoNonEOpzione();

  void ctrlP_data();
  void ctrlP();
  void niente();
  void menu_data();
  void menu();
  void senzaEspeak_data();
  void senzaEspeak();
  void linguaSconosciutaDettaUnaVolta();
  void nonAspettaEFermaLaPrecedente();
  void avvioFallito();

 private:
  FrmCerca* Apri(const QString& lingua1 = QStringLiteral("Italiano"),
                 const QString& lingua2 = QStringLiteral("Inglese"));
  std::unique_ptr<Fixture::Cartella> cartella_;
  QList<Richiesta> richieste_;
};

// The hook is set before any window is opened, so no request can reach a real program. The tests
// of the real launcher take it off again themselves.
void TestPronuncia::init() {
  Fixture::InizioProva();
  cartella_ = std::make_unique<Fixture::Cartella>();
  richieste_.clear();
  ProvaAscolto::ImpostaAvvio([this](const QString& programma, const QStringList& argomenti) {
    richieste_.append({programma, argomenti});
  });
}

// Runs after failed tests too. The hook is cleared here because it holds a pointer to this object
// and would otherwise stay installed between tests.
void TestPronuncia::cleanup() {
  ProvaAscolto::ImpostaAvvio({});
  Fixture::FineProva();
  cartella_.reset();
}

// Entry 0 of the dictionary carries the names of the two languages instead of a word. They are set
// before the file is written, and the file before the window opens. Callers check the result for
// null before using it.
FrmCerca* TestPronuncia::Apri(const QString& lingua1, const QString& lingua2) {
  QList<Voce> dizionario = Fixture::Dizionario(Voci());
  dizionario[0].Ita = lingua1;
  dizionario[0].Ing = lingua2;
  cartella_->ScriviDizionario(dizionario);
  return ApriRicerca();
}

// --- The rules, without a window ------------------------------------------------

void TestPronuncia::codiceVoce_data() {
  QTest::addColumn<QString>("lingua");
  QTest::addColumn<Voce_>("voce");
  QTest::newRow("Italiano") << "Italiano" << Voce_("it");
  QTest::newRow("Inglese") << "Inglese" << Voce_("en");
  QTest::newRow("letter case ignored") << "iTALIANO" << Voce_("it");
  QTest::newRow("spaces around ignored") << " Inglese  " << Voce_("en");
  QTest::newRow("English name of Italian") << "Italian" << Voce_("it");
  QTest::newRow("English name of English") << "ENGLISH" << Voce_("en");
  QTest::newRow("another language") << "Francese" << Voce_();
  QTest::newRow("no name") << "" << Voce_();
  // The name has to match in full once case and outer spaces are set aside: neither a part of it
  // nor a longer name gives a voice.
  QTest::newRow("only the start of a name") << "Ital" << Voce_();
  QTest::newRow("a name with more words") << "Inglese britannico" << Voce_();
}

void TestPronuncia::codiceVoce() {
  QFETCH(QString, lingua);
  QFETCH(Voce_, voce);
  QCOMPARE(CodiceVoce(lingua), voce);
}

// The four combinations reduce to one rule: with equal flags the text is in the second language,
// Inglese, and with different flags in the first. For example, itaIng true and traduzione false
// give Italiano.
void TestPronuncia::linguaDelTesto_data() {
  QTest::addColumn<bool>("itaIng");
  QTest::addColumn<bool>("traduzione");
  QTest::addColumn<QString>("lingua");
  QTest::newRow("Inglese -> Italiano: the typed term is English") << false << false << "Inglese";
  QTest::newRow("Inglese -> Italiano: the translations are Italian") << false << true << "Italiano";
  QTest::newRow("Italiano -> Inglese: the typed term is Italian") << true << false << "Italiano";
  QTest::newRow("Italiano -> Inglese: the translations are English") << true << true << "Inglese";
}

void TestPronuncia::linguaDelTesto() {
  QFETCH(bool, itaIng);
  QFETCH(bool, traduzione);
  QFETCH(QString, lingua);
  QCOMPARE(LinguaDelTesto(QStringLiteral("Italiano"), QStringLiteral("Inglese"),
                          itaIng ? Direzione::ItaIng : Direzione::IngIta, traduzione),
           lingua);
}

// "--" comes right before the text in every row, so that a text starting with a hyphen is not read
// as an option. With no voice, "-v" is left out together with its value, and the program uses its
// default.
void TestPronuncia::argomenti_data() {
  QTest::addColumn<bool>("ipa");
  QTest::addColumn<QString>("testo");
  QTest::addColumn<Voce_>("voce");
  QTest::addColumn<QStringList>("argomenti");
  QTest::newRow("spoken, with its voice")
      << false << "of course" << Voce_("en") << QStringList{"-v", "en", "--", "of course"};
  QTest::newRow("spoken, default voice") << false << "casa" << Voce_() << QStringList{"--", "casa"};
  QTest::newRow("a text that looks like an option stays the text")
      << false << "-v" << Voce_("it") << QStringList{"-v", "it", "--", "-v"};
  QTest::newRow("IPA, quiet, with its voice")
      << true << "telefono" << Voce_("it")
      << QStringList{"--ipa", "-q", "-v", "it", "--", "telefono"};
  QTest::newRow("IPA, default voice")
      << true << "--help" << Voce_() << QStringList{"--ipa", "-q", "--", "--help"};
}

void TestPronuncia::argomenti() {
  QFETCH(bool, ipa);
  QFETCH(QString, testo);
  QFETCH(Voce_, voce);
  QFETCH(QStringList, argomenti);
  QCOMPARE(ipa ? ArgomentiIpa(testo, voce) : ArgomentiPronuncia(testo, voce), argomenti);
}

// Each line is trimmed, empty ones are dropped, and the rest are joined by one space: two lines "
// stˈare bˈɛne" and " pˈɔi" become "stˈare bˈɛne pˈɔi".
void TestPronuncia::leggiIpa_data() {
  QTest::addColumn<QByteArray>("uscita");
  QTest::addColumn<QString>("ipa");
  QTest::newRow("one clause, spaces around") << QByteArray(" telˈɛfono\n") << "telˈɛfono";
  QTest::newRow("a clause a line") << QByteArray(" stˈare bˈɛne\n pˈɔi\n") << "stˈare bˈɛne pˈɔi";
  QTest::newRow("empty lines left out") << QByteArray("\n ɒv kˈɔːs \n\n") << "ɒv kˈɔːs";
  QTest::newRow("nothing") << QByteArray() << "";
}

void TestPronuncia::leggiIpa() {
  QFETCH(QByteArray, uscita);
  QFETCH(QString, ipa);
  QCOMPARE(LeggiIpa(uscita), ipa);
}

void TestPronuncia::trattinoNonEOpzione() {
  // The real program: "--" ends its options on this system's espeak-ng.
  const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
  if (espeak.isEmpty()) QSKIP("espeak-ng is not installed (tools/installa-dipendenze)");
  QProcess p;
  p.start(espeak, ArgomentiIpa(QStringLiteral("-x"), QStringLiteral("it")));
  // False also when the program could not start, so the exit code is read only after a real run.
  QVERIFY(p.waitForFinished(30000));
  QCOMPARE(p.exitCode(), 0);
  QCOMPARE(LeggiIpa(p.readAllStandardOutput()), QStringLiteral("ˈiks"));
}

// --- The search window -------------------------------------------------------------

void TestPronuncia::ctrlP_data() {
  QTest::addColumn<bool>("itaIng");      // direction of the search
  QTest::addColumn<QString>("termine");  // typed and searched
  QTest::addColumn<int>("riga");         // row chosen then, -1 none
  QTest::addColumn<bool>("cambia");      // the other direction chosen after it
  QTest::addColumn<QStringList>("argomenti");
  QTest::newRow("Inglese -> Italiano, nothing chosen: the term, in English")
      << false << "door" << -1 << false << QStringList{"-v", "en", "--", "door"};
  QTest::newRow("Inglese -> Italiano, a translation chosen: it, in Italian")
      << false << "door" << 1 << false << QStringList{"-v", "it", "--", "uscio"};
  QTest::newRow("Italiano -> Inglese, nothing chosen: the term, in Italian")
      << true << "cane" << -1 << false << QStringList{"-v", "it", "--", "cane"};
  QTest::newRow("Italiano -> Inglese, a translation chosen: it, in English")
      << true << "cane" << 0 << false << QStringList{"-v", "en", "--", "dog"};
  // The chosen translation keeps the direction of the search that found it: "cane" came from an
  // English search and stays Italian. The next row shows the opposite for a typed term, which
  // follows the direction selected now.
  QTest::newRow("direction changed after the search: the translation keeps its language")
      << false << "dog" << 0 << true << QStringList{"-v", "it", "--", "cane"};
  QTest::newRow(
      "direction changed, nothing chosen: the term in the language it would be searched in")
      << false << "gatto" << -1 << true << QStringList{"-v", "it", "--", "gatto"};
  QTest::newRow("nothing found: the typed term")
      << true << "ciao" << -1 << false << QStringList{"-v", "it", "--", "ciao"};
  QTest::newRow("a term that looks like an option")
      << false << "-q" << -1 << false << QStringList{"-v", "en", "--", "-q"};
}

// The order matters: search, choose a row, change direction, and only then take the snapshot, so
// that the comparison at the end shows the effect of the key press alone.
void TestPronuncia::ctrlP() {
  QFETCH(bool, itaIng);
  QFETCH(QString, termine);
  QFETCH(int, riga);
  QFETCH(bool, cambia);
  QFETCH(QStringList, argomenti);
  PathDiProva path(kMaiEseguito);
  FrmCerca* f = Apri();
  QVERIFY(f);
  Cerca(*f, termine, itaIng);
  if (riga >= 0) ClicRiga(*f, riga);
  if (cambia) QTest::mouseClick(itaIng ? f->optIngIta : f->optItaIng, Qt::LeftButton);
  const QStringList prima = Stato(*f);
  PremiCtrlP();
  // Compared without waiting: the request has to be made while the key press is handled. Checking
  // the count first also keeps the index below valid.
  QCOMPARE(richieste_.size(), 1);
  QCOMPARE(richieste_[0].programma, path.Programma());
  QCOMPARE(richieste_[0].argomenti, argomenti);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 0);
  QCOMPARE(Stato(*f), prima);
}

void TestPronuncia::niente() {
  // Nothing typed and nothing chosen: nothing to say, and no word about it.
  PathDiProva path(kMaiEseguito);
  FrmCerca* f = Apri();
  QVERIFY(f);
  // Two spaces, not an empty box: a text of blanks counts as nothing typed.
  f->txtCerca->setText(QStringLiteral("  "));
  PremiCtrlP();
  QCOMPARE(richieste_.size(), 0);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 0);
}

void TestPronuncia::menu_data() {
  QTest::addColumn<bool>("lista");     // the list's menu, else the search box's
  QTest::addColumn<bool>("tastiera");  // opened with the Menu key and chosen with the arrows
  QTest::addColumn<int>("riga");       // row of the list chosen before, -1 none
  QTest::addColumn<QStringList>("argomenti");
  QTest::newRow("list, right click on a row: that row")
      << true << false << 1 << QStringList{"-v", "it", "--", "uscio"};
  QTest::newRow("list, by keyboard, a row chosen: that row")
      << true << true << 0 << QStringList{"-v", "it", "--", "porta"};
  QTest::newRow("list, by keyboard, no row chosen: the typed term")
      << true << true << -1 << QStringList{"-v", "en", "--", "door"};
  // A chosen row does not change what the search box's menu speaks. Row 1 is "uscio", yet the
  // request is for "door", in English.
  QTest::newRow("search box, a row chosen: the typed term it belongs to")
      << false << false << 1 << QStringList{"-v", "en", "--", "door"};
  QTest::newRow("search box, by keyboard")
      << false << true << -1 << QStringList{"-v", "en", "--", "door"};
}

// The steps are: open the menu by mouse or key, check the item as seen and as told to a screen
// reader, then activate it the same way the menu was opened.
void TestPronuncia::menu() {
  QFETCH(bool, lista);
  QFETCH(bool, tastiera);
  QFETCH(int, riga);
  QFETCH(QStringList, argomenti);
  PathDiProva path(kMaiEseguito);
  FrmCerca* f = Apri();
  QVERIFY(f);
  Cerca(*f, QStringLiteral("door"), false);
  QCOMPARE(f->lstTrad->count(), 2);
  // In this case the row is not chosen beforehand, so the expected "uscio" proves that the right
  // click itself selected it.
  const bool clicDestroSullaRiga = lista && !tastiera;
  // A right click chooses the row it is on by itself.
  if (riga >= 0 && !clicDestroSullaRiga) ClicRiga(*f, riga);
  // The focus is set explicitly because ClicRiga may have left it on the list, while the search
  // box's menu is wanted.
  QWidget* dove = lista ? static_cast<QWidget*>(f->lstTrad) : f->txtCerca;
  dove->setFocus();
  const char* nome = lista ? "mnuTrad" : "mnuCerca";
  if (tastiera)
    TastoMenu(dove);
  else if (clicDestroSullaRiga)
    ClicDestro(f->lstTrad->viewport(), f->lstTrad->visualItemRect(f->lstTrad->item(riga)).center());
  else
    ClicDestro(dove, dove->rect().center());
  QMenu* menu = MenuAperto(*f, nome);
  QVERIFY(menu);
  QAction* voce = VoceAscolta(menu);
  QVERIFY(voce);
  QCOMPARE(voce->text(), QStringLiteral("Ascolta la pronuncia"));
  QCOMPARE(voce->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  QVERIFY(voce->isShortcutVisibleInContextMenu());
  QCOMPARE(menu->actions().last(), voce);
  if (!lista) {
    // The box's own items stay, before ours.
    auto testi = [](const QList<QAction*>& azioni) {
      QStringList t;
      for (const QAction* a : azioni) t << (a->isSeparator() ? QStringLiteral("---") : a->text());
      return t;
    };
    // A second standard menu, made just to compare with. The caller owns it, hence the unique_ptr.
    std::unique_ptr<QMenu> propri(f->txtCerca->createStandardContextMenu());
    // Guards the comparison below: with an empty standard menu it would prove nothing about the
    // box's own items.
    QVERIFY(propri->actions().size() >= 5);
    const QStringList attesi =
        testi(propri->actions()) + QStringList{"---", "Ascolta la pronuncia"};
    QCOMPARE(testi(menu->actions()), attesi);
  }
  // What a screen reader is told of the item: its text, and its key.
  QAccessibleInterface* accessibile = QAccessible::queryAccessibleInterface(menu);
  QVERIFY(accessibile);
  QAccessibleInterface* item = nullptr;
  for (int i = 0; i < accessibile->childCount(); ++i)
    if (accessibile->child(i)->text(QAccessible::Name) == QStringLiteral("Ascolta la pronuncia"))
      item = accessibile->child(i);
  QVERIFY(item);
  QCOMPARE(item->role(), QAccessible::MenuItem);
  QCOMPARE(item->text(QAccessible::Accelerator), QStringLiteral("Ctrl+P"));

  // With no item active, Up goes to the last one. This works because the item was checked above to
  // be the last action of the menu.
  if (tastiera) {
    // The last item, from the top by wrapping round.
    QTest::keyClick(menu, Qt::Key_Up);
    QCOMPARE(menu->activeAction(), voce);
    QTest::keyClick(menu, Qt::Key_Return);
  } else {
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(voce).center());
  }
  QTRY_COMPARE(richieste_.size(), 1);
  QCOMPARE(richieste_[0].argomenti, argomenti);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 0);
  // The menu has to be deleted, not just hidden, or each opening would leave one more under the
  // same name and MenuAperto could find an old one.
  QTRY_VERIFY(!f->findChild<QMenu*>(QString::fromLatin1(nome)));  // gone once closed
}

// In the third row two things are missing, the program and a voice for Klingon. The missing
// program wins, and the voice is not mentioned.
void TestPronuncia::senzaEspeak_data() {
  QTest::addColumn<QString>("lingua1");
  QTest::addColumn<bool>("menu");
  QTest::newRow("Ctrl+P") << "Italiano" << false;
  QTest::newRow("the menu's item") << "Italiano" << true;
  QTest::newRow("a language without a voice: still the one message") << "Klingon" << false;
}

void TestPronuncia::senzaEspeak() {
  QFETCH(QString, lingua1);
  QFETCH(bool, menu);
  // An empty text creates no script, so the folder that makes up PATH has no espeak-ng in it.
  PathDiProva path({});
  FrmCerca* f = Apri(lingua1);
  QVERIFY(f);
  Cerca(*f, QStringLiteral("dog"), false);
  ClicRiga(*f, 0);
  const QStringList prima = Stato(*f);
  // Two rounds, because this message has to come back at every request, unlike the one about an
  // unknown language, which is shown once.
  for (int volta = 1; volta <= 2; ++volta) {
    if (menu) {
      ClicDestro(f->lstTrad->viewport(), f->lstTrad->visualItemRect(f->lstTrad->item(0)).center());
      QMenu* m = MenuAperto(*f, "mnuTrad");
      QVERIFY(m);
      QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(VoceAscolta(m)).center());
    } else {
      PremiCtrlP();
    }
    // Each request is told why nothing is heard, once.
    QTRY_COMPARE(ProvaMsgBox::Mostrati().size(), volta);
    const ProvaMsgBox::Messaggio& m = ProvaMsgBox::Mostrati().last();
    QVERIFY2(m.testo.contains(QStringLiteral("serve espeak-ng")), qPrintable(m.testo));
    QVERIFY2(m.testo.contains(QStringLiteral("apt install espeak-ng")), qPrintable(m.testo));
    QCOMPARE(m.pulsanti, vbOKOnly | vbExclamation);
  }
  // The hook was not called at all: the missing program is noticed before any launch is attempted.
  QCOMPARE(richieste_.size(), 0);
  QCOMPARE(Stato(*f), prima);
}

void TestPronuncia::linguaSconosciutaDettaUnaVolta() {
  PathDiProva path(kMaiEseguito);
  // The first language has no voice and the second is named in English, so one dictionary covers
  // both the fallback and a recognised name.
  FrmCerca* f = Apri(QStringLiteral("Klingon"), QStringLiteral("ENGLISH"));
  QVERIFY(f);
  Cerca(*f, QStringLiteral("dog"), false);
  ClicRiga(*f, 0);
  PremiCtrlP();
  // Spoken by the default voice, and said so: after it started, never before.
  QCOMPARE(richieste_.size(), 1);
  QCOMPARE(richieste_[0].argomenti, (QStringList{"--", "cane"}));
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  const QString testo = ProvaMsgBox::Mostrati()[0].testo;
  QVERIFY2(testo.contains(QStringLiteral("«Klingon»")), qPrintable(testo));
  QVERIFY2(testo.contains(QStringLiteral("voce predefinita")), qPrintable(testo));
  // Once a run, also from another window.
  PremiCtrlP();
  // The first window is closed before the new one opens. The message count staying at 1 afterwards
  // shows that what was already said is not remembered by the window.
  Scarica(*f);
  f = ApriRicerca();
  QVERIFY(f);
  // Now "cane" is the typed term and not a translation, but it is still in Klingon, so the third
  // request has no "-v" either.
  Cerca(*f, QStringLiteral("cane"), true);
  PremiCtrlP();
  QCOMPARE(richieste_.size(), 3);
  QCOMPARE(richieste_[2].argomenti, (QStringList{"--", "cane"}));
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  // The other language has its voice, named in English.
  ClicRiga(*f, 0);
  PremiCtrlP();
  QCOMPARE(richieste_.size(), 4);
  QCOMPARE(richieste_[3].argomenti, (QStringList{"-v", "en", "--", "dog"}));
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
}

void TestPronuncia::nonAspettaEFermaLaPrecedente() {
  // The real launcher, on an espeak-ng that notes its arguments and then
  // speaks for ten seconds.
  ProvaAscolto::ImpostaAvvio({});
  QTemporaryDir note;
  // The script writes its arguments, one a line, to a file named after its own process id. exec
  // then turns that same process into sleep, so the id in the file name stays the one to watch and
  // to stop. sleep has its full path because PATH holds just the test's folder.
  PathDiProva path(QByteArrayLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"") +
                   note.path().toLocal8Bit() + "/$$\"\nexec /bin/sleep 10\n");
  FrmCerca* f = Apri();
  QVERIFY(f);
  auto avviati = [&] {
    return QDir(note.path()).entryList(QDir::Files, QDir::Time | QDir::Reversed);
  };
  Cerca(*f, QStringLiteral("door"), false);
  QElapsedTimer tempo;
  tempo.start();
  PremiCtrlP();
  // Far below the ten seconds of speech: the key press must return while the program still runs.
  QVERIFY2(tempo.elapsed() < 2000, qPrintable(QString::number(tempo.elapsed())));
  QTRY_COMPARE(avviati().size(), 1);
  const qint64 primo = avviati()[0].toLongLong();
  // Waits for the content, not just for the file: the shell creates it empty before printf fills
  // it.
  QTRY_COMPARE(Fixture::Leggi(note.filePath(avviati()[0])), QByteArray("-v\nen\n--\ndoor\n"));
  QVERIFY(Vivo(primo));

  // A second request while the first speaks: the first stops.
  ClicRiga(*f, 0);
  tempo.restart();
  PremiCtrlP();
  QVERIFY2(tempo.elapsed() < 2000, qPrintable(QString::number(tempo.elapsed())));
  QTRY_COMPARE(avviati().size(), 2);
  QStringList due = avviati();
  // The new process is found by removing the first id, not by position, since two files with the
  // same time would have no sure order.
  due.removeAll(QString::number(primo));
  QCOMPARE(due.size(), 1);
  const qint64 secondo = due[0].toLongLong();
  QTRY_COMPARE(Fixture::Leggi(note.filePath(due[0])), QByteArray("-v\nit\n--\nporta\n"));
  // The first process needs a moment to end and be collected, so this is polled. The second is
  // checked right after, to show that stopping the old one did not hit the new one.
  QTRY_VERIFY(!Vivo(primo));
  QVERIFY(Vivo(secondo));
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 0);

  // Closing the window stops it too.
  Scarica(*f);
  QTRY_VERIFY(!Vivo(secondo));
}

void TestPronuncia::avvioFallito() {
  ProvaAscolto::ImpostaAvvio({});
  // The file exists and is executable, so it is found, but its interpreter does not exist and the
  // start fails. This is the case that a lookup in PATH alone can't detect.
  PathDiProva path("#!/percorso/che/non/esiste\n");
  FrmCerca* f = Apri();
  QVERIFY(f);
  Cerca(*f, QStringLiteral("door"), false);
  PremiCtrlP();
  // Polled, because a failed start may be reported only once the event loop runs.
  QTRY_COMPARE(ProvaMsgBox::Mostrati().size(), 1);
  const QString testo = ProvaMsgBox::Mostrati()[0].testo;
  QVERIFY2(testo.startsWith(QStringLiteral("Non è stato possibile avviare espeak-ng")),
           qPrintable(testo));
}

// The full application with widgets is needed here, since the tests open windows and menus.
QTEST_MAIN(TestPronuncia)
#include "tst_pronuncia.moc"
