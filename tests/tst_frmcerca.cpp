/*
 * Drives the dictionary's search window through its real widgets: the tests type, click and press
 * keys, then read back the rows, the status line, the note, the strip of suggestions, the recorded
 * message boxes and the bytes on disk. init() writes a standard dictionary in a new folder before
 * every data row, and a test that needs other contents overwrites it, or adds a table of word
 * forms, before it opens the window. The program's global state (current record, current entry,
 * results, add mode) is shared with the code under test, so several tests check it beside the
 * widgets. Some effects come only after the event loop has turned, such as completions, phrases
 * and the deletion of closed windows; those tests wait or send the posted events first. Two tests
 * run as a list of stages inside the program's own event loop, because they check how the program
 * ends.
 */
#include <QtTest>

#include "windows/frmAbout.h"
#include "windows/frmMain.h"
#include "dictionary/FileArchivio.h"
#include "windows/Modulo1.h"
#include "windows/frmModifica.h"
#include "windows/frmCerca.h"
#include "search/Forme.h"
#include "supporto/Finestre.h"
#include "supporto/Fixture.h"
#include "ui/Controlli.h"
#include "ui/MessaggiBox.h"

using namespace Modulo1;
using namespace Gui;

namespace {

// What lblNota says until a row is chosen. A search alone leaves it in place, so the tests of the
// suggestions compare the label with this text to show that the strip did not touch the note.
const QString kIstruzioni = QStringLiteral(
    "Dopo aver ottenuto la traduzione di una parola, è possibile modificarla o aggiungere delle "
    "note. Per farlo, fare \"doppio clic\" sulla traduzione.");

// Entries from record 4; the comment gives each one's record number.
QList<Voce> Voci() {
  // Six entries share this translation and are stored out of alphabetical order, so one search in
  // the second language gives six rows whose order comes from the list. The other entries have
  // their own uses: "cane" and "CANE" differ only in letter case, and the two "porta" differ only
  // in their notes.
  const QString parola = QStringLiteral("parola");
  return {
      {QStringLiteral("cane"), QStringLiteral("dog"), QStringLiteral("Animale domestico.")},   // 4
      {QStringLiteral("città"), QStringLiteral("city"), {}},                                   // 5
      {QStringLiteral("gatto"), QStringLiteral("cat"), QStringLiteral("Miagola.\r\nDorme.")},  // 6
      {QStringLiteral("porta"), QStringLiteral("door"), QStringLiteral("prima porta")},        // 7
      {QStringLiteral("porta"), QStringLiteral("door"), QStringLiteral("seconda porta")},      // 8
      {QStringLiteral("zebra"), parola, {}},                                                   // 9
      {QStringLiteral("àncora"), parola, {}},                                                  // 10
      {QStringLiteral("Albero"), parola, {}},                                                  // 11
      {QStringLiteral("pera"), parola, {}},                                                    // 12
      {QStringLiteral("perché"), parola, {}},                                                  // 13
      {QStringLiteral("ape"), parola, {}},                                                     // 14
      {QStringLiteral("CANE"), QStringLiteral("hound"), QStringLiteral("Cane da caccia.")},    // 15
  };
}

// Finds a child by object name and by class together: a name that exists on a widget of another
// class gives null, just as an unknown name does. The short helpers below use the result without a
// check, so a renamed control stops the test there.
template <class T>
T* Controllo(QWidget& finestra, const char* nome) {
  return finestra.findChild<T*>(QString::fromLatin1(nome));
}

// These lookups run at every call and keep no pointer, so they go on working in a test that closes
// the window and opens another one.
QLineEdit* TxtCerca(QWidget& f) { return Controllo<QLineEdit>(f, "txtCerca"); }
QListWidget* LstTrad(QWidget& f) { return Controllo<QListWidget>(f, "lstTrad"); }
QRadioButton* Scelta(QWidget& f, const char* nome) { return Controllo<QRadioButton>(f, nome); }
// The rows from top to bottom as the list shows them. The list sorts itself, so comparing this
// with an expected list checks the order as well as the contents.
QStringList Righe(QWidget& f) {
  QStringList righe;
  for (int i = 0; i < LstTrad(f)->count(); ++i) righe << LstTrad(f)->item(i)->text();
  return righe;
}

// The closing status line for a number of results. FormaVisualizzata() puts a space before the
// number, so 6 gives "Ricerca terminata:  6 risultati trovati" with two spaces after the colon.
QString Stato(int risultati) {
  return QStringLiteral("Ricerca terminata: ") + FormaVisualizzata(risultati) +
         QStringLiteral(" risultati trovati");
}

// Records what RecordCorrente holds when the editor window is being built.
class OsservaEditor : public QObject {
 public:
  // The filter sits on the application, so it sees the events of every object in the program's
  // main thread. That is needed because the editor does not exist yet when the observer is made,
  // and so cannot be given a filter of its own.
  OsservaEditor() { qApp->installEventFilter(this); }
  ~OsservaEditor() override { qApp->removeEventFilter(this); }
  // Tells "the editor was never built" from "it was built with no record chosen": in both cases
  // recordAllaCreazione is empty.
  bool visto = false;
  std::optional<int> recordAllaCreazione;

 protected:
  // A widget gets ChildAdded when a child is put in it, so the first one sent to an object already
  // named frmModifica falls inside the building of the editor. The value is copied at that moment,
  // since RecordCorrente may change before the double click is over; visto keeps later children
  // from overwriting it.
  bool eventFilter(QObject* oggetto, QEvent* evento) override {
    if (!visto && evento->type() == QEvent::ChildAdded &&
        oggetto->objectName() == QStringLiteral("frmModifica")) {
      visto = true;
      recordAllaCreazione = RecordCorrente;
    }
    // False lets the event go on to its receiver. An observer that returned true would swallow it
    // and change what is being tested.
    return false;
  }
};

// Notes every paint of a label with its caption at that moment, and every row
// added to a list, in one sequence.
class Sequenza : public QObject {
 public:
  // The two sources feed one list so that their order can be compared. rowsInserted reaches the
  // lambda by a direct call, during the insertion itself, so a "riga" stands in the sequence
  // exactly where the row was added.
  Sequenza(Etichetta* etichetta, QListWidget* lista) : etichetta_(etichetta) {
    etichetta->installEventFilter(this);
    connect(lista->model(), &QAbstractItemModel::rowsInserted, this,
            [this] { eventi << QStringLiteral("riga"); });
  }
  QStringList eventi;

 protected:
  // The filter runs before the label handles the event, so the caption noted is the one about to
  // be drawn.
  bool eventFilter(QObject* oggetto, QEvent* evento) override {
    if (oggetto == etichetta_ && evento->type() == QEvent::Paint)
      eventi << QStringLiteral("disegno: ") + etichetta_->Caption();
    return false;
  }

 private:
  Etichetta* etichetta_;
};

// A small table of word forms, written beside the program as the build puts it there.
void ScriviForme(const Fixture::Cartella& cartella) {
  // Each line holds a language letter, the inflected form and its base form, separated by tabs:
  // "i", "cani", "cane" lets a search for "cani" suggest "cane". No kind is given here, so the
  // suggestion reads "forma base di"; ScriviPassi() has lines with kinds. The tests write the
  // table before they open the window.
  Fixture::Scrivi(cartella.Percorso(QString::fromLatin1(kNomeTabellaForme)),
                  Fixture::TabellaForme({"i\tcani\tcane", "e\tdogs\tdog", "i\tgatti\tgatto"}));
}

// The strip's list exists even while it is hidden, so finding it says nothing of whether
// suggestions are on screen.
QListWidget* LstSuggerimenti(QWidget& f) { return Controllo<QListWidget>(f, "lstSuggerimenti"); }

// The suggestions the user can see. A hidden strip counts as empty whatever rows its list still
// holds, so comparing with an empty list means that nothing is shown.
QStringList Suggeriti(QWidget& f) {
  QStringList righe;
  if (!LstSuggerimenti(f)->isVisible()) return righe;
  for (int i = 0; i < LstSuggerimenti(f)->count(); ++i) righe << LstSuggerimenti(f)->item(i)->text();
  return righe;
}

// A dictionary and a table of forms with kinds for the later steps of the
// suggestions: where two suggestions could come in the wrong order, the one
// that must come second has the lower record number.
void ScriviPassi(const Fixture::Cartella& cartella) {
  // Fixture::Dizionario() puts the first entry in record 4, so "faro" is 4 and "fare" 5. A search
  // for "farò" must still offer "fare" first, as the base of what was typed, and "faro" second, as
  // a matter of accents. In the same way "caso" (6) comes before "casa" (7), yet "case" must offer
  // "casa" first.
  const QString parola = QStringLiteral("parola");
  cartella.ScriviDizionario(Fixture::Dizionario({
      {QStringLiteral("faro"), QStringLiteral("lighthouse"), {}},
      {QStringLiteral("fare"), QStringLiteral("to do"), {}},
      {QStringLiteral("caso"), QStringLiteral("case"), {}},
      {QStringLiteral("casa"), QStringLiteral("house"), {}},
      {QStringLiteral("acqua"), QStringLiteral("water"), {}},
      {QStringLiteral("all'inizio"), QStringLiteral("at first"), {}},
      {QStringLiteral("inizio"), QStringLiteral("beginning"), {}},
      {QStringLiteral("io"), QStringLiteral("I"), {}},
      {QStringLiteral("essere"), QStringLiteral("to be"), {}},
      {QStringLiteral("esserci"), QStringLiteral("to be there"), {}},
      {QStringLiteral("raccogliere"), QStringLiteral("to pick up"), {}},
      {QStringLiteral("fatto"), QStringLiteral("fact"), {}},
      {QStringLiteral("sega"), QStringLiteral("saw"), {}},
      {QStringLiteral("vedere"), QStringLiteral("to see"), {}},
      {QStringLiteral("fa"), QStringLiteral("ago"), {}},
      {QStringLiteral("velocemente"), QStringLiteral("quickly"), {}},
      {QStringLiteral("albero"), QStringLiteral("tree"), {}},
      {QStringLiteral("gatto"), QStringLiteral("cat"), {}},
  }));
  // After the bar comes the kind of form, which chooses the wording: "case" with "casa|pl" is
  // shown as "plurale di". A line can name more than one base: "fatto" is a word of its own and
  // also a form of "fare", and this is what makes a search that finds "fatto" offer "fare" too.
  Fixture::Scrivi(cartella.Percorso(QString::fromLatin1(kNomeTabellaForme)),
                  Fixture::TabellaForme({"i\tfarò\tfare|fut", "i\tcase\tcasa|pl",
                                         "i\tfatto\tfatto\tfare|part", "i\tfa\tfare|pres",
                                         "i\tè\tessere|pres", "e\tsaw\tsaw\tsee|pass",
                                         "e\tpicked\tpick|pass", "i\talberello\talbero|dim",
                                         "i\tvelocemente\tveloce|avv"}));
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table that the slot of the same name then reads row by row with QFETCH, and init() and cleanup()
// run around every row, not only around every test. No row can therefore count on files or windows
// left by the one before.
class TestFrmCerca : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void disposizione();
  void opzioni_data();
  void opzioni();
  void ricerca_data();
  void ricerca();
  void tasti_data();
  void tasti();
  void statoDipintoPrimaDellaScansione();
  void nota_data();
  void nota();
  void notaLettaOgniVolta();
  void digitazioneSvuotaLaLista();
  void aggiunta_data();
  void aggiunta();
  void doppioClic();
  void doppioClicSenzaRighe();
  void editorGiaAperto();
  void limiteRisultati_data();
  void limiteRisultati();
  void recordDanneggiato();
  void captionCercaEAggiungi();
  void chiusuraRicontaIlFile();
  void chiusuraConEditorAperto_data();
  void chiusuraConEditorAperto();
  void dizionarioSolaLettura();
  void aperturaFallita_data();
  void aperturaFallita();
  void fuocoVisibile();
  void invioSullaLista_data();
  void invioSullaLista();
  void accessibilita_data();
  void accessibilita();
  void lingueLunghe_data();
  void lingueLunghe();
  void statoAnnunciato();
  void programmaDaTastiera();
  void suggerimenti_data();
  void suggerimenti();
  void suggerimentiPassi_data();
  void suggerimentiPassi();
  void domandaConSuggerimentiPassi();
  void suggerimentoDaTastiera();
  void suggerimentoAccessibile();
  void suggerimentiPrimaDellaDomanda();
  void completamenti_data();
  void completamenti();
  void completamentoDaTastiera();
  void completamentoDopoIlDisegno();
  void completamentoNonRitardaLaDigitazione();
  void espressioni_data();
  void espressioni();
  void espressioniDopoLaRicerca();

 private:
  // Holds the folder of the current row, from init() to cleanup(). Tests write the dictionary and
  // the table of forms through it.
  std::unique_ptr<Fixture::Cartella> cartella_;
};

// Runs before every data row, so a test may damage, replace or remove the dictionary without a
// trace in the next one. The standard file has 15 records: three in front, then the twelve entries
// of Voci().
void TestFrmCerca::init() {
  Fixture::InizioProva();
  cartella_ = std::make_unique<Fixture::Cartella>();
  cartella_->ScriviDizionario(Fixture::Dizionario(Voci()));
}

// Undoes init() in reverse: FineProva() runs while the folder and its files are still there, and
// only then is the folder object destroyed. Qt Test calls this after a failed check too, since a
// failed QVERIFY merely returns from the test.
void TestFrmCerca::cleanup() {
  Fixture::FineProva();
  cartella_.reset();
}

void TestFrmCerca::disposizione() {
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  QCOMPARE(f->objectName(), QStringLiteral("frmCerca"));
  QCOMPARE(f->windowTitle(), QStringLiteral("Cerca"));
  QCOMPARE(f->size(), QSize(Px(5730), Px(5685)));
  QCOMPARE(f->pos(), QPoint(Px(2175), Px(1605)));
  QVERIFY(!f->windowIcon().isNull());

  // A control and its place in twips, the unit of the design. The loop converts the four numbers
  // one by one with Px() and compares the result with the widget's geometry in pixels.
  struct Atteso {
    const char* nome;
    QRect twips;
  };
  const Atteso posti[] = {
      {"txtCerca", {120, 720, 3135, 285}},   {"optIngIta", {3600, 240, 1815, 495}},
      {"optItaIng", {3600, 720, 1935, 495}}, {"lstTrad", {120, 1320, 5535, 1620}},
      {"cmdCerca", {4440, 5040, 1215, 495}}, {"lblStatus", {120, 5160, 4215, 255}},
      {"lblNota", {120, 3000, 5535, 1815}}};
  for (const Atteso& a : posti) {
    QWidget* w = Controllo<QWidget>(*f, a.nome);
    QVERIFY2(w, a.nome);
    QRect atteso(Px(a.twips.x()), Px(a.twips.y()), Px(a.twips.width()), Px(a.twips.height()));
    // An option wider than designed only when its caption needs it.
    if (qobject_cast<QRadioButton*>(w))
      atteso.setWidth(qMax(atteso.width(), w->sizeHint().width()));
    QCOMPARE(w->geometry(), atteso);
  }
  // Label1 is not in the table above because it has no designed size: only its position is fixed,
  // and its size must equal what its text asks for.
  auto* label1 = Controllo<Etichetta>(*f, "Label1");
  QVERIFY(label1);
  QCOMPARE(label1->Caption(), QStringLiteral("Termine da cercare:"));
  QCOMPARE(label1->pos(), QPoint(Px(120), Px(480)));
  QCOMPARE(label1->size(), label1->sizeHint());  // sizes itself to its text

  auto* cmdCerca = Controllo<QPushButton>(*f, "cmdCerca");
  QCOMPARE(cmdCerca->text(), QStringLiteral("Cerca"));
  // In a dialog, a default or auto-default button is pressed by Enter in other controls. This one
  // must be neither, so that Enter means what the focused control makes of it; tasti() checks
  // those meanings one by one.
  QVERIFY(!cmdCerca->isDefault() && !cmdCerca->autoDefault());
  QCOMPARE(Caption(*f, "lblStatus"), QString());
  QCOMPARE(Caption(*f, "lblNota"), kIstruzioni);
  // Comparing the label with the constant cannot show a slip in the constant itself. The length
  // does: it changes if, for one, the space is lost where the two literals join.
  QCOMPARE(kIstruzioni.size(), 144);
  auto* lblNota = Controllo<Etichetta>(*f, "lblNota");
  QVERIFY(lblNota->wordWrap());
  QCOMPARE(lblNota->size(), QSize(Px(5535), Px(1815)));  // wraps, does not size itself
  QCOMPARE(LstTrad(*f)->toolTip(),
           QStringLiteral("Clic su una traduzione per visualizzare le note (se presenti)"));
  QVERIFY(LstTrad(*f)->isSortingEnabled());
  QCOMPARE(LstTrad(*f)->count(), 0);
  QCOMPARE(TxtCerca(*f)->text(), QString());

  // The focus starts in the search box; Tab walks the controls in the designed
  // order, and the two options are one stop: the chosen one.
  QCOMPARE(QApplication::focusWidget(), TxtCerca(*f));
  // Lists the focused control and the four that Tab reaches after it. Each key goes to whichever
  // control has the focus at that moment, and a fifth name equal to the first shows that the walk
  // has closed its circle. The strip of suggestions is hidden here and so is no stop.
  auto Giro = [] {
    QStringList ordine{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      ordine << QApplication::focusWidget()->objectName();
    }
    return ordine;
  };
  QCOMPARE(Giro(), (QStringList{"txtCerca", "optIngIta", "lstTrad", "cmdCerca", "txtCerca"}));
  // Clicking an option can move the focus as well as the choice, so the focus is put back in the
  // search box before the second walk. Only the stop for the options may differ between the two
  // walks.
  QTest::mouseClick(Scelta(*f, "optItaIng"), Qt::LeftButton);
  TxtCerca(*f)->setFocus();
  QCOMPARE(Giro(), (QStringList{"txtCerca", "optItaIng", "lstTrad", "cmdCerca", "txtCerca"}));
}

void TestFrmCerca::opzioni_data() {
  // How many records of the standard file are kept. 15 is the whole file; with 2, the captions
  // have no language names and only the arrow between them is left.
  QTest::addColumn<int>("record");
  QTest::addColumn<QString>("ingIta");
  QTest::addColumn<QString>("itaIng");
  QTest::newRow("names from the header")
      << 15 << QStringLiteral("Inglese -> Italiano") << QStringLiteral("Italiano -> Inglese");
  QTest::newRow("no header: empty names") << 2 << QStringLiteral(" -> ") << QStringLiteral(" -> ");
}

void TestFrmCerca::opzioni() {
  QFETCH(int, record);
  QFETCH(QString, ingIta);
  QFETCH(QString, itaIng);
  // Overwrites the file that init() wrote, and does so before the window opens. The names are
  // stored in the first record, as lingueLunghe() shows, but a file cut down to two records gives
  // empty names all the same.
  cartella_->ScriviDizionario(Fixture::Dizionario(Voci()).mid(0, record));
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  QCOMPARE(Scelta(*f, "optIngIta")->text(), ingIta);
  QCOMPARE(Scelta(*f, "optItaIng")->text(), itaIng);
  for (const char* nome : {"optIngIta", "optItaIng"})
    QVERIFY(Scelta(*f, nome)->width() >= Scelta(*f, nome)->sizeHint().width());  // caption not cut
  // A window just opened searches from the second language to the first. Tests that need the other
  // direction have to choose it, by a click or through Cerca().
  QVERIFY(Scelta(*f, "optIngIta")->isChecked());
  QVERIFY(!Scelta(*f, "optItaIng")->isChecked());
}

void TestFrmCerca::ricerca_data() {
  QTest::addColumn<QString>("testo");
  // True compares the text with the first language's field and lists the second; false does the
  // opposite.
  QTest::addColumn<bool>("itaIng");
  QTest::addColumn<QStringList>("righe");
  using L = QStringList;
  QTest::newRow("one translation") << "gatto" << true << L{"cat"};
  // Matches records 4 and 15, "cane" and "CANE": letter case counts neither in the typed text nor
  // in the stored one.
  QTest::newRow("letter case ignored, two entries") << "CANE" << true << L{"dog", "hound"};
  QTest::newRow("accented letter in capitals") << "CITTÀ" << true << L{"city"};
  // Accents do count in a search, so this finds nothing. The same text returns in
  // suggerimenti_data(), where "città" is offered for it.
  QTest::newRow("plain letter for the accented one") << "citta" << true << L{};
  QTest::newRow("leading space") << " gatto" << true << L{};
  QTest::newRow("trailing space") << "gatto " << true << L{};
  QTest::newRow("empty search text") << "" << true << L{};
  QTest::newRow("second language, same translation twice")
      << "Door" << false << L{"porta", "porta"};
  QTest::newRow("second language only compares its own field") << "cane" << false << L{};
  // The entries are stored as zebra, àncora, Albero, pera, perché, ape. An order by character
  // codes would put "àncora" last, after "zebra", because the code of "à" is higher than that of
  // "z"; the expected order puts it between "Albero" and "ape".
  QTest::newRow("sorted the Italian way")
      << "PAROLA" << false << L{"Albero", "àncora", "ape", "pera", "perché", "zebra"};
}

void TestFrmCerca::ricerca() {
  QFETCH(QString, testo);
  QFETCH(bool, itaIng);
  QFETCH(QStringList, righe);
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  Cerca(*f, testo, itaIng);
  QCOMPARE(Righe(*f), righe);
  // The global count is checked beside the list because the two can part later: typing empties the
  // list and leaves the count, as digitazioneSvuotaLaLista() shows.
  QCOMPARE(int(NumRisultati), righe.size());
  QCOMPARE(Caption(*f, "lblStatus"), Stato(righe.size()));
  QCOMPARE(TxtCerca(*f)->text(), testo);  // a search leaves the text as typed
  QVERIFY(ProvaMsgBox::Mostrati().isEmpty());
}

void TestFrmCerca::tasti_data() {
  QTest::addColumn<QString>("controllo");
  QTest::addColumn<bool>("sceltaItaIng");
  // A Qt key code, or 0 for a click of the mouse on the control.
  QTest::addColumn<int>("tasto");
  QTest::addColumn<QStringList>("righe");
  // The search text is "cane": "dog" and "hound" first to second language,
  // nothing the other way.
  const QStringList dueRighe{"dog", "hound"};
  QTest::newRow("Enter in the search box") << "txtCerca" << true << int(Qt::Key_Return) << dueRighe;
  QTest::newRow("keypad Enter in the search box")
      << "txtCerca" << true << int(Qt::Key_Enter) << dueRighe;
  QTest::newRow("Enter on optItaIng, chosen")
      << "optItaIng" << true << int(Qt::Key_Return) << dueRighe;
  QTest::newRow("Enter on optIngIta, chosen")
      << "optIngIta" << false << int(Qt::Key_Return) << QStringList{};
  // Here the focus is on one option while the other is chosen. The search must follow the choice:
  // going by the focus would search the other way and find nothing.
  QTest::newRow("Enter on optIngIta while optItaIng is chosen")
      << "optIngIta" << true << int(Qt::Key_Return) << dueRighe;
  QTest::newRow("click of cmdCerca") << "cmdCerca" << true << 0 << dueRighe;
  QTest::newRow("Escape in the search box does not search")
      << "txtCerca" << true << int(Qt::Key_Escape) << QStringList{};
  QTest::newRow("a letter on an option does not search")
      << "optItaIng" << true << int(Qt::Key_A) << QStringList{};
}

void TestFrmCerca::tasti() {
  QFETCH(QString, controllo);
  QFETCH(bool, sceltaItaIng);
  QFETCH(int, tasto);
  QFETCH(QStringList, righe);
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  ScriviTermine(*f, QStringLiteral("cane"));
  // Only this direction needs a click, since a new window starts with optIngIta chosen.
  if (sceltaItaIng) QTest::mouseClick(Scelta(*f, "optItaIng"), Qt::LeftButton);
  QCOMPARE(Scelta(*f, "optItaIng")->isChecked(), sceltaItaIng);
  QCOMPARE(Caption(*f, "lblStatus"), QString());  // choosing a direction runs nothing
  QWidget* w = Controllo<QWidget>(*f, qPrintable(controllo));
  QVERIFY(w);
  if (tasto == 0) {
    QTest::mouseClick(w, Qt::LeftButton);
  } else {
    // Giving an option the focus from code does not choose it, so the direction set above still
    // holds when the key arrives.
    w->setFocus();
    QTest::keyClick(w, Qt::Key(tasto));
  }
  // An empty list can mean a search without results or no search at all, and only the status line
  // tells them apart. Enter on optIngIta must leave "0 risultati trovati" in it, while Escape must
  // leave it empty.
  const bool cercato = tasto == 0 || tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
  QCOMPARE(Righe(*f), righe);
  QCOMPARE(Caption(*f, "lblStatus"), cercato ? Stato(righe.size()) : QString());
}

void TestFrmCerca::statoDipintoPrimaDellaScansione() {
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  // This first search only sets the scene: it fills the box, chooses the direction and leaves a
  // finished status line. Once the window is exposed and the waiting events are handled, old
  // paints no longer get into the sequence that Sequenza records for the second search.
  Cerca(*f, QStringLiteral("parola"), false);
  QVERIFY(QTest::qWaitForWindowExposed(f));
  QApplication::processEvents();
  Sequenza sequenza(Controllo<Etichetta>(*f, "lblStatus"), LstTrad(*f));
  QTest::keyClick(TxtCerca(*f), Qt::Key_Return);
  const QStringList& e = sequenza.eventi;
  // The index must be above 0: -1 would mean that no row was added, and 0 that rows came before
  // the label had been painted.
  const qsizetype primaRiga = e.indexOf(QStringLiteral("riga"));
  QVERIFY2(primaRiga > 0, qPrintable(e.join(u'|')));
  // Everything before the first row must be one single paint with the text "Ricerca in corso". The
  // whole search runs inside the keyClick() above, so the label has to be painted at once; a paint
  // left for the event loop would come after the rows.
  QCOMPARE(e.mid(0, primaRiga), QStringList{QStringLiteral("disegno: Ricerca in corso")});
  QCOMPARE(e.count(QStringLiteral("riga")), 6);
  // Written out in full instead of through Stato(), which builds its text with the program's own
  // FormaVisualizzata() and would follow a change in it. This pins the two spaces.
  QCOMPARE(Caption(*f, "lblStatus"), QStringLiteral("Ricerca terminata:  6 risultati trovati"));
}

void TestFrmCerca::nota_data() {
  QTest::addColumn<QString>("testo");
  QTest::addColumn<bool>("itaIng");
  QTest::addColumn<int>("riga");
  QTest::addColumn<QString>("nota");
  QTest::newRow("note with a line break")
      << "gatto" << true << 0 << QStringLiteral("Miagola.\r\nDorme.");
  QTest::newRow("second row of two") << "cane" << true << 1 << QStringLiteral("Cane da caccia.");
  QTest::newRow("no note empties the label") << "città" << true << 0 << QString();
  // Records 7 and 8 both read "porta" and "door", so the text of a row cannot tell which of them
  // it stands for. Either row is expected to show the note of record 8.
  QTest::newRow("same text twice, first row: the higher record")
      << "door" << false << 0 << QStringLiteral("seconda porta");
  QTest::newRow("same text twice, second row: the higher record")
      << "door" << false << 1 << QStringLiteral("seconda porta");
}

void TestFrmCerca::nota() {
  QFETCH(QString, testo);
  QFETCH(bool, itaIng);
  QFETCH(int, riga);
  QFETCH(QString, nota);
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  Cerca(*f, testo, itaIng);
  ClicRiga(*f, riga);
  // The caption keeps the line break as the file stores it, CR and LF, while the text that QLabel
  // draws has LF alone. The two checks hold the two forms apart.
  QCOMPARE(Caption(*f, "lblNota"), nota);
  // Shown with its line breaks, as the label's lines.
  QCOMPARE(Controllo<QLabel>(*f, "lblNota")->text(),
           QString(nota).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  QVERIFY(!Editor());  // a single click opens nothing
}

void TestFrmCerca::notaLettaOgniVolta() {
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  Cerca(*f, QStringLiteral("cane"), true);
  ClicRiga(*f, 0);
  QCOMPARE(Caption(*f, "lblNota"), QStringLiteral("Animale domestico."));
  // The arrow keys choose the next row and show its note.
  QTest::keyClick(LstTrad(*f), Qt::Key_Down);
  QCOMPARE(Caption(*f, "lblNota"), QStringLiteral("Cane da caccia."));
  // A note changed in the file (as the editor saves it) shows at the next click
  // on the row already chosen.
  ScriviRecord(kArchivio, 15,
               {QStringLiteral("CANE"), QStringLiteral("hound"), QStringLiteral("Nuova nota.")});
  // Row 1 is current already, so this click brings no change of row. The note can be right only if
  // the click by itself reads record 15 again.
  ClicRiga(*f, 1);
  QCOMPARE(Caption(*f, "lblNota"), QStringLiteral("Nuova nota."));
  QCOMPARE(VoceCorrente.Nota, QStringLiteral("Nuova nota."));
}

void TestFrmCerca::digitazioneSvuotaLaLista() {
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  // Finds records 7 and 8. The later checks rely on there being two results and a note on screen
  // before anything more is typed.
  Cerca(*f, QStringLiteral("Door"), false);
  ClicRiga(*f, 0);
  const QString stato = Caption(*f, "lblStatus");
  QCOMPARE(stato, Stato(2));
  // One more letter turns the text into "Doors". It empties the list, since the rows no longer
  // belong to the text, but the status line, the note and the global results must all outlast it.
  Digita(TxtCerca(*f), QStringLiteral("s"));
  QCOMPARE(LstTrad(*f)->count(), 0);
  QCOMPARE(Caption(*f, "lblStatus"), stato);
  QCOMPARE(Caption(*f, "lblNota"), QStringLiteral("seconda porta"));
  QCOMPARE(int(NumRisultati), 2);
  // The results count from 0 in the order of the file: record 7 is at index 0 and record 8 at
  // index 1.
  QCOMPARE(Risultati[1].Record, 8);
  // The next search replaces list and status line, but not the note.
  QTest::keyClick(TxtCerca(*f), Qt::Key_Return);
  QCOMPARE(Caption(*f, "lblStatus"), Stato(0));
  QCOMPARE(Caption(*f, "lblNota"), QStringLiteral("seconda porta"));
  // The box selects its whole text when it gets the focus.
  LstTrad(*f)->setFocus();
  // Two steps back lead from the list to the search box: the first Shift+Tab stops at the chosen
  // option, the second reaches the box.
  QTest::keyClick(LstTrad(*f), Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  QCOMPARE(QApplication::focusWidget(), TxtCerca(*f));
  QCOMPARE(TxtCerca(*f)->selectedText(), QStringLiteral("Doors"));
  QCOMPARE(TxtCerca(*f)->selectionStart(), 0);
}

void TestFrmCerca::aggiunta_data() {
  QTest::addColumn<bool>("cercaEAggiungi");
  // Turns add mode on after the window has opened. The row that uses it opens a plain search and
  // still expects the question, so what counts is the flag at the time of the search and not the
  // way the window was opened.
  QTest::addColumn<bool>("modoImpostatoDopo");
  QTest::addColumn<QString>("testo");
  QTest::addColumn<bool>("itaIng");
  QTest::addColumn<int>("risposta");
  QTest::addColumn<bool>("domanda");
  QTest::addColumn<QString>("txtIta");
  QTest::addColumn<QString>("txtIng");
  // The space in front and the apostrophe are there to show that the term goes into the question
  // and into the editor exactly as typed, neither trimmed nor altered.
  const QString termine = QStringLiteral(" Drago d'oro");
  // The term goes in the box of the language that was searched: from the second language to the
  // first it fills txtIng, the other way round txtIta. The other box stays empty for the user to
  // fill.
  QTest::newRow("add mode, not found, Yes, second to first language")
      << true << false << termine << false << vbYes << true << QString() << termine;
  QTest::newRow("add mode, not found, Yes, first to second language")
      << true << false << termine << true << vbYes << true << termine << QString();
  QTest::newRow("add mode, not found, No") << true << false << termine << true << vbNo << true << ""
                                           << "";
  QTest::newRow("add mode, found: no question")
      << true << false << "gatto" << true << vbYes << false << ""
      << "";
  QTest::newRow("plain search, not found: no question")
      << false << false << termine << true << vbYes << false << ""
      << "";
  QTest::newRow("flag left on by something else")
      << false << true << termine << false << vbYes << true << QString() << termine;
}

void TestFrmCerca::aggiunta() {
  QFETCH(bool, cercaEAggiungi);
  QFETCH(bool, modoImpostatoDopo);
  QFETCH(QString, testo);
  QFETCH(bool, itaIng);
  QFETCH(int, risposta);
  QFETCH(bool, domanda);
  QFETCH(QString, txtIta);
  QFETCH(QString, txtIng);
  FrmCerca* f = ApriRicerca(cercaEAggiungi);
  QVERIFY(f);
  if (modoImpostatoDopo) ModoAggiunta = Vero;
  const QByteArray prima = cartella_->Dizionario();
  // The answer has to be queued before the search, because the question is asked and answered
  // while Cerca() is still running.
  ProvaMsgBox::RispostaSuccessiva(risposta);
  Cerca(*f, testo, itaIng);

  if (!domanda) {
    QVERIFY(ProvaMsgBox::Mostrati().isEmpty());
    QVERIFY(!Editor());
    return;
  }
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  const ProvaMsgBox::Messaggio m = ProvaMsgBox::Mostrati().first();
  QCOMPARE(m.titolo, QStringLiteral("Aggiunta termine"));
  QCOMPARE(
      m.testo,
      QStringLiteral("Termine non presente nel dizionario. Vuoi aggiungere una traduzione per '") +
          testo + QStringLiteral("'?"));
  // The low four bits hold the set of buttons; an icon or a default button is added in higher
  // bits. The mask leaves those out of the comparison.
  QCOMPARE(m.pulsanti & 0x0F, vbYesNo);
  QCOMPARE(Caption(*f, "lblStatus"), Stato(0));  // the status line is written before the question
  if (risposta != vbYes) {
    QVERIFY(!Editor());
  } else {
    FrmModifica* editor = Editor();
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QCOMPARE(editor->txtIta->text(), txtIta);
    QCOMPARE(editor->txtIng->text(), txtIng);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Aggiunta termine"));
    QCOMPARE(editor->cmdAggiorna->text(), QStringLiteral("Aggiungi"));
    QVERIFY(!editor->isModal());
    QVERIFY(f->isVisible() && Caricata<FrmCerca>());  // the search window stays usable
    // No current record means that the editor is about to add an entry. With a number here it
    // would be correcting that record.
    QVERIFY(!RecordCorrente.has_value());
  }
  QCOMPARE(cartella_->Dizionario(), prima);  // asking writes nothing
}

void TestFrmCerca::doppioClic() {
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  Cerca(*f, QStringLiteral("door"), false);
  // Must exist before the double click, since the editor is built during it.
  OsservaEditor osserva;
  ClicRiga(*f, 0, true);
  // Same text twice: the lookup reaches the higher record last, and it wins.
  QCOMPARE(RecordCorrente, std::optional<int>(8));
  // The observer saw 7 while the editor was being built, and RecordCorrente ended at 8. So the
  // lookup opens the editor at its first match and then goes on to the second one, which refills
  // it: the boxes below show the note of record 8.
  QVERIFY(osserva.visto);
  QCOMPARE(osserva.recordAllaCreazione, std::optional<int>(7));  // set before the editor was built
  FrmModifica* editor = Editor();
  QVERIFY(editor);
  QVERIFY(QTest::qWaitForWindowExposed(editor));
  QCOMPARE(editor->txtIta->text(), QStringLiteral("porta"));
  QCOMPARE(editor->txtIng->text(), QStringLiteral("door"));
  QCOMPARE(editor->TestoNota(), QStringLiteral("seconda porta"));
  QVERIFY(!editor->isModal());
  QCOMPARE(Caption(*f, "lblNota"),
           QStringLiteral("seconda porta"));  // the click before the double click

  // A second double click refills the open editor.
  Cerca(*f, QStringLiteral("gatto"), true);
  ClicRiga(*f, 0, true);
  // The same object as before: a double click uses the editor that is open and does not make a
  // second one.
  QCOMPARE(Editor(), editor);
  QCOMPARE(RecordCorrente, std::optional<int>(6));
  QCOMPARE(editor->txtIta->text(), QStringLiteral("gatto"));
  QCOMPARE(editor->txtIng->text(), QStringLiteral("cat"));
  // TestoNota() gives the note with CR and LF, as the file stores it, whereas the text box holds
  // LF alone. Comparing a saved note with toPlainText() would see a difference where there is
  // none.
  QCOMPARE(editor->TestoNota(), QStringLiteral("Miagola.\r\nDorme."));
  QCOMPARE(editor->txtNota->toPlainText(), QStringLiteral("Miagola.\nDorme."));
  QCOMPARE(VoceCorrente.Ita, QStringLiteral("gatto"));
}

void TestFrmCerca::doppioClicSenzaRighe() {
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  Cerca(*f, QStringLiteral("door"), false);
  Digita(TxtCerca(*f), QStringLiteral("x"));  // empties the list
  QCOMPARE(LstTrad(*f)->count(), 0);
  QTest::mouseDClick(LstTrad(*f)->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  // No row matched: the editor is shown as it is, and no record is chosen.
  FrmModifica* editor = Editor();
  QVERIFY(editor);
  QVERIFY(editor->isVisible());
  QCOMPARE(editor->txtIta->text(), QString());
  QVERIFY(!RecordCorrente.has_value());
}

void TestFrmCerca::editorGiaAperto() {
  FrmCerca* f = ApriRicerca(true);
  QVERIFY(f);
  // The window is in add mode, but "cane" is found, so no question comes and no answer has to be
  // queued.
  Cerca(*f, QStringLiteral("cane"), true);
  ClicRiga(*f, 1, true);
  FrmModifica* editor = Editor();
  QVERIFY(editor);
  QCOMPARE(RecordCorrente, std::optional<int>(15));
  // The add offer sets one box and both captions; the others keep the entry's texts.
  ProvaMsgBox::RispostaSuccessiva(vbYes);
  Cerca(*f, QStringLiteral("lupo"), true);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(Editor(), editor);
  QCOMPARE(editor->txtIta->text(), QStringLiteral("lupo"));
  QCOMPARE(editor->txtIng->text(), QStringLiteral("hound"));
  QCOMPARE(editor->TestoNota(), QStringLiteral("Cane da caccia."));
  QCOMPARE(editor->windowTitle(), QStringLiteral("Aggiunta termine"));
  QCOMPARE(editor->cmdAggiorna->text(), QStringLiteral("Aggiungi"));
  QCOMPARE(RecordCorrente, std::optional<int>(15));
  // A double click refills the boxes but leaves the captions as they are.
  Cerca(*f, QStringLiteral("gatto"), true);
  ClicRiga(*f, 0, true);
  QCOMPARE(editor->txtIta->text(), QStringLiteral("gatto"));
  QCOMPARE(editor->windowTitle(), QStringLiteral("Aggiunta termine"));
  QCOMPARE(editor->cmdAggiorna->text(), QStringLiteral("Aggiungi"));
}

void TestFrmCerca::limiteRisultati_data() {
  QTest::addColumn<int>("uguali");
  QTest::newRow("exactly 100 matches") << 100;
  QTest::newRow("more than 100 matches") << 130;
}

void TestFrmCerca::limiteRisultati() {
  QFETCH(int, uguali);
  QList<Voce> voci;
  // The translations are padded to three digits, t001, t002 and so on, so that their order as text
  // is also the order of the records. Without the zeros "t10" would come before "t2" and the last
  // row would not be "t100". Entry k is in record k + 3.
  for (int k = 1; k <= uguali; ++k)
    voci.append({QStringLiteral("molti"), QStringLiteral("t%1").arg(k, 3, 10, QLatin1Char('0')),
                 QStringLiteral("n%1").arg(k)});
  cartella_->ScriviDizionario(Fixture::Dizionario(voci));
  FrmCerca* f = ApriRicerca(true);
  QVERIFY(f);
  Cerca(*f, QStringLiteral("molti"), true);
  // The count is 100 for both data rows. With 130 matches the rest are left out, the status line
  // still says 100, and the message checked below is what tells the user of it.
  QCOMPARE(LstTrad(*f)->count(), 100);
  QCOMPARE(Caption(*f, "lblStatus"), QStringLiteral("Ricerca terminata:  100 risultati trovati"));
  if (uguali > 100) {
    QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
    QVERIFY2(ProvaMsgBox::Mostrati().first().testo.contains(QStringLiteral("solo le prime 100")),
             qPrintable(ProvaMsgBox::Mostrati().first().testo));
  } else {
    QVERIFY(ProvaMsgBox::Mostrati().isEmpty());
  }
  // Every listed row leads to its own note, the last one too.
  QCOMPARE(LstTrad(*f)->item(99)->text(), QStringLiteral("t100"));
  ClicRiga(*f, 99);
  QCOMPARE(Caption(*f, "lblNota"), QStringLiteral("n100"));
}

void TestFrmCerca::recordDanneggiato() {
  // The image of the whole file, kept for the length of the test: it is changed, written, compared
  // with the file on disk and changed once more. Records count from 1, so record 10 starts at nine
  // times the size of a slot.
  QByteArray byte = Fixture::File(Fixture::Dizionario(Voci()));
  byte[(10 - 1) * kDimensioneSlot] = char(127);  // record 10 ("àncora") runs past its slot
  Fixture::Scrivi(cartella_->Percorso(), byte);
  FrmCerca* f = ApriRicerca(true);
  QVERIFY(f);
  // The main window's count met the damage first: told once, naming the
  // record and what the user cannot do with it.
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  const QString avviso = ProvaMsgBox::Mostrati().first().testo;
  QVERIFY2(avviso.contains(QStringLiteral("Il record 10 del file")) &&
               avviso.contains(QStringLiteral("non può essere aperta")) &&
               avviso.contains(QStringLiteral("riparato")),
           qPrintable(avviso));

  // The search skips it without telling again, search after search.
  ProvaMsgBox::Attiva(true);
  Cerca(*f, QStringLiteral("parola"), false);
  // Five of the six entries: "àncora" is missing, and the others are still found although some of
  // them lie after the damaged record.
  QCOMPARE(Righe(*f), (QStringList{"Albero", "ape", "pera", "perché", "zebra"}));
  Cerca(*f, QStringLiteral("parola"), false);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 0);
  // Nothing found in add mode: only the question.
  ProvaMsgBox::RispostaSuccessiva(vbNo);
  // The window is still the one opened in add mode, so a search without results asks its question.
  // The damaged record must not add a second message to it.
  Cerca(*f, QStringLiteral("assente"), false);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati().at(0).titolo, QStringLiteral("Aggiunta termine"));

  // A main window loaded afresh says nothing new either.
  f->close();
  // A closed window is deleted by an event that waits in the queue. The test is not inside an
  // event loop that would deliver it, so it is sent by hand; until then the window still counts as
  // loaded.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(Caricata<FrmMain>());
  // The one message is still the question of the last search. Closing the search window brought
  // the main window back, which read the damaged file again without a new notice.
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  // Reading, searching and counting a damaged file must leave it byte for byte as it was.
  QCOMPARE(cartella_->Dizionario(), byte);

  // Another record gets damaged: the next search tells again, of both.
  byte[(5 - 1) * kDimensioneSlot + 1] = char(1);
  // The array still carries the damage to record 10, so the file now has two damaged records. The
  // notice expected below names both, not only the new one.
  Fixture::Scrivi(cartella_->Percorso(), byte);
  ProvaMsgBox::Attiva(true);
  f = ApriRicerca(false);
  QVERIFY(f);
  Cerca(*f, QStringLiteral("parola"), false);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QVERIFY2(
      ProvaMsgBox::Mostrati().first().testo.contains(QStringLiteral("I record 5, 10 del file")),
      qPrintable(ProvaMsgBox::Mostrati().first().testo));
  // The same two records have been told of, so a further search adds nothing: the notice depends
  // on which records are damaged, not on how many times they are met.
  Cerca(*f, QStringLiteral("parola"), false);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
}

void TestFrmCerca::captionCercaEAggiungi() {
  FrmCerca* f = ApriRicerca(true);
  QVERIFY(f);
  QCOMPARE(f->windowTitle(), QStringLiteral("Cerca e aggiungi"));
  QCOMPARE(ModoAggiunta, Vero);
  f->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(Caricata<FrmMain>());
  // Closing the window also turns add mode off. If the flag stayed on, a plain search opened next
  // would offer to add terms, as the last row of aggiunta_data() shows.
  QCOMPARE(ModoAggiunta, Falso);
  f = ApriRicerca(false);
  QVERIFY(f);
  QCOMPARE(f->windowTitle(), QStringLiteral("Cerca"));
  QCOMPARE(ModoAggiunta, Falso);
}

void TestFrmCerca::chiusuraRicontaIlFile() {
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  // Becomes null when the window is destroyed. This lets the test tell a window that is gone from
  // one that is only hidden, without touching a dangling pointer.
  QPointer<FrmCerca> finestra(f);
  Cerca(*f, QStringLiteral("nuovo"), true);
  QCOMPARE(LstTrad(*f)->count(), 0);
  // An entry appended while the window is open (as the editor does) is found next time.
  AccodaRecord(kArchivio, {QStringLiteral("nuovo"), QStringLiteral("new"), {}});
  QTest::keyClick(TxtCerca(*f), Qt::Key_Return);
  QCOMPARE(Righe(*f), QStringList{"new"});
  // The standard file ends at record 15, so the appended entry is 16. It is found although the
  // window was opened when the file was shorter: the search goes by the present length.
  QCOMPARE(Risultati[0].Record, 16);
  QCOMPARE(FileLibero(), 2);  // the dictionary is open as handle 1

  f->close();  // the close box
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(finestra.isNull());
  QVERIFY(!Caricata<FrmCerca>());
  QVERIFY(Caricata<FrmMain>());
  FrmMain& main = Riferisci<FrmMain>();
  QVERIFY(main.isVisible());
  // 16 records less the three that come before the entries leave 13. The space in front of the
  // number belongs to the way the program shows numbers.
  QCOMPARE(Caption(main, "lblRecord"), QStringLiteral(" 13 voci nel dizionario"));
  QCOMPARE(int(NumRecord), 16);
  // Handle 1 is free again, so the dictionary was closed along with the window.
  QCOMPARE(FileLibero(), 1);
}

void TestFrmCerca::chiusuraConEditorAperto_data() {
  QTest::addColumn<QString>("casella");  // where the user types; empty: nowhere
  // The answers to the questions expected, in order. Their number is also the number of questions
  // that must appear, and two answers mean that the search window has to be closed twice.
  QTest::addColumn<QList<int>>("risposte");
  QTest::newRow("editor untouched: no question") << QString() << QList<int>{};
  QTest::newRow("typed in a term: No keeps both, then Yes") << "txtIta" << QList<int>{vbNo, vbYes};
  QTest::newRow("typed in the note: Yes") << "txtNota" << QList<int>{vbYes};
}

// The whole program, with its real rule for ending: closing the search window
// while the editor is open brings the main window back and the program goes on.
void TestFrmCerca::chiusuraConEditorAperto() {
  // The test is written as a list of stages that EseguiComeProgramma() runs in the program's event
  // loop. The stages share f, editor and the other locals by reference, which holds because the
  // run is over before the function returns. A QVERIFY that fails inside a stage leaves only that
  // stage.
  QFETCH(QString, casella);
  QFETCH(QList<int>, risposte);
  const QByteArray prima = cartella_->Dizionario();
  // Guarded pointers, because both windows are destroyed between the stages; the last stage checks
  // that they have become null.
  QPointer<FrmCerca> f;
  QPointer<FrmModifica> editor;
  for (int r : risposte) ProvaMsgBox::RispostaSuccessiva(r);
  const auto ChiudiRicerca = [&] {
    QVERIFY(f);
    f->close();  // the close box
  };
  QList<std::function<void()>> tappe{[&] {
                                       f = ApriRicerca();
                                       QVERIFY(f);
                                       Cerca(*f, QStringLiteral("gatto"), true);
                                       ClicRiga(*f, 0, true);
                                       editor = Editor();
                                       QVERIFY(editor);
                                       if (!casella.isEmpty()) {
                                         QWidget* box = editor->findChild<QWidget*>(casella);
                                         box->setFocus();
                                         // End puts the cursor after the text and drops any
                                         // selection, so the "x" is added to what is there:
                                         // "gatto" becomes "gattox". Typed over a selection it
                                         // would replace the whole text.
                                         QTest::keyClick(box, Qt::Key_End);
                                         QTest::keyClicks(box, QStringLiteral("x"));
                                       }
                                     },
                                     ChiudiRicerca};
  // Only the row answered No and then Yes needs this: one stage to see that everything stayed as
  // it was, and a second attempt to close.
  if (risposte.size() == 2) {
    tappe << [&] {
      // The user said No: both windows stay, with what was typed.
      QVERIFY(f && editor);
      QVERIFY(f->isVisible() && editor->isVisible());
      QCOMPARE(editor->txtIta->text(), QStringLiteral("gattox"));
      QVERIFY(!Caricata<FrmMain>());
      QCOMPARE(FileLibero(), 2);  // the dictionary is still open for them
    } << ChiudiRicerca;
  }
  tappe << [&] {
    QCOMPARE(ProvaMsgBox::Mostrati().size(), risposte.size());
    for (const ProvaMsgBox::Messaggio& m : ProvaMsgBox::Mostrati()) {
      QCOMPARE(m.pulsanti & 0x0F, vbYesNo);
      QVERIFY2(m.testo.contains(QStringLiteral("modifiche non salvate")), qPrintable(m.testo));
    }
    QVERIFY(f.isNull() && editor.isNull());
    QVERIFY(Caricata<FrmMain>());
    FrmMain& main = Riferisci<FrmMain>();
    QVERIFY(main.isVisible());
    // 15 records less the three in front: nothing was added.
    QCOMPARE(Caption(main, "lblRecord"), QStringLiteral(" 12 voci nel dizionario"));
    QCOMPARE(FileLibero(), 1);
    main.close();  // the last window: the program ends
  };
  const EsitoProgramma esito = EseguiComeProgramma(tappe);
  // All the stages must have run, and the program must have ended by itself when the main window
  // closed. A program that ended too early would show up here as a lower count.
  QCOMPARE(esito.tappe, tappe.size());
  QVERIFY(esito.terminato);
  QCOMPARE(FinestreCaricate(), 0);
  // Yes to the question about unsaved changes means closing without them: what was typed in the
  // editor never reaches the file.
  QCOMPARE(cartella_->Dizionario(), prima);
}

void TestFrmCerca::dizionarioSolaLettura() {
  const QByteArray prima = cartella_->Dizionario();
  QFile::setPermissions(cartella_->Percorso(),
                        QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  // The superuser can write to a file whatever its permission bits say, so for a run as root the
  // bits set above would not be enough to make the dictionary read-only.
  Fixture::PermessiDaUtente permessi;
  RICHIEDI_PERMESSI(permessi);
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);  // the main window's notice
  // Drops the notice the main window gave, so that the next count concerns the attempt to save
  // alone.
  ProvaMsgBox::Mostrati().clear();
  Cerca(*f, QStringLiteral("gatto"), true);
  QCOMPARE(Righe(*f), QStringList{QStringLiteral("cat")});
  ClicRiga(*f, 0);
  QCOMPARE(Caption(*f, "lblNota"), QStringLiteral("Miagola.\r\nDorme."));
  ClicRiga(*f, 0, true);
  FrmModifica* editor = Editor();
  QVERIFY(editor);
  editor->txtIng->setText(QStringLiteral("tomcat"));
  QTest::mouseClick(editor->cmdAggiorna, Qt::LeftButton);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  // The cause is compared and not the wording, so the message may be rephrased without breaking
  // the test.
  QCOMPARE(ProvaMsgBox::Mostrati().first().motivo,
           std::optional(ErroreArchivio::Causa::SolaLettura));
  QVERIFY(Editor());  // kept open with the user's text
  QCOMPARE(cartella_->Dizionario(), prima);
}

void TestFrmCerca::aperturaFallita_data() {
  QTest::addColumn<bool>("aggiungi");
  QTest::addColumn<QString>("caso");
  QTest::addColumn<ErroreArchivio::Causa>("motivo");
  QTest::newRow("Cerca, the file cannot be opened")
      << false << "cartella" << ErroreArchivio::Causa::NonUnFile;
  QTest::newRow("Cerca e Aggiungi, the file cannot be opened")
      << true << "cartella" << ErroreArchivio::Causa::NonUnFile;
  QTest::newRow("Cerca e Aggiungi, the file cannot be counted")
      << true << "grande" << ErroreArchivio::Causa::TroppiRecord;
}

void TestFrmCerca::aperturaFallita() {
  QFETCH(bool, aggiungi);
  QFETCH(QString, caso);
  QFETCH(ErroreArchivio::Causa, motivo);
  // The main window is loaded while the dictionary is still good, and the file is replaced
  // afterwards. The failure therefore happens when the button is pressed, not when the main window
  // starts.
  FrmMain& main = Riferisci<FrmMain>();
  Mostra(main);
  QFile::remove(cartella_->Percorso());
  // The folder can take the dictionary's name only because the file was removed just above. The
  // other case leaves a real file there, so the two cases fail for different reasons.
  if (caso == "cartella")
    QVERIFY(QDir().mkdir(cartella_->Percorso()));  // a folder where the dictionary should be
  else
    cartella_->ScriviDizionario(Fixture::DizionarioNumerato(32767 - 3));
  QCOMPARE(ModoAggiunta, Falso);
  // The real button is clicked instead of calling ApriRicerca(), because here no search window is
  // expected to come out of it.
  QTest::mouseClick(aggiungi ? main.cmdCercaAggiungi : main.cmdCerca, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Add mode is as it was before the button: a later "Cerca" offers nothing.
  QCOMPARE(ModoAggiunta, Falso);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati().first().motivo, std::optional(motivo));
  QVERIFY(Caricata<FrmMain>());
  QVERIFY(main.isVisible());
  QVERIFY(!Caricata<FrmCerca>());
  // The failed attempt must not keep a file handle: if it did, the first free one would be 2.
  QCOMPARE(FileLibero(), 1);
}

// Every stop of the tab order shows that it has the focus, the empty list too.
void TestFrmCerca::fuocoVisibile() {
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  QCOMPARE(LstTrad(*f)->count(), 0);
  // Tab() gives back the controls it went through and, in senzaSegno, those that showed no sign of
  // having the focus. The second list is joined into one string so that a failure names them.
  Gui::GiroTab giro = Gui::Tab(4);
  QCOMPARE(giro.ordine, (QStringList{"txtCerca", "optIngIta", "lstTrad", "cmdCerca", "txtCerca"}));
  QCOMPARE(giro.senzaSegno.join(QStringLiteral(", ")), QString());
  // With rows, the focus is on the row under the cursor.
  Cerca(*f, QStringLiteral("cane"), true);
  giro = Gui::Tab(4);
  // The second stop is now optItaIng, because Cerca() chose that direction and the two options are
  // one stop. The list now has rows, which its sign of focus must cope with as well.
  QCOMPARE(giro.ordine, (QStringList{"txtCerca", "optItaIng", "lstTrad", "cmdCerca", "txtCerca"}));
  QCOMPARE(giro.senzaSegno.join(QStringLiteral(", ")), QString());
}

void TestFrmCerca::invioSullaLista_data() {
  QTest::addColumn<bool>("righe");  // the search for "cane" left its rows
  QTest::addColumn<int>("frecce");  // Down presses after Tab reached the list
  QTest::addColumn<int>("tasto");
  QTest::addColumn<int>("record");    // opened in the editor; 0 none
  QTest::addColumn<QString>("nota");  // the note line afterwards
  // The rows are "dog" (record 4) and "hound" (record 15). One press of Down goes from the first
  // to the second, so Enter opens record 15.
  QTest::newRow("Enter on the row the arrows chose")
      << true << 1 << int(Qt::Key_Return) << 15 << "Cane da caccia.";
  QTest::newRow("keypad Enter on the row the arrows chose")
      << true << 1 << int(Qt::Key_Enter) << 15 << "Cane da caccia.";
  QTest::newRow("Enter on the row under the cursor, not chosen yet: chosen, then opened")
      << true << 0 << int(Qt::Key_Return) << 4 << "Animale domestico.";
  QTest::newRow("Enter on the empty list: the editor as it is, as a double click")
      << false << 0 << int(Qt::Key_Return) << 0 << kIstruzioni;
  // Here the record is -1: no editor is opened at all. This differs from 0 in the row above, where
  // the editor opens but no record is chosen.
  QTest::newRow("Space only chooses")
      << true << 0 << int(Qt::Key_Space) << -1 << "Animale domestico.";
}

// Enter on the list opens the entry under the cursor for correction, exactly
// as a double click on it does.
void TestFrmCerca::invioSullaLista() {
  QFETCH(bool, righe);
  QFETCH(int, frecce);
  QFETCH(int, tasto);
  QFETCH(int, record);
  QFETCH(QString, nota);
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  Cerca(*f, QStringLiteral("cane"), true);
  if (!righe) Digita(TxtCerca(*f), QStringLiteral("x"));  // empties the list
  // Two Tabs go from the box to the options and from there to the list. The list is reached by
  // keys so that it is in the state a keyboard user would find, with no row clicked.
  QTest::keyClick(TxtCerca(*f), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), LstTrad(*f));
  for (int i = 0; i < frecce; ++i) QTest::keyClick(LstTrad(*f), Qt::Key_Down);
  QTest::keyClick(LstTrad(*f), Qt::Key(tasto));

  QCOMPARE(Caption(*f, "lblNota"), nota);
  FrmModifica* editor = Editor();
  // The editor must exist exactly when the expected record is 0 or more.
  QCOMPARE(editor != nullptr, record >= 0);
  if (record < 0) return;
  QVERIFY(editor->isVisible());
  QCOMPARE(RecordCorrente, record ? std::optional<int>(record) : std::nullopt);
  QCOMPARE(editor->cmdAggiorna->text(), QStringLiteral("Aggiorna"));
  QCOMPARE(editor->txtIta->text(), record == 15  ? QStringLiteral("CANE")
                                   : record == 4 ? QStringLiteral("cane")
                                                 : QString());
}

void TestFrmCerca::accessibilita_data() {
  QTest::addColumn<bool>("lingue");  // the header names the two languages
  QTest::addColumn<QString>("ingIta");
  QTest::addColumn<QString>("itaIng");
  QTest::newRow("languages from the header") << true << "Da Inglese a Italiano"
                                             << "Da Italiano a Inglese";
  QTest::newRow("no header: directions by position") << false << "Dalla seconda lingua alla prima"
                                                     << "Dalla prima lingua alla seconda";
}

// What a screen reader hears of each control.
void TestFrmCerca::accessibilita() {
  QFETCH(bool, lingue);
  QFETCH(QString, ingIta);
  QFETCH(QString, itaIng);
  // A dictionary without records has no language names, so the directions must be named by
  // position: a screen reader would otherwise hear only an arrow between two empty names.
  if (!lingue) cartella_->ScriviDizionario({});
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  const QString suggerimento =
      QStringLiteral("Clic su una traduzione per visualizzare le note (se presenti)");
  // For each control, its role and the name that is read out. Names need not be the captions: the
  // search box takes that of its label without the colon, and the options say "Da ... a ..." in
  // place of the arrow.
  const QList<Gui::AccessibileAtteso> attesi{
      {"frmCerca", QAccessible::Window, "Cerca"},
      {"Label1", QAccessible::StaticText, "Termine da cercare:"},
      {"txtCerca", QAccessible::EditableText, "Termine da cercare"},
      {"optIngIta", QAccessible::RadioButton, ingIta},
      {"optItaIng", QAccessible::RadioButton, itaIng},
      {"lstTrad", QAccessible::List, "Traduzioni trovate"},
      {"cmdCerca", QAccessible::Button, "Cerca"},
      {"lblStatus", QAccessible::StatusBar, QString()},
      {"lblNota", QAccessible::StaticText, kIstruzioni},
  };
  QMap<QString, Gui::Accessibile> albero = Gui::AlberoAccessibile(*f);
  // Comparing a list of differences with an empty one makes a failure print them all, where a
  // check for each control would stop at the first.
  QCOMPARE(Gui::DifferenzeAccessibili(albero, attesi), QStringList());
  QCOMPARE(albero["lstTrad"].descrizione, suggerimento);
  QCOMPARE(albero["lblStatus"].descrizione, QStringLiteral("Stato della ricerca"));
  QCOMPARE(albero["lblNota"].descrizione, QStringLiteral("Nota della traduzione scelta"));

  // The status line is read as what it says now.
  Cerca(*f, QStringLiteral("nessuna"), true);
  albero = Gui::AlberoAccessibile(*f);
  QCOMPARE(albero["lblStatus"].nome, Stato(0));
}

void TestFrmCerca::lingueLunghe_data() {
  QTest::addColumn<QString>("lingua1");
  QTest::addColumn<QString>("lingua2");
  QTest::addColumn<bool>("accorciate");
  QTest::newRow("usual names") << "Italiano"
                               << "Inglese" << false;
  QTest::newRow("long names") << "Italiano antico, volgare fiorentino del Trecento"
                              << "Inglese della regina, pronuncia ricevuta di Oxford" << true;
}

// Language names come from the dictionary's header, so they can be as long as
// a field: a direction that does not fit ends in an ellipsis inside the
// window, with the whole caption in its tooltip and its accessible name.
void TestFrmCerca::lingueLunghe() {
  QFETCH(QString, lingua1);
  QFETCH(QString, lingua2);
  QFETCH(bool, accorciate);
  QList<Voce> voci = Fixture::Dizionario(Voci());
  // Element 0 is the first record, which holds the names of the two languages in the fields of the
  // two terms. It is changed before the file is written and the window opened.
  voci[0].Ita = lingua1;
  voci[0].Ing = lingua2;
  cartella_->ScriviDizionario(voci);
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  const QRect dentro = f->rect();
  struct Direzione {
    QRadioButton* opzione;
    QString intera;
    QString nome;
  };
  for (const Direzione& d :
       {Direzione{f->optIngIta, lingua2 + " -> " + lingua1, "Da " + lingua2 + " a " + lingua1},
        Direzione{f->optItaIng, lingua1 + " -> " + lingua2, "Da " + lingua1 + " a " + lingua2}}) {
    QVERIFY2(dentro.contains(d.opzione->geometry()), qPrintable(d.opzione->objectName()));
    // Being inside the window is not enough: the options must also end no further right than the
    // list below them.
    QVERIFY(d.opzione->geometry().right() <= f->lstTrad->geometry().right());
    // U+2026 is the ellipsis as one character. An option shortened to end in it differs from the
    // whole caption, and only then does it have a tooltip; the accessible name is whole in both
    // cases.
    QCOMPARE(d.opzione->text().endsWith(QChar(0x2026)), accorciate);
    QCOMPARE(d.opzione->text() == d.intera, !accorciate);
    QCOMPARE(d.opzione->toolTip(), accorciate ? d.intera : QString());
    QCOMPARE(d.opzione->accessibleName(), d.nome);
    // What is shown fits the control: nothing is cut without the ellipsis.
    QVERIFY(d.opzione->sizeHint().width() <= d.opzione->width());
  }
}

// A screen reader is told each time the status line changes.
void TestFrmCerca::statoAnnunciato() {
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  // The toolkit tells only a running accessibility bridge (AT-SPI on a
  // desktop, which connects once the program runs); the offscreen platform has none.
  if (!QTest::qWaitFor(QAccessible::isActive, 2000))
    QSKIP("no accessibility bridge: run on xcb with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
  // Static because the handler installed below is a plain function pointer: its lambda can capture
  // nothing, so it can reach only static data. For the same reason the list is emptied by hand
  // before use.
  static QStringList annunci;
  annunci.clear();
  // The handler is one for the whole program and the new one takes the place of the old, which is
  // kept here and put back once the two searches are done.
  const QAccessible::UpdateHandler prima =
      QAccessible::installUpdateHandler([](QAccessibleEvent* evento) {
        if (evento->type() == QAccessible::NameChanged &&
            evento->object()->objectName() == QStringLiteral("lblStatus"))
          annunci << evento->accessibleInterface()->text(QAccessible::Name);
      });
  Cerca(*f, QStringLiteral("cane"), true);
  QTest::keyClick(TxtCerca(*f), Qt::Key_Return);  // the same again: still told
  QAccessible::installUpdateHandler(prima);
  // The second search ends with the same text as the first. It is still announced, because the
  // line goes through "Ricerca in corso" and so changes twice in each search.
  QCOMPARE(annunci, (QStringList{"Ricerca in corso", Stato(2), "Ricerca in corso", Stato(2)}));
}

// The program run by keys alone, in its real event loop: from the main window
// to a search, a correction saved from the list, the about window, the end.
// Only leaving a window by its close box is the window system's key.
void TestFrmCerca::programmaDaTastiera() {
  ScriviForme(*cartella_);
  FrmCerca* f = nullptr;
  // Sends the key to whatever has the focus at that moment, as a real keyboard would. A wrong
  // focus therefore shows as a wrong result a step later, which is why the stages check the focus
  // along the way.
  const auto Tasto = [](Qt::Key tasto) { QTest::keyClick(QApplication::focusWidget(), tasto); };
  const QList<std::function<void()>> tappe{
      [&] {
        Mostra(Riferisci<FrmMain>());
        // A window has a focused control only once it is active, so each new window is waited for
        // before keys are sent to it.
        QVERIFY(QTest::qWaitForWindowActive(&Riferisci<FrmMain>()));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdCerca"));
        Tasto(Qt::Key_Space);
      },
      [&] {
        QVERIFY(Caricata<FrmCerca>() && !Caricata<FrmMain>());
        f = &Riferisci<FrmCerca>();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QCOMPARE(QApplication::focusWidget(), TxtCerca(*f));
        // A plural in the wrong direction: its base, suggested, is searched
        // from the keyboard in its own direction.
        Digita(TxtCerca(*f), QStringLiteral("cani"));
        // A new window searches from English to Italian, so "cani" is not found. The suggestion
        // names its own direction because it differs from the chosen one, and taking it changes
        // the option as well as the text.
        Tasto(Qt::Key_Return);
        QCOMPARE(Suggeriti(*f),
                 QStringList{"«cane», forma base di «cani» (Italiano -> Inglese)"});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), LstSuggerimenti(*f));
        Tasto(Qt::Key_Return);
        QCOMPARE(TxtCerca(*f)->text(), QStringLiteral("cane"));
        QCOMPARE(Suggeriti(*f), QStringList{});
        QVERIFY(Scelta(*f, "optItaIng")->isChecked());
        QCOMPARE(Righe(*f), (QStringList{"dog", "hound"}));
        Tasto(Qt::Key_Tab);  // the directions' one stop is the chosen one
        QCOMPARE(QApplication::focusWidget(), Scelta(*f, "optItaIng"));
        // Between the options an arrow key moves the choice together with the focus, whereas Tab
        // leaves the pair.
        Tasto(Qt::Key_Up);  // the other direction, and back
        QVERIFY(Scelta(*f, "optIngIta")->isChecked());
        Tasto(Qt::Key_Down);
        QVERIFY(Scelta(*f, "optItaIng")->isChecked());
        Tasto(Qt::Key_Return);
        QCOMPARE(Righe(*f), (QStringList{"dog", "hound"}));
        Tasto(Qt::Key_Tab);
        // The first row is under the cursor when the list gets the focus, so Down goes to the
        // second, "hound". Up then comes back to "dog", and Enter opens that one, record 4, in the
        // next stage.
        Tasto(Qt::Key_Down);
        QCOMPARE(Caption(*f, "lblNota"), QStringLiteral("Cane da caccia."));
        Tasto(Qt::Key_Up);
        QCOMPARE(Caption(*f, "lblNota"), QStringLiteral("Animale domestico."));
        Tasto(Qt::Key_Return);
      },
      [&] {
        FrmModifica* editor = Editor();
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QCOMPARE(QApplication::focusWidget(), editor->txtIta);
        Digita(editor->txtIta, QStringLiteral("cagnolino"));  // over the selected text
        Tasto(Qt::Key_Return);
        QVERIFY(!Caricata<FrmModifica>());
        // Records count from 1, so record 4 starts after three slots. The whole slot is compared:
        // the new term is in it, and the translation and the note are as they were.
        QCOMPARE(Fixture::Leggi(cartella_->Percorso()).mid(3 * kDimensioneSlot, kDimensioneSlot),
                 Fixture::Slot({QStringLiteral("cagnolino"), QStringLiteral("dog"),
                                QStringLiteral("Animale domestico.")}));
      },
      [&] { f->close(); },  // the close box, or the window system's key for it
      [&] {
        QVERIFY(Caricata<FrmMain>());
        QVERIFY(QTest::qWaitForWindowActive(&Riferisci<FrmMain>()));
        Tasto(Qt::Key_Tab);
        Tasto(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdInfo"));
        Tasto(Qt::Key_Return);
      },
      [&] {
        QVERIFY(Caricata<FrmAbout>());
        QVERIFY(QTest::qWaitForWindowActive(&Riferisci<FrmAbout>()));
        Tasto(Qt::Key_Escape);
        QVERIFY(!Caricata<FrmAbout>());
        Riferisci<FrmMain>().close();  // the last window: the program ends
      },
      [] { QFAIL("the program should have ended with its last window"); },
  };
  const EsitoProgramma esito = EseguiComeProgramma(tappe);
  // The last stage exists only to fail. The program must end when the main window closes in the
  // stage before it, so one stage has to be left over.
  QCOMPARE(esito.tappe, tappe.size() - 1);
  QVERIFY(esito.terminato);
  QCOMPARE(FinestreCaricate(), 0);
  QVERIFY(ProvaMsgBox::Mostrati().isEmpty());
}


void TestFrmCerca::suggerimenti_data() {
  QTest::addColumn<bool>("forme");
  QTest::addColumn<QString>("testo");
  QTest::addColumn<bool>("itaIng");
  QTest::addColumn<QStringList>("suggeriti");
  QTest::addColumn<bool>("itaIngDopo");
  QTest::addColumn<QStringList>("righeDopo");
  // The suggestion names its direction only when it is not the one being searched. Here the search
  // goes from English to Italian and "cane" is an Italian term; with "dogs", in the next row, the
  // direction is already right and nothing is added.
  QTest::newRow("Italian plural typed in the other direction")
      << true << "cani" << false
      << QStringList{"«cane», forma base di «cani» (Italiano -> Inglese)"} << true
      << QStringList{"dog", "hound"};
  QTest::newRow("English plural") << true << "dogs" << false
                                  << QStringList{"«dog», forma base di «dogs»"} << false
                                  << QStringList{"cane"};
  QTest::newRow("accents") << true << "citta" << true
                           << QStringList{"«città», con altri accenti"} << true
                           << QStringList{"city"};
  QTest::newRow("spaces") << true << "gatto " << true
                          << QStringList{"«gatto», senza gli spazi intorno"} << true
                          << QStringList{"cat"};
  QTest::newRow("nothing to suggest") << true << "zzz" << true << QStringList{} << true
                                      << QStringList{};
  QTest::newRow("found as typed") << true << "gatto" << true << QStringList{} << true
                                  << QStringList{"cat"};
  // The same text as in the first row, but without the table. No suggestion comes, and the missing
  // file must not bring up an error either.
  QTest::newRow("no forms table: no base forms")
      << false << "cani" << true << QStringList{} << true << QStringList{};
}

void TestFrmCerca::suggerimenti() {
  QFETCH(bool, forme);
  QFETCH(QString, testo);
  QFETCH(bool, itaIng);
  QFETCH(QStringList, suggeriti);
  QFETCH(bool, itaIngDopo);
  QFETCH(QStringList, righeDopo);
  if (forme) ScriviForme(*cartella_);
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  const QSize progettata(Px(5730), Px(5685));
  Cerca(*f, testo, itaIng);
  QCOMPARE(Suggeriti(*f), suggeriti);
  // The column righeDopo has two meanings. When nothing is suggested it holds the rows of the
  // search itself, so their number is in the status line; when something is suggested the typed
  // text found nothing, and the rows come only after the click below.
  QCOMPARE(Caption(*f, "lblStatus"), Stato(suggeriti.isEmpty() ? righeDopo.size() : 0));
  QCOMPARE(Caption(*f, "lblNota"), kIstruzioni);
  if (suggeriti.isEmpty()) {
    // The window as designed, nothing more.
    QCOMPARE(f->size(), progettata);
    QVERIFY(!Controllo<QWidget>(*f, "lblSuggerimenti")->isVisible());
    QCOMPARE(Righe(*f), righeDopo);
    return;
  }
  // The strip is below every designed control, which stay where they were.
  QCOMPARE(f->width(), progettata.width());
  // The window grows downwards to make room for the strip, and its width and the designed controls
  // stay as they are. Once the strip goes, it must return to the designed size.
  QVERIFY(f->height() > progettata.height());
  QVERIFY(LstSuggerimenti(*f)->geometry().top() > Controllo<QWidget>(*f, "cmdCerca")->geometry().bottom());
  QCOMPARE(LstTrad(*f)->geometry(), QRect(Px(120), Px(1320), Px(5535), Px(1620)));
  QCOMPARE(Righe(*f), QStringList{});  // the list keeps to the text as typed

  // One click searches the suggestion in its direction, as if typed.
  QListWidgetItem* primo = LstSuggerimenti(*f)->item(0);
  // The click goes to the list's viewport, at the centre of the first row as drawn, so it fails to
  // hit if the row is not really on screen.
  QTest::mouseClick(LstSuggerimenti(*f)->viewport(), Qt::LeftButton, {},
                    LstSuggerimenti(*f)->visualItemRect(primo).center());
  // The check is repeated for a while because the search started by the click need not be finished
  // when mouseClick() returns.
  QTRY_COMPARE(Righe(*f), righeDopo);
  QCOMPARE(Scelta(*f, "optItaIng")->isChecked(), itaIngDopo);
  QCOMPARE(Caption(*f, "lblStatus"), Stato(righeDopo.size()));
  QCOMPARE(Suggeriti(*f), QStringList{});
  QCOMPARE(f->size(), progettata);
}

void TestFrmCerca::suggerimentiPassi_data() {
  QTest::addColumn<QString>("testo");
  QTest::addColumn<bool>("itaIng");
  QTest::addColumn<QStringList>("righe");  // found as typed
  QTest::addColumn<QStringList>("suggeriti");
  QTest::addColumn<bool>("itaIngDopo");      // once the first suggestion is clicked
  QTest::addColumn<QStringList>("righeDopo");
  const QStringList niente;
  QTest::newRow("pasted with quotes and a comma")
      << "«gatto»," << true << niente << QStringList{"«gatto», senza la punteggiatura intorno"}
      << true << QStringList{"cat"};
  // The full stop is taken off first, which gives an entry written with its elision. Only after
  // that is "all'" removed as well, and the second suggestion names both steps.
  QTest::newRow("an entry spelt with its elision first")
      << "all'inizio." << true << niente
      << QStringList{"«all'inizio», senza la punteggiatura intorno",
                     "«inizio», senza «all'», senza la punteggiatura intorno"}
      << true << QStringList{"at first"};
  QTest::newRow("elided article, other direction")
      << "l'acqua" << false << niente << QStringList{"«acqua», senza «l'» (Italiano -> Inglese)"}
      << true << QStringList{"water"};
  QTest::newRow("c'è") << "c'è" << true << niente
                       << QStringList{"«esserci», forma base di «c'è»",
                                      "«essere», presente di «è»"}
                       << true << QStringList{"to be there"};
  QTest::newRow("English contraction")
      << "I'm" << false << niente << QStringList{"«I», da «I'm»", "«to be», da «I'm»"} << false
      << QStringList{"io"};
  QTest::newRow("phrase with an inflected word")
      << "picked up" << false << niente
      << QStringList{"«to pick up», forma base di «picked up»"} << false
      << QStringList{"raccogliere"};
  QTest::newRow("the base of what was typed before another accent")
      << "farò" << true << niente
      << QStringList{"«fare», futuro di «farò»", "«faro», con altri accenti"} << true
      << QStringList{"to do"};
  // Two suggestions from different directions: "casa" by way of its plural, in the direction
  // searched, and "case" exactly as typed, in the other. The direction chosen by the user comes
  // first, even before an exact match.
  QTest::newRow("the searched direction first")
      << "case" << true << niente
      << QStringList{"«casa», plurale di «case»", "«case», nell'altra direzione (Inglese -> Italiano)"}
      << true << QStringList{"house"};
  QTest::newRow("a derived word missing: its base")
      << "alberello" << true << niente
      << QStringList{"«albero»: «alberello» ne è il diminutivo"} << true << QStringList{"tree"};
  // The text is found, yet a strip appears, because "fatto" is also a form of another word,
  // "fare". The rows of the search stay on screen beside the suggestion.
  QTest::newRow("homograph, Italian") << "fatto" << true << QStringList{"fact"}
                                      << QStringList{"«fare»: «fatto» ne è anche una forma"}
                                      << true << QStringList{"to do"};
  QTest::newRow("homograph, English") << "saw" << false << QStringList{"sega"}
                                      << QStringList{"«to see»: «saw» ne è anche una forma"}
                                      << false << QStringList{"vedere"};
  QTest::newRow("homograph, short word") << "fa" << true << QStringList{"ago"}
                                         << QStringList{"«fare»: «fa» ne è anche una forma"}
                                         << true << QStringList{"to do"};
  QTest::newRow("found, no other lemma: no strip")
      << "gatto" << true << QStringList{"cat"} << niente << true << QStringList{"cat"};
  // "velocemente" is in the table as derived from "veloce", but it is found by itself, so its base
  // is not offered. "alberello", which has no entry, does get its base.
  QTest::newRow("found, a derived word: no strip")
      << "velocemente" << true << QStringList{"quickly"} << niente << true
      << QStringList{"quickly"};
}

void TestFrmCerca::suggerimentiPassi() {
  QFETCH(QString, testo);
  QFETCH(bool, itaIng);
  QFETCH(QStringList, righe);
  QFETCH(QStringList, suggeriti);
  QFETCH(bool, itaIngDopo);
  QFETCH(QStringList, righeDopo);
  // Replaces the standard dictionary as well as adding the table, so the entries of Voci() are not
  // there in this test.
  ScriviPassi(*cartella_);
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  const QSize progettata(Px(5730), Px(5685));
  Cerca(*f, testo, itaIng);
  // The designed controls show the search of the text as typed.
  QCOMPARE(Righe(*f), righe);
  QCOMPARE(Caption(*f, "lblStatus"), Stato(righe.size()));
  QCOMPARE(Caption(*f, "lblNota"), kIstruzioni);
  QCOMPARE(LstTrad(*f)->geometry(), QRect(Px(120), Px(1320), Px(5535), Px(1620)));
  QCOMPARE(Suggeriti(*f), suggeriti);
  if (suggeriti.isEmpty()) {
    QCOMPARE(f->size(), progettata);
    QVERIFY(!Controllo<QWidget>(*f, "lblSuggerimenti")->isVisible());
    return;
  }
  QCOMPARE(f->width(), progettata.width());
  QVERIFY(f->height() > progettata.height());
  QVERIFY(Controllo<QWidget>(*f, "lblSuggerimenti")->geometry().top() >=
          Controllo<QWidget>(*f, "cmdCerca")->geometry().bottom());
  QListWidgetItem* primo = LstSuggerimenti(*f)->item(0);
  QTest::mouseClick(LstSuggerimenti(*f)->viewport(), Qt::LeftButton, {},
                    LstSuggerimenti(*f)->visualItemRect(primo).center());
  QTRY_COMPARE(Righe(*f), righeDopo);
  QCOMPARE(Scelta(*f, "optItaIng")->isChecked(), itaIngDopo);
  QCOMPARE(Caption(*f, "lblStatus"), Stato(righeDopo.size()));
}

void TestFrmCerca::domandaConSuggerimentiPassi() {
  // In add mode: a miss asks about the text as typed, its suggestions on
  // screen; a text found with another lemma asks nothing.
  ScriviPassi(*cartella_);
  FrmCerca* f = ApriRicerca(true);
  QVERIFY(f);
  QStringList visti;
  // The callback runs when the message is about to be shown, which is the only moment at which the
  // strip can be seen together with the question. It holds references to locals of this test, so
  // it has to be taken away before they go out of scope.
  ProvaMsgBox::AlMostrare([&](const ProvaMsgBox::Messaggio&) { visti = Suggeriti(*f); });
  ProvaMsgBox::RispostaSuccessiva(vbNo);
  Cerca(*f, QStringLiteral("l'acqua"), true);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati().first().testo,
           QStringLiteral("Termine non presente nel dizionario. Vuoi aggiungere una traduzione per "
                          "'l'acqua'?"));
  QCOMPARE(visti, QStringList{"«acqua», senza «l'»"});
  Cerca(*f, QStringLiteral("fatto"), true);
  ProvaMsgBox::AlMostrare(nullptr);
  // Still one message, the one of the first search. "fatto" was found, so the offer to add it does
  // not come even though another lemma is suggested.
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(Righe(*f), QStringList{"fact"});
  QCOMPARE(Suggeriti(*f), QStringList{"«fare»: «fatto» ne è anche una forma"});
  QVERIFY(!Editor());
}

void TestFrmCerca::suggerimentoDaTastiera() {
  ScriviForme(*cartella_);
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  Cerca(*f, QStringLiteral("gatti"), true);
  QCOMPARE(Suggeriti(*f), QStringList{"«gatto», forma base di «gatti»"});
  QCOMPARE(QApplication::focusWidget(), TxtCerca(*f));  // the user may go on typing
  QTest::keyClick(TxtCerca(*f), Qt::Key_S, Qt::AltModifier);
  QCOMPARE(QApplication::focusWidget(), LstSuggerimenti(*f));
  // Alt+S also makes the first suggestion current, so Enter can follow at once without an arrow
  // key.
  QCOMPARE(LstSuggerimenti(*f)->currentRow(), 0);
  QTest::keyClick(LstSuggerimenti(*f), Qt::Key_Return);
  QCOMPARE(TxtCerca(*f)->text(), QStringLiteral("gatto"));
  QCOMPARE(Righe(*f), QStringList{"cat"});
  QCOMPARE(QApplication::focusWidget(), TxtCerca(*f));
  // Alt+S does nothing while there is nothing to suggest.
  QTest::keyClick(TxtCerca(*f), Qt::Key_S, Qt::AltModifier);
  QCOMPARE(QApplication::focusWidget(), TxtCerca(*f));
  // Tab reaches the suggestions after the designed controls.
  Cerca(*f, QStringLiteral("gatti"), true);
  // Four Tabs: the option, the list, the button, then the suggestions. With the strip hidden the
  // fourth would return to the search box.
  for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), LstSuggerimenti(*f));
  // Typing makes them go at once: they were for the text that was there.
  // The completions of the new text come once the keystroke is over.
  ScriviTermine(*f, QStringLiteral("gatt"));
  // This is read before the event loop turns, so it sees the old suggestions gone and the new
  // completions not yet there. The check that waits, below, then sees the completions arrive in
  // the same strip under another heading.
  QCOMPARE(Suggeriti(*f), QStringList{});
  QCOMPARE(f->size(), QSize(Px(5730), Px(5685)));
  QTRY_COMPARE(Suggeriti(*f), QStringList{"gatto"});
  QCOMPARE(Caption(*f, "lblSuggerimenti"), QStringLiteral("Completamenti (Alt+S):"));
}

void TestFrmCerca::suggerimentoAccessibile() {
  ScriviForme(*cartella_);
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  Cerca(*f, QStringLiteral("gatti"), true);
  // Asks for what a screen reader would get. Each row must carry the whole sentence as its name,
  // since the reason for the suggestion is part of its text.
  QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(LstSuggerimenti(*f));
  QVERIFY(lista);
  QCOMPARE(lista->text(QAccessible::Name), QStringLiteral("Suggerimenti"));
  QVERIFY(lista->text(QAccessible::Description).contains(QStringLiteral("Invio")));
  QVERIFY(lista->childCount() >= 1);
  QAccessibleInterface* riga = lista->child(0);
  QVERIFY(riga);
  QCOMPARE(riga->text(QAccessible::Name), QStringLiteral("«gatto», forma base di «gatti»"));
  QCOMPARE(Controllo<Etichetta>(*f, "lblSuggerimenti")->Caption(),
           QStringLiteral("Forse cercavi (Alt+S):"));
}

void TestFrmCerca::suggerimentiPrimaDellaDomanda() {
  // In add mode the question about the typed term comes with the suggestions
  // already on screen.
  ScriviForme(*cartella_);
  FrmCerca* f = ApriRicerca(true);
  QVERIFY(f);
  QStringList visti;
  ProvaMsgBox::AlMostrare([&](const ProvaMsgBox::Messaggio&) { visti = Suggeriti(*f); });
  ProvaMsgBox::RispostaSuccessiva(vbNo);
  Cerca(*f, QStringLiteral("gatti"), true);
  ProvaMsgBox::AlMostrare(nullptr);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati().first().testo,
           QStringLiteral("Termine non presente nel dizionario. Vuoi aggiungere una traduzione per "
                          "'gatti'?"));
  QCOMPARE(visti, QStringList{"«gatto», forma base di «gatti»"});
  QVERIFY(!Editor());
}

void TestFrmCerca::completamenti_data() {
  QTest::addColumn<QString>("testo");
  QTest::addColumn<bool>("itaIng");
  QTest::addColumn<QStringList>("completati");
  QTest::addColumn<bool>("itaIngDopo");  // once the first is clicked
  QTest::addColumn<QStringList>("righeDopo");
  // "cane" and "CANE" differ only in case and are offered once, yet the search that follows finds
  // both, hence two rows. "cat" is a term of the other language and comes after, with its
  // direction in brackets.
  QTest::newRow("the direction's terms, then the other's")
      << "ca" << true << QStringList{"cane", "cat (Inglese -> Italiano)"} << true
      << QStringList{"dog", "hound"};
  // "pera" is in record 12 and "perché" in 13, so the order expected here is not that of the file,
  // nor the alphabetical one.
  QTest::newRow("the more frequent first") << "pe" << true << QStringList{"perché", "pera"}
                                           << true << QStringList{"parola"};
  QTest::newRow("accents and case aside") << "AN" << true << QStringList{"àncora"} << true
                                          << QStringList{"parola"};
  // "door" is in two records but is offered once, and it comes before "dog" although "dog" has the
  // lower record number.
  QTest::newRow("English to Italian") << "do" << false
                                      << QStringList{"door", "dog"} << false
                                      << QStringList{"porta", "porta"};
  QTest::newRow("the other direction, when only it has some")
      << "ho" << true << QStringList{"hound (Inglese -> Italiano)"} << false
      << QStringList{"CANE"};
  QTest::newRow("one character: nothing") << "c" << true << QStringList{} << true
                                          << QStringList{};
  QTest::newRow("nothing begins so") << "qu" << false << QStringList{} << false << QStringList{};
}

void TestFrmCerca::completamenti() {
  QFETCH(QString, testo);
  QFETCH(bool, itaIng);
  QFETCH(QStringList, completati);
  QFETCH(bool, itaIngDopo);
  QFETCH(QStringList, righeDopo);
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  const QSize progettata(Px(5730), Px(5685));
  // A search and a note on screen: typing empties the list and nothing else.
  Cerca(*f, QStringLiteral("porta"), true);
  ClicRiga(*f, 0);
  const QString nota = Caption(*f, "lblNota");
  QCOMPARE(nota, QStringLiteral("seconda porta"));
  QTest::mouseClick(Scelta(*f, itaIng ? "optItaIng" : "optIngIta"), Qt::LeftButton);
  ScriviTermine(*f, testo);
  // A fixed wait, because some rows expect no completions: a check that repeats until it succeeds
  // would pass at once for them, before the completions had a chance to appear wrongly.
  QTest::qWait(50);
  QCOMPARE(Suggeriti(*f), completati);
  QCOMPARE(Righe(*f), QStringList{});
  QCOMPARE(Caption(*f, "lblStatus"), Stato(2));
  QCOMPARE(Caption(*f, "lblNota"), nota);
  QCOMPARE(int(NumRisultati), 2);
  QCOMPARE(LstTrad(*f)->geometry(), QRect(Px(120), Px(1320), Px(5535), Px(1620)));
  QCOMPARE(Controllo<QWidget>(*f, "lblNota")->geometry(), QRect(Px(120), Px(3000), Px(5535), Px(1815)));
  QCOMPARE(Controllo<QWidget>(*f, "lblStatus")->geometry(), QRect(Px(120), Px(5160), Px(4215), Px(255)));
  QCOMPARE(QApplication::focusWidget(), TxtCerca(*f));  // the user goes on typing
  if (completati.isEmpty()) {
    QCOMPARE(f->size(), progettata);
    QVERIFY(!Controllo<QWidget>(*f, "lblSuggerimenti")->isVisible());
    return;
  }
  QCOMPARE(f->width(), progettata.width());
  QVERIFY(f->height() > progettata.height());
  QVERIFY(LstSuggerimenti(*f)->geometry().top() > Controllo<QWidget>(*f, "cmdCerca")->geometry().bottom());
  QCOMPARE(Caption(*f, "lblSuggerimenti"), QStringLiteral("Completamenti (Alt+S):"));
  QCOMPARE(LstSuggerimenti(*f)->accessibleName(), QStringLiteral("Completamenti"));
  // A click searches it as if typed, in its direction.
  QListWidgetItem* primo = LstSuggerimenti(*f)->item(0);
  QTest::mouseClick(LstSuggerimenti(*f)->viewport(), Qt::LeftButton, {},
                    LstSuggerimenti(*f)->visualItemRect(primo).center());
  QTRY_COMPARE(Righe(*f), righeDopo);
  // Cuts the direction off the text shown: "hound (Inglese -> Italiano)" must put only "hound" in
  // the box.
  QCOMPARE(TxtCerca(*f)->text(), completati.first().section(QStringLiteral(" ("), 0, 0));
  QCOMPARE(Scelta(*f, "optItaIng")->isChecked(), itaIngDopo);
  QCOMPARE(Caption(*f, "lblStatus"), Stato(righeDopo.size()));
  // The search's own strip, not the completions of the text it put in the box.
  QTest::qWait(50);
  // Taking a completion puts its text in the box from code. Waiting and finding no strip shows
  // that only typing by the user asks for completions.
  QCOMPARE(Suggeriti(*f), QStringList{});
  QCOMPARE(f->size(), progettata);
}

void TestFrmCerca::completamentoDaTastiera() {
  ScriviForme(*cartella_);
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  QTest::mouseClick(Scelta(*f, "optItaIng"), Qt::LeftButton);
  ScriviTermine(*f, QStringLiteral("pe"));
  QTRY_COMPARE(Suggeriti(*f), (QStringList{"perché", "pera"}));
  QTest::keyClick(TxtCerca(*f), Qt::Key_S, Qt::AltModifier);
  QCOMPARE(QApplication::focusWidget(), LstSuggerimenti(*f));
  QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(LstSuggerimenti(*f));
  QVERIFY(lista);
  QCOMPARE(lista->text(QAccessible::Name), QStringLiteral("Completamenti"));
  QCOMPARE(lista->child(1)->text(QAccessible::Name), QStringLiteral("pera"));
  // Alt+S made the first row, "perché", current, so Down leads to "pera".
  QTest::keyClick(LstSuggerimenti(*f), Qt::Key_Down);
  QTest::keyClick(LstSuggerimenti(*f), Qt::Key_Return);
  QCOMPARE(TxtCerca(*f)->text(), QStringLiteral("pera"));
  QCOMPARE(Righe(*f), QStringList{"parola"});
  QCOMPARE(QApplication::focusWidget(), TxtCerca(*f));
  QTest::qWait(50);
  QCOMPARE(Suggeriti(*f), QStringList{});
  // After a search, the strip of its suggestions has its own name again.
  Cerca(*f, QStringLiteral("gatti"), true);
  QCOMPARE(Suggeriti(*f), QStringList{"«gatto», forma base di «gatti»"});
  // The strip is one and serves two purposes. Its heading and accessible name must be set each
  // time, or the suggestions of a search would be read out as completions.
  QCOMPARE(LstSuggerimenti(*f)->accessibleName(), QStringLiteral("Suggerimenti"));
  QCOMPARE(Caption(*f, "lblSuggerimenti"), QStringLiteral("Forse cercavi (Alt+S):"));
  // Deleting back to one character takes the completions away.
  ScriviTermine(*f, QStringLiteral("gat"));
  QTRY_COMPARE(Suggeriti(*f), QStringList{"gatto"});
  // Two deletions take "gat" to "g", and a single character is too short to be completed. The
  // strip has to go, and the window has to return to its designed size.
  QTest::keyClick(TxtCerca(*f), Qt::Key_Backspace);
  QTest::keyClick(TxtCerca(*f), Qt::Key_Backspace);
  QTRY_COMPARE(Suggeriti(*f), QStringList{});
  QCOMPARE(f->size(), QSize(Px(5730), Px(5685)));
}

namespace {

// Notes, in one sequence, each paint of the search box with its text, and
// each time the strip's list is filled afresh.
class PassiDigitazione : public QObject {
 public:
  // Relies on the list's model being reset when the list is refilled. The text is read at that
  // moment, so an entry such as "strip: pe" says which text the completions were for.
  PassiDigitazione(QLineEdit* casella, QListWidget* lista) : casella_(casella) {
    casella->installEventFilter(this);
    connect(lista->model(), &QAbstractItemModel::modelReset, this,
            [this] { eventi << QStringLiteral("strip: ") + casella_->text(); });
  }
  QStringList eventi;

 protected:
  // Runs before the box paints itself, so the text noted is the one about to appear on screen.
  // False lets the painting go on.
  bool eventFilter(QObject* oggetto, QEvent* evento) override {
    if (oggetto == casella_ && evento->type() == QEvent::Paint)
      eventi << QStringLiteral("disegno: ") + casella_->text();
    return false;
  }

 private:
  QLineEdit* casella_;
};

}  // namespace

void TestFrmCerca::completamentoDopoIlDisegno() {
  ScriviForme(*cartella_);
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  // The window must be exposed and its first paints done before the observer is made; otherwise
  // the check that one keystroke leaves the sequence empty would see paints that have nothing to
  // do with it.
  QVERIFY(QTest::qWaitForWindowExposed(f));
  TxtCerca(*f)->setFocus();
  QTest::qWait(20);
  PassiDigitazione passi(TxtCerca(*f), LstSuggerimenti(*f));
  // Each key: the box shows it, then its completions come.
  Digita(TxtCerca(*f), QStringLiteral("p"));
  QVERIFY(passi.eventi.isEmpty());  // nothing inside the keystroke itself
  QTRY_VERIFY(passi.eventi.contains(QStringLiteral("strip: p")));
  Digita(TxtCerca(*f), QStringLiteral("e"));
  QTRY_VERIFY(passi.eventi.contains(QStringLiteral("strip: pe")));
  // The box must have been painted with "pe" before the completions for "pe" were put in the
  // strip, so that the typed letter is seen first whatever the lookup takes.
  const qsizetype disegnato = passi.eventi.indexOf(QStringLiteral("disegno: pe"));
  QVERIFY2(disegnato >= 0 && disegnato < passi.eventi.indexOf(QStringLiteral("strip: pe")),
           qPrintable(passi.eventi.join(u'|')));
  // Keys that come before their completion ran: only the last one's runs.
  passi.eventi.clear();
  // The box already holds "pe", and the two keys arrive without a turn of the event loop between
  // them. Only "perz" may reach the strip: an entry for "per" would mean that work was done for a
  // text already out of date.
  Digita(TxtCerca(*f), QStringLiteral("rz"));
  QTest::qWait(50);
  QCOMPARE(passi.eventi.filter(QStringLiteral("strip: ")), QStringList{"strip: perz"});
  QCOMPARE(Suggeriti(*f), QStringList{});
  // Enter takes over from a completion still to come: the search's strip stays.
  Digita(TxtCerca(*f), QStringLiteral("x"));
  ScriviTermine(*f, QStringLiteral("gatti"));
  // Enter comes while the completion of the typed text is still waiting. After the wait the strip
  // must show what the search suggested; a completion that ran late would have replaced it. The
  // direction is named because the window was left on its initial option.
  QTest::keyClick(TxtCerca(*f), Qt::Key_Return);
  QTest::qWait(50);
  QCOMPARE(Suggeriti(*f), QStringList{"«gatto», forma base di «gatti» (Italiano -> Inglese)"});
}

void TestFrmCerca::completamentoNonRitardaLaDigitazione() {
  // A full dictionary, and keys typed at 20 ms from one another, each
  // completed as it comes: every key arrives, in order.
  QList<Voce> voci;
  // Fills every record from the first one for entries up to the highest allowed. Each number gives
  // a different term, so a lookup has the largest possible file to go through.
  for (int r = kPrimaVoce; r <= kRecordMassimi; ++r)
    voci.append({QStringLiteral("parola%1").arg(r), QStringLiteral("word%1").arg(r), {}});
  cartella_->ScriviDizionario(Fixture::Dizionario(voci));
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  QCOMPARE(NumRecord, kRecordMassimi);
  QTest::mouseClick(Scelta(*f, "optItaIng"), Qt::LeftButton);
  TxtCerca(*f)->setFocus();
  const QString scritto = QStringLiteral("parola12345");
  QStringList visti;
  // textEdited is sent for changes made by the user and not for those made by code, so each entry
  // in visti belongs to one keystroke.
  connect(TxtCerca(*f), &QLineEdit::textEdited, f, [&](const QString& t) { visti << t; });
  for (QChar c : scritto) {
    QTest::keyClick(TxtCerca(*f), c.toLatin1());
    QTest::qWait(20);
  }
  QCOMPARE(TxtCerca(*f)->text(), scritto);
  QCOMPARE(visti.size(), scritto.size());
  // After each key the box must have held exactly the text up to that key: "p", "pa", "par" and so
  // on. The comparison of the final text alone would not show letters that came late or together.
  for (qsizetype i = 0; i < visti.size(); ++i) QCOMPARE(visti[i], scritto.left(i + 1));
  QTRY_COMPARE(Suggeriti(*f), QStringList{"parola12345"});
}

void TestFrmCerca::espressioni_data() {
  QTest::addColumn<QString>("testo");
  QTest::addColumn<QStringList>("righe");
  QTest::addColumn<QStringList>("suggeriti");
  QTest::addColumn<bool>("itaIng");  // the direction searched
  const QStringList frasi{"«star male», espressione con «stare»",
                          "«stare per», espressione con «stare»",
                          "«stare bene», espressione con «stare»"};
  // The order is by length and not by record: "star male" and "stare per" have nine characters,
  // "stare bene" ten, although "stare bene" is stored first. "star male" belongs here too, even if
  // it has "star" and not "stare".
  QTest::newRow("found: its phrases, the shortest first") << "stare" << QStringList{"to stay"}
                                                          << frasi << true;
  QTest::newRow("not found: those of the base form offered")
      << "sta" << QStringList{} << QStringList{"«stare», presente di «sta»"} + frasi << true;
  // "benessere fisico" and "uomo dabbene" both contain these four letters inside a longer word,
  // and neither may be offered.
  QTest::newRow("a whole word only") << "bene" << QStringList{"well"}
                                     << QStringList{"«stare bene», espressione con «bene»"}
                                     << true;
  // "stare per" does contain this word, but phrases are offered only for a term that is an entry
  // or has led to one.
  QTest::newRow("not found, no base form: none") << "per" << QStringList{} << QStringList{}
                                                 << true;
  QTest::newRow("found only in the other direction: its phrases there")
      << "bene" << QStringList{}
      << QStringList{"«bene», nell'altra direzione (Italiano -> Inglese)",
                     "«stare bene», espressione con «bene» (Italiano -> Inglese)"}
      << false;
}

void TestFrmCerca::espressioni() {
  QFETCH(QString, testo);
  QFETCH(QStringList, righe);
  QFETCH(QStringList, suggeriti);
  QFETCH(bool, itaIng);
  // Written over the standard dictionary. The phrases come before their own word and not in order
  // of length, so the order expected in the strip cannot come from the file.
  cartella_->ScriviDizionario(Fixture::Dizionario({
      {QStringLiteral("stare bene"), QStringLiteral("to be well"), {}},
      {QStringLiteral("stare per"), QStringLiteral("to be about to"), {}},
      {QStringLiteral("star male"), QStringLiteral("to feel ill"), {}},
      {QStringLiteral("stare"), QStringLiteral("to stay"), {}},
      {QStringLiteral("bene"), QStringLiteral("well"), {}},
      {QStringLiteral("benessere fisico"), QStringLiteral("physical wellbeing"), {}},
      {QStringLiteral("uomo dabbene"), QStringLiteral("decent man"), {}},
  }));
  Fixture::Scrivi(cartella_->Percorso(QString::fromLatin1(kNomeTabellaForme)),
                  Fixture::TabellaForme({"i	sta	stare|pres"}));
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  Cerca(*f, testo, itaIng);
  QCOMPARE(Righe(*f), righe);
  QCOMPARE(Caption(*f, "lblStatus"), Stato(righe.size()));
  QCOMPARE(Caption(*f, "lblNota"), kIstruzioni);
  // The phrases come from a scan of their own, once the search is on the screen.
  auto* timer = f->findChild<QTimer*>(QStringLiteral("tmrEspressioni"));
  QVERIFY(timer);
  // Waiting for the timer to stop works also for the row that expects no phrases, where nothing
  // would change in the strip to show that the scan is over.
  QTRY_VERIFY(!timer->isActive());
  QCOMPARE(Suggeriti(*f), suggeriti);
  // In all the rows that go on from here the last suggestion is "stare bene", so the checks below
  // can name it without a column of their own. A new row has to keep to this.
  if (suggeriti.isEmpty()) return;
  // Taking the last one searches it.
  QListWidgetItem* ultima = LstSuggerimenti(*f)->item(LstSuggerimenti(*f)->count() - 1);
  QTest::mouseClick(LstSuggerimenti(*f)->viewport(), Qt::LeftButton, {},
                    LstSuggerimenti(*f)->visualItemRect(ultima).center());
  QTRY_COMPARE(TxtCerca(*f)->text(), QStringLiteral("stare bene"));
  QCOMPARE(Righe(*f), QStringList{"to be well"});
}

// The phrases wait for the search to be drawn; the text changed, or another
// search, before they are found, leaves them out.
void TestFrmCerca::espressioniDopoLaRicerca() {
  const QString frase = QStringLiteral("«stare bene», espressione con «stare»");
  cartella_->ScriviDizionario(Fixture::Dizionario({
      {QStringLiteral("stare bene"), QStringLiteral("to be well"), {}},
      {QStringLiteral("stare"), QStringLiteral("to stay"), {}},
      {QStringLiteral("gatto"), QStringLiteral("cat"), {}},
  }));
  FrmCerca* f = ApriRicerca();
  QVERIFY(f);
  auto* timer = f->findChild<QTimer*>(QStringLiteral("tmrEspressioni"));
  QVERIFY(timer);
  Cerca(*f, QStringLiteral("stare"), true);
  // Not yet: the search's own rows first.
  QCOMPARE(Righe(*f), QStringList{"to stay"});
  // The search is done and its rows are shown, but the timer is still running and no phrase is in
  // the strip: the scan for phrases does not hold up the results.
  QVERIFY(timer->isActive());
  QCOMPARE(Suggeriti(*f), QStringList{});
  QTRY_COMPARE(Suggeriti(*f), QStringList{frase});
  // Typed over before they came: none.
  QTest::keyClick(TxtCerca(*f), Qt::Key_Return);
  QVERIFY(timer->isActive());
  QTest::keyClick(TxtCerca(*f), Qt::Key_Backspace);
  // Checked before the event loop turns: the keystroke itself stops the timer, so a scan for the
  // old text cannot start.
  QVERIFY(!timer->isActive());
  QTest::qWait(50);
  // Looks only for the phrase and does not ask for an empty strip, because the text left in the
  // box, "star", can bring completions of its own.
  QVERIFY(!Suggeriti(*f).contains(frase));
  // Another search before they came: that one's, none here.
  Cerca(*f, QStringLiteral("stare"), true);
  QVERIFY(timer->isActive());
  // The second search comes before the first one's phrases and starts the timer for itself.
  // "gatto" has no phrases, so anything in the strip at the end would belong to "stare".
  Cerca(*f, QStringLiteral("gatto"), true);
  QCOMPARE(Righe(*f), QStringList{"cat"});
  QTRY_VERIFY(!timer->isActive());
  QCOMPARE(Suggeriti(*f), QStringList{});
}

// Makes a main() with a QApplication, which widgets, focus and key events need. The class is
// declared in this source file, so the output of moc has to be included after it.
QTEST_MAIN(TestFrmCerca)
#include "tst_frmcerca.moc"
