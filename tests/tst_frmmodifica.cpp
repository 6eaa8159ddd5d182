/*
 * Drives the entry editor as a user would, with clicks and keys, and checks the windows, the
 * messages and the exact bytes left in the dictionary file. Some tests open the file themselves as
 * handle 1 and fill the editor through two helpers; others go through the main or the search
 * window, so that opening, locking and closing are the program's own. The editor and its openers
 * share global state: the current record, the record count, the add flag and the language names,
 * which must be set before the window is used. Records count from 1 and the first three are the
 * header, so record n holds numbered entry n - 3.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QtTest>

#include "app/AvvioUnico.h"
#include "windows/frmMain.h"
#include "dictionary/FileArchivio.h"
#include "windows/Modulo1.h"
#include "windows/frmModifica.h"
#include "windows/frmCerca.h"
#include "supporto/Finestre.h"
#include "supporto/Fixture.h"
#include "ui/Controlli.h"
#include "ui/MessaggiBox.h"

using namespace Modulo1;

// Needed for a data column to carry a function: QtTest stores column values as meta types. The
// macro specialises a Qt template, so it stands outside the unnamed namespace and ahead of the
// first use of the type in a column.
Q_DECLARE_METATYPE(std::function<void(FrmModifica&)>)

namespace {

using Azione = std::function<void(FrmModifica&)>;

// A dictionary of `record` records open as handle 1 and counted, as a search
// window holds it.
std::unique_ptr<Fixture::Cartella> ApriDizionario(int record) {
  // The count includes the three header records, so it must be at least 3: ApriDizionario(60)
  // writes 57 numbered entries, and record 60 is "ita57". The caller keeps the returned folder for
  // the whole test, since the path and the file's bytes are read through it.
  auto c = std::make_unique<Fixture::Cartella>();
  c->ScriviDizionario(Fixture::DizionarioNumerato(record - 3));
  ApriFile(1, c->Percorso());
  // An append raises this count and gives the new entry the next number: with 10 records counted,
  // the added one becomes record 11.
  NumRecord = ContaRecord(1);
  // Set by hand because only the file is opened here and no window has read the header. Tests that
  // want other names overwrite these after this call and before the editor loads.
  Lingua1 = QStringLiteral("Italiano");
  Lingua2 = QStringLiteral("Inglese");
  return c;
}

// The editor as a double-click on record n leaves it.
FrmModifica& ApriPerModifica(int n) {
  // Saving reads this global and not a copy kept by the editor, so it has to match the texts
  // filled in below. A test that resets or changes it after opening gets a refused save.
  RecordCorrente = n;
  LeggiRecord(1, n, VoceCorrente);
  // Gives back the editor already loaded, if there is one. Calling this helper twice therefore
  // retargets the same window: the texts and the record change, but the state set up at load time,
  // adding or correcting, stays.
  FrmModifica& e = Riferisci<FrmModifica>();
  e.txtIta->setText(VoceCorrente.Ita);
  e.txtIng->setText(VoceCorrente.Ing);
  // The note goes in through the editor's own setter so that its exact characters are remembered.
  // The text box alone would lose them: it gives each line break back as a plain '\n' and a
  // non-breaking space as a space.
  e.ImpostaTestoNota(VoceCorrente.Nota);
  Mostra(e);
  return e;
}

// The editor as the adding openers leave it.
FrmModifica& ApriPerAggiunta() {
  // Adding takes both this flag and the "Aggiungi" caption set below. With the caption but the
  // flag off, the save is refused, as one row of salvataggioRifiutato checks.
  ModoAggiunta = Vero;
  FrmModifica& e = Riferisci<FrmModifica>();
  e.setWindowTitle(QStringLiteral("Aggiunta termine"));
  e.cmdAggiorna->setText(QStringLiteral("Aggiungi"));
  Mostra(e);
  return e;
}

QByteArray SlotDi(const QByteArray& file, int n) {
  // Record n starts at (n - 1) slots: record 57 is preceded by 56 of them. A record past the end
  // of the file gives an empty array, so a comparison with an expected slot fails instead of
  // reading out of range.
  return file.mid((n - 1) * kDimensioneSlot, kDimensioneSlot);
}

// A slot laid out by hand from the bytes of its three texts, filler zero.
QByteArray SlotDaByte(const QList<QByteArray>& campi) {
  // Built without the program's own encoder, so that a mistake there can't hide by being on both
  // sides of a comparison. Each text is preceded by its length in two bytes, low byte first:
  // "gatto" becomes 05 00 and then five letters.
  QByteArray slot;
  for (const QByteArray& campo : campi) {
    slot += char(campo.size() & 0xFF);
    slot += char(campo.size() >> 8);
    slot += campo;
  }
  // The three lengths and texts must fit in one slot: 6 bytes of lengths leave 122 for the texts.
  return slot + QByteArray(kDimensioneSlot - slot.size(), '\0');
}

// Gives the note the focus and, once the box has selected its text as it does
// on focus, puts the cursor at the end by keys. False if the selection never came.
bool CursoreAFineNota(QPlainTextEdit* nota) {
  // The selection comes some time after the focus. A key sent at once would act first, and the
  // late selection would then cover the whole note, so the next character typed would replace it
  // all. Ctrl+End drops the selection and goes to the end of the last line.
  nota->setFocus();
  if (!QTest::qWaitFor([nota] { return nota->textCursor().hasSelection(); })) return false;
  QTest::keyClick(nota, Qt::Key_End, Qt::ControlModifier);
  return true;
}

// Types into the note as the user does: '\n' is Enter, '\v' Shift+Enter,
// '\b' Backspace.
void DigitaNota(QPlainTextEdit* nota, const QString& tasti) {
  // Real key events matter here: the editor has to work out which characters of the loaded note
  // were kept and which are new, and replacing the whole text in one go would not put that to the
  // test.
  for (QChar c : tasti) {
    if (c == u'\n')
      QTest::keyClick(nota, Qt::Key_Return);
    else if (c == u'\v')
      QTest::keyClick(nota, Qt::Key_Return, Qt::ShiftModifier);
    else if (c == u'\b')
      QTest::keyClick(nota, Qt::Key_Backspace);
    else
      Gui::Digita(nota, QString(c));
  }
}

}  // namespace

// QtTest runs each private slot as a test, in the order declared. A slot ending in _data supplies
// the rows for the slot of the same name, and init and cleanup run around every row, not once per
// test.
class TestFrmModifica : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void disposizione();
  void etichetteLingue_data();
  void etichetteLingue();
  void correzione();
  void salvataggioVuoto();
  void notaConACapo();
  void notaNonToccataResta();
  void notaModificata_data();
  void notaModificata();
  void notaAlterataDalRiquadro();
  void tasti_data();
  void tasti();
  void selezioneAlFuoco();
  void captionSegueIlRecord();
  void doppioClicInStatoAggiunta();
  void aggiuntaDaMain();
  void aggiuntaDaMainAnnullata();
  void aggiuntaDaMainRifiutataAlLimite();
  void salvataggioRifiutato_data();
  void salvataggioRifiutato();

  void aggiuntaSuCodaParziale();
  void aggiuntaSuDiscoPieno();
  void correzioneDaRicerca();
  void aggiuntaDaOfferta_data();
  void aggiuntaDaOfferta();
  void aggiuntaAFileSenzaIntestazione_data();
  void aggiuntaAFileSenzaIntestazione();
  void dizionarioSostituito_data();
  void dizionarioSostituito();
  void ricercaChiusaConEditorAperto_data();
  void ricercaChiusaConEditorAperto();
  void fuocoVisibile();
  void accessibilita_data();
  void accessibilita();
};

void TestFrmModifica::init() { Fixture::InizioProva(); }

// The tests open the dictionary for the editor as the search window would.
void TestFrmModifica::cleanup() { Fixture::FineProva(true); }

// Checks the window against its design measures, given in twips and turned into pixels by Px, so
// the expected values follow the same conversion as the form.
void TestFrmModifica::disposizione() {
  auto c = ApriDizionario(60);
  FrmModifica& e = ApriPerModifica(57);
  QCOMPARE(e.size(), QSize(Px(4680), Px(3600)));
  const QList<std::pair<const char*, QRect>> controlli = {
      {"lblLingua1", {120, 120, 0, 195}},      {"txtIta", {120, 360, 4455, 285}},
      {"lblLingua2", {120, 840, 0, 195}},      {"txtIng", {120, 1080, 4455, 285}},
      {"Label3", {120, 1560, 0, 195}},         {"txtNota", {120, 1800, 4455, 1005}},
      {"cmdAggiorna", {360, 3000, 1215, 495}}, {"cmdAnnulla", {3120, 3000, 1215, 495}}};
  for (const auto& [nome, twips] : controlli) {
    QWidget* w = e.findChild<QWidget*>(QString::fromLatin1(nome));
    QVERIFY2(w, nome);
    QCOMPARE(w->pos(), QPoint(Px(twips.x()), Px(twips.y())));
    // Width 0 in the table marks the three labels, whose width is left unchecked; position is
    // compared for every control.
    if (twips.width()) QCOMPARE(w->width(), Px(twips.width()));
  }
  QCOMPARE(e.cmdAnnulla->text(), QStringLiteral("Annulla"));
  QCOMPARE(e.Label3->Caption(), QStringLiteral("Nota:"));
  // With no default button, Enter reaches a save only through the control that has the focus. That
  // is what lets Enter in the note add a line instead of closing the window.
  QVERIFY(!e.cmdAggiorna->isDefault() && !e.cmdAnnulla->isDefault());
  QVERIFY(!e.windowIcon().isNull());
}

void TestFrmModifica::etichetteLingue_data() {
  QTest::addColumn<QString>("lingua1");
  QTest::addColumn<QString>("lingua2");
  QTest::newRow("names from the header") << QStringLiteral("Italiano") << QStringLiteral("Inglese");
  QTest::newRow("no header read") << QString() << QString();
}

// The names are replaced after the dictionary is opened, because ApriDizionario sets its own, and
// before the editor loads, because the labels take their captions from the globals. With no names
// the captions shrink to a lone ":".
void TestFrmModifica::etichetteLingue() {
  QFETCH(QString, lingua1);
  QFETCH(QString, lingua2);
  auto c = ApriDizionario(10);
  Lingua1 = lingua1;
  Lingua2 = lingua2;
  FrmModifica& e = ApriPerModifica(5);
  QCOMPARE(e.lblLingua1->Caption(), lingua1 + ":");
  QCOMPARE(e.lblLingua2->Caption(), lingua2 + ":");
  // Each label must end above its box whatever the caption: a label drawn over the box would hide
  // part of the text.
  QVERIFY(e.lblLingua1->geometry().bottom() < e.txtIta->y());
  QVERIFY(e.lblLingua2->geometry().bottom() < e.txtIng->y());
}

// A plain correction rewrites one slot in place. Record 57 starts out as "ita54", since 57 - 3 =
// 54; the two terms change and the note is left alone.
void TestFrmModifica::correzione() {
  auto c = ApriDizionario(60);
  const QByteArray prima = c->Dizionario();
  FrmModifica& e = ApriPerModifica(57);
  QCOMPARE(e.windowTitle(), QStringLiteral("Modifica del record n° 57"));
  QCOMPARE(e.cmdAggiorna->text(), QStringLiteral("Aggiorna"));
  QCOMPARE(e.txtIta->text(), QStringLiteral("ita54"));
  e.txtIta->setText(QStringLiteral("città"));
  e.txtIng->setText(QStringLiteral("city"));
  QTest::mouseClick(e.cmdAggiorna, Qt::LeftButton);
  QVERIFY(!Caricata<FrmModifica>());
  const QByteArray dopo = c->Dizionario();
  QCOMPARE(dopo.size(), prima.size());
  // The 21 bytes are the three lengths and texts: 2 + 5 for "città", 2 + 4 for "city", 2 + 6 for
  // "nota54". The à is the single byte E0, so the length counts bytes in the code page and not in
  // UTF-8, where it would take two.
  QCOMPARE(SlotDi(dopo, 57).left(21).toHex(' '),
           QByteArray::fromHex("0500 63697474e0 0400 63697479 0600 6e6f74613534").toHex(' '));
  // The 56 records before and the 3 after must be untouched, which catches a slot written at the
  // wrong offset or with the wrong size.
  QCOMPARE(dopo.left(56 * kDimensioneSlot), prima.left(56 * kDimensioneSlot));
  QCOMPARE(dopo.mid(57 * kDimensioneSlot), prima.mid(57 * kDimensioneSlot));
  QCOMPARE(NumRecord, 60);
  // The shared current entry has to follow the save, since other windows read it and would go on
  // showing the old texts.
  QCOMPARE(VoceCorrente, (Voce{QStringLiteral("città"), "city", "nota54"}));
}

// An entry with three empty texts is accepted and stored as three zero lengths, the first six
// bytes of the slot.
void TestFrmModifica::salvataggioVuoto() {
  auto c = ApriDizionario(10);
  FrmModifica& e = ApriPerModifica(8);
  e.txtIta->clear();
  e.txtIng->clear();
  e.txtNota->clear();
  QTest::mouseClick(e.cmdAggiorna, Qt::LeftButton);
  QCOMPARE(SlotDi(c->Dizionario(), 8).left(6), QByteArray(6, '\0'));
  // Filled beforehand so that the comparison shows the read really clears all three fields; a
  // default entry would pass even if nothing were assigned.
  Voce v{"x", "y", "z"};
  LeggiRecord(1, 8, v);
  QCOMPARE(v, Voce{});
}

// A break typed in the note is one character in the box but two bytes, CR LF, in the file: "riga
// uno" and "due" take 8 + 2 + 3 = 13 bytes.
void TestFrmModifica::notaConACapo() {
  auto c = ApriDizionario(10);
  FrmModifica& e = ApriPerModifica(6);
  e.txtNota->setFocus();
  e.txtNota->clear();
  QTest::keyClicks(e.txtNota, QStringLiteral("riga uno"));
  QTest::keyClick(e.txtNota, Qt::Key_Return);
  QTest::keyClicks(e.txtNota, QStringLiteral("due"));
  QVERIFY(Caricata<FrmModifica>());  // Enter in the note does not save
  QTest::mouseClick(e.cmdAggiorna, Qt::LeftButton);
  Voce v;
  LeggiRecord(1, 6, v);
  QCOMPARE(v.Nota, QStringLiteral("riga uno\r\ndue"));
  QVERIFY(c->Dizionario().contains("riga uno\r\ndue"));
}

// Opening and saving without an edit must leave the file identical. The note mixes all three kinds
// of break, which the text box shows alike, so a save built from the box's text alone would
// rewrite them.
void TestFrmModifica::notaNonToccataResta() {
  auto c = ApriDizionario(10);
  ScriviRecord(1, 7, Voce{"a", "b", "solo CR\rsolo LF\nCR LF\r\nfine"});
  const QByteArray prima = c->Dizionario();
  FrmModifica& e = ApriPerModifica(7);
  QTest::mouseClick(e.cmdAggiorna, Qt::LeftButton);
  QCOMPARE(c->Dizionario(), prima);
}

// Each row edits a note at one spot and expects every other byte to survive. The columns give the
// bytes before, how far back the cursor goes, the keys, and either the bytes after or a phrase of
// the refusal.
void TestFrmModifica::notaModificata_data() {
  QTest::addColumn<QByteArray>("nota");    // the note's bytes in the file
  QTest::addColumn<int>("indietro");       // Left presses from the end of the note
  QTest::addColumn<QString>("tasti");      // then typed, as DigitaNota takes them
  QTest::addColumn<QByteArray>("attesa");  // the note's bytes once saved
  QTest::addColumn<QString>("rifiuto");    // for a refused save, a phrase of the message

  const QByteArray prima("prima "), dopo(" dopo");
  // Puts one byte between two words and types an x at the far end: for 09 the file must go from
  // "prima \t dopo" to "prima \t dopox". The byte under test is never next to the edit, so any
  // change to it is a loss.
  auto unCarattere = [&](const char* nome, char byte) {
    const QByteArray nota = prima + byte + dopo;
    QTest::newRow(nome) << nota << 0 << QStringLiteral("x") << nota + 'x' << QString();
  };
  // The case most easily lost: QPlainTextEdit returns U+00A0 as an ordinary space, so A0 would
  // come back as 20 if the note were taken from the box as it is.
  unCarattere("non-breaking space A0", '\xA0');
  unCarattere("tab 09", '\t');
  // The bytes from 80 to 9F that Windows-1252 assigns to a character. The five it leaves
  // undefined, 81, 8D, 8F, 90 and 9D, are not in the list.
  const unsigned char definiti1252[] = {0x80, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
                                        0x8A, 0x8B, 0x8C, 0x8E, 0x91, 0x92, 0x93, 0x94, 0x95,
                                        0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9E, 0x9F};
  for (unsigned char b : definiti1252)
    unCarattere(
        qPrintable(QStringLiteral("Windows-1252 byte %1").arg(QString::number(b, 16).toUpper())),
        static_cast<char>(b));
  // The break is kept in the form it had in the file, even though the note has been edited
  // elsewhere.
  for (const auto& [nome, a_capo] : {std::pair{"lone CR", QByteArray("\r")},
                                     {"lone LF", QByteArray("\n")},
                                     {"CR LF", QByteArray("\r\n")}}) {
    const QByteArray nota = prima + a_capo + dopo;
    QTest::newRow(nome) << nota << 0 << QStringLiteral("x") << nota + 'x' << QString();
  }

  // Five Left presses from the end stop just before "terza". The break typed there is stored as CR
  // LF, while the lone LF after "riga" stays one byte: old and new breaks in one note may differ.
  QTest::newRow("Enter typed in the middle, a lone LF elsewhere stays")
      << QByteArray("prima riga\nseconda terza") << 5 << QStringLiteral("\n")
      << QByteArray("prima riga\nseconda \r\nterza") << QString();
  // Shift+Enter puts a line separator in the box, a different character from the paragraph break
  // of Enter. Both have to reach the file as CR LF.
  QTest::newRow("Shift+Enter typed is a line break too")
      << QByteArray("uno\ndue") << 0 << QStringLiteral("\vtre") << QByteArray("uno\ndue\r\ntre")
      << QString();
  // Three Left presses pass d, the CR and c, so Backspace removes the b. The characters on both
  // sides of the cut, A0 before and CR after, must still be matched with their originals.
  QTest::newRow("character deleted right after a non-breaking space")
      << QByteArray("a") + '\xA0' + "bc\rd" << 3 << QStringLiteral("\b")
      << QByteArray("a") + '\xA0' + "c\rd" << QString();
  // 8 bytes of terms and 113 of note: one more character fits, a typed break does not.
  QTest::newRow("typed Enter too long only because a break takes two bytes")
      << QByteArray(56, 'n') + '\n' + QByteArray(56, 'm') << 10 << QStringLiteral("\n")
      << QByteArray()
      << QStringLiteral(
             "almeno 1 carattere. Nel conto, ogni a capo della nota vale due caratteri.");
}

void TestFrmModifica::notaModificata() {
  QFETCH(QByteArray, nota);
  QFETCH(int, indietro);
  QFETCH(QString, tasti);
  QFETCH(QByteArray, attesa);
  QFETCH(QString, rifiuto);
  Fixture::Cartella c;
  // The row's raw bytes are decoded to text for the fixture, which encodes them again when it
  // writes the file.
  const auto* byte = reinterpret_cast<const unsigned char*>(nota.constData());
  c.ScriviDizionario(Fixture::Dizionario({{"gatto", "cat", DecodificaTesto(byte, nota.size())}}));
  const QByteArray prima = c.Dizionario();
  // Checks the starting file first: if the bytes didn't survive decoding and encoding, a later
  // mismatch would say nothing about the editor. The single entry is record 4, the first after the
  // header.
  QCOMPARE(SlotDi(prima, 4), SlotDaByte({"gatto", "cat", nota}));

  FrmCerca* cerca = Gui::ApriRicerca();
  QVERIFY(cerca);
  Gui::Cerca(*cerca, QStringLiteral("gatto"), true);
  Gui::ClicRiga(*cerca, 0, true);
  FrmModifica* e = Gui::Editor();
  QVERIFY(e);
  // The focus, and the selection that follows it, come only to an active window, so this wait must
  // precede CursoreAFineNota.
  QVERIFY(QTest::qWaitForWindowActive(e));
  QVERIFY(CursoreAFineNota(e->txtNota));
  for (int i = 0; i < indietro; ++i) QTest::keyClick(e->txtNota, Qt::Key_Left);
  DigitaNota(e->txtNota, tasti);
  QTest::mouseClick(e->cmdAggiorna, Qt::LeftButton);

  const QByteArray dopo = c.Dizionario();
  // The refused row starts at 8 + 113 = 121 bytes. A break adds two and makes 123, one over the
  // 122 allowed, so the message asks for one character less. The editor must stay open and the
  // file unchanged.
  if (!rifiuto.isEmpty()) {
    QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
    QVERIFY2(ProvaMsgBox::Mostrati().first().testo.contains(rifiuto),
             qPrintable(ProvaMsgBox::Mostrati().first().testo));
    QVERIFY(Gui::Editor());
    QCOMPARE(dopo, prima);
    return;
  }
  // value(0) gives an empty record when no message was shown, where first() would need a list with
  // something in it.
  QVERIFY2(ProvaMsgBox::Mostrati().isEmpty(), qPrintable(ProvaMsgBox::Mostrati().value(0).testo));
  QVERIFY(!Gui::Editor());
  QCOMPARE(dopo.size(), prima.size());
  // The whole slot is compared, filler included, so a note that became shorter must not leave old
  // bytes behind it.
  QCOMPARE(SlotDi(dopo, 4).toHex(' '), SlotDaByte({"gatto", "cat", attesa}).toHex(' '));
  QCOMPARE(dopo.left(3 * kDimensioneSlot), prima.left(3 * kDimensioneSlot));
}

void TestFrmModifica::notaAlterataDalRiquadro() {
  auto c = ApriDizionario(10);
  FrmModifica& e = ApriPerModifica(5);
  QVERIFY(QTest::qWaitForWindowActive(&e));
  // U+FDD0 has no byte in the code page; the box shows it as a line break, so
  // its characters no longer match the loaded ones one to one.
  const QString nota = QStringLiteral("a") + QChar(0xFDD0) + QStringLiteral("b\nc");
  e.ImpostaTestoNota(nota);
  // Before any edit the loaded string comes back exactly, even with a character the box cannot
  // show.
  QCOMPARE(e.TestoNota(), nota);
  QVERIFY(CursoreAFineNota(e.txtNota));
  Gui::Digita(e.txtNota, QStringLiteral("x"));
  // Once the note is edited and can't be matched with the loaded one, the text is taken from the
  // box and both breaks become CR LF, the original lone LF among them. Nothing is lost beyond the
  // form of the breaks.
  QCOMPARE(e.TestoNota(), QStringLiteral("a\r\nb\r\ncx"));
}

// "salvato" tells whether the file changed and "chiuso" whether the editor went away. A save
// closes it, a cancel closes it without writing, and the remaining rows leave it open.
void TestFrmModifica::tasti_data() {
  QTest::addColumn<QString>("casella");
  QTest::addColumn<int>("tasto");
  QTest::addColumn<bool>("salvato");
  QTest::addColumn<bool>("chiuso");
  QTest::newRow("Enter in txtIta saves") << "txtIta" << int(Qt::Key_Return) << true << true;
  // Qt gives the keypad's Enter a key code of its own, so handling Key_Return alone would leave
  // this key dead.
  QTest::newRow("keypad Enter in txtIng saves") << "txtIng" << int(Qt::Key_Enter) << true << true;
  QTest::newRow("Escape in txtIta cancels") << "txtIta" << int(Qt::Key_Escape) << false << true;
  QTest::newRow("Escape in txtIng cancels") << "txtIng" << int(Qt::Key_Escape) << false << true;
  QTest::newRow("Enter in txtNota adds a line")
      << "txtNota" << int(Qt::Key_Return) << false << false;
  QTest::newRow("Escape in txtNota does nothing")
      << "txtNota" << int(Qt::Key_Escape) << false << false;
  QTest::newRow("Enter on Aggiorna saves") << "cmdAggiorna" << int(Qt::Key_Return) << true << true;
  QTest::newRow("Space on Aggiorna saves") << "cmdAggiorna" << int(Qt::Key_Space) << true << true;
  QTest::newRow("Enter on Annulla cancels") << "cmdAnnulla" << int(Qt::Key_Return) << false << true;
  QTest::newRow("Escape on Annulla does nothing")
      << "cmdAnnulla" << int(Qt::Key_Escape) << false << false;
}

void TestFrmModifica::tasti() {
  QFETCH(QString, casella);
  QFETCH(int, tasto);
  QFETCH(bool, salvato);
  QFETCH(bool, chiuso);
  auto c = ApriDizionario(10);
  FrmModifica& e = ApriPerModifica(9);
  // Changed in every row, so that the file tells the outcomes apart: record 9 holds "eng6" unless
  // the save took place.
  e.txtIng->setText(QStringLiteral("cambiato"));
  QWidget* w = e.findChild<QWidget*>(casella);
  w->setFocus();
  QTest::keyClick(w, static_cast<Qt::Key>(tasto));
  QCOMPARE(!Caricata<FrmModifica>(), chiuso);
  Voce v;
  LeggiRecord(1, 9, v);
  QCOMPARE(v.Ing, salvato ? QStringLiteral("cambiato") : QStringLiteral("eng6"));
  // The editor may be touched only in the rows that leave it open; in the others the reference no
  // longer leads to a loaded window. The one row that gets here is Enter in the note.
  if (!chiuso && tasto == Qt::Key_Return) QVERIFY(e.txtNota->toPlainText().contains('\n'));
}

// Each box selects its text when it gets the focus, so typing replaces what was there.
void TestFrmModifica::selezioneAlFuoco() {
  auto c = ApriDizionario(10);
  FrmModifica& e = ApriPerModifica(4);
  QVERIFY(QTest::qWaitForWindowActive(&e));
  QCOMPARE(QApplication::focusWidget(), e.txtIta);
  QCOMPARE(e.txtIta->selectedText(), QStringLiteral("ita1"));
  QTest::keyClick(e.txtIta, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), e.txtIng);
  QCOMPARE(e.txtIng->selectedText(), QStringLiteral("eng1"));
  QTest::keyClick(e.txtIng, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), e.txtNota);
  // Retried for a while because the note's selection arrives after the focus; the two single-line
  // boxes have theirs at once.
  QTRY_COMPARE(e.txtNota->textCursor().selectedText(), QStringLiteral("nota1"));
  // Tab must leave the note, not type a tab character into it.
  QTest::keyClick(e.txtNota, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), e.cmdAggiorna);
}

// While the editor is open, a second double-click points the same window at another record. The
// title, the texts and above all the target of the save must move together.
void TestFrmModifica::captionSegueIlRecord() {
  auto c = ApriDizionario(30);
  FrmModifica& e = ApriPerModifica(12);
  QCOMPARE(e.windowTitle(), QStringLiteral("Modifica del record n° 12"));
  ApriPerModifica(20);  // a second double-click while open: no new Load
  QCOMPARE(e.windowTitle(), QStringLiteral("Modifica del record n° 20"));
  QCOMPARE(e.txtIta->text(), QStringLiteral("ita17"));
  e.txtNota->setPlainText(QStringLiteral("nuova"));
  // The save must land on record 20 and leave record 12 with its "nota9"; a record number
  // remembered from the first opening would do the opposite.
  QTest::keyClick(e.txtIta, Qt::Key_Return);
  Voce v;
  LeggiRecord(1, 20, v);
  QCOMPARE(v.Nota, QStringLiteral("nuova"));
  LeggiRecord(1, 12, v);
  QCOMPARE(v.Nota, QStringLiteral("nota9"));
}

void TestFrmModifica::doppioClicInStatoAggiunta() {
  auto c = ApriDizionario(10);
  const QByteArray prima = c->Dizionario();
  FrmModifica& e = ApriPerAggiunta();
  // This changes the current record to 7 and fills in its texts, yet the title and the button
  // still speak of adding, and the save follows them.
  ApriPerModifica(7);  // retargeted while adding: still adds
  QCOMPARE(e.windowTitle(), QStringLiteral("Aggiunta termine"));
  QCOMPARE(e.cmdAggiorna->text(), QStringLiteral("Aggiungi"));
  QTest::keyClick(e.txtIng, Qt::Key_Return);
  QCOMPARE(NumRecord, 11);
  const QByteArray dopo = c->Dizionario();
  QCOMPARE(dopo.left(prima.size()), prima);  // record 7 stays as it was
  // The new record repeats record 7. Its lengths and texts, "ita4", "eng4" and "nota4", take 6 + 6
  // + 7 = 19 bytes, so the first 20 cover them all.
  QCOMPARE(SlotDi(dopo, 11).left(20), SlotDi(prima, 7).left(20));
}

void TestFrmModifica::aggiuntaDaMain() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(247));  // 250 records
  FrmMain& main = Riferisci<FrmMain>();
  QCOMPARE(main.lblRecord->Caption(), QStringLiteral(" 247 voci nel dizionario"));
  // What the lambda sees is carried out in a variable: QVERIFY inside it would return only from
  // the lambda and let the test go on. The false start value also catches a lambda that never ran.
  bool visto = false;
  // The click on cmdAdd does not return until the modal editor closes. The timer has to be armed
  // first; it fires inside the editor's own event loop and plays the user there.
  QTimer::singleShot(0, [&] {
    FrmModifica& e = Riferisci<FrmModifica>();
    // While the editor is open the dictionary holds handle 1, so the next free one is 2. After the
    // save FileLibero() is 1 again: the main window has closed the file.
    visto = e.isVisible() && e.isModal() && e.windowTitle() == QStringLiteral("Aggiunta termine") &&
            e.cmdAggiorna->text() == QStringLiteral("Aggiungi") && FileLibero() == 2;
    e.txtIta->setText(QStringLiteral("perché"));
    e.txtIng->setText(QStringLiteral("why"));
    QTest::mouseClick(e.cmdAggiorna, Qt::LeftButton);
  });
  QTest::mouseClick(main.cmdAdd, Qt::LeftButton);
  QVERIFY(visto);
  QVERIFY(!Caricata<FrmModifica>());
  QCOMPARE(NumRecord, 251);
  // The new entry becomes the current record, and the caption counts entries without the header:
  // 251 - 3 = 248.
  QCOMPARE(RecordCorrente, std::optional<int>(251));
  QCOMPARE(main.lblRecord->Caption(), QStringLiteral(" 248 voci nel dizionario"));
  QCOMPARE(ModoAggiunta, Vero);
  QCOMPARE(FileLibero(), 1);
  const QByteArray file = c.Dizionario();
  QCOMPARE(file.size(), 251 * kDimensioneSlot);
  // The 15 bytes are 2 + 6 for "perché", whose é is the single byte E9, 2 + 3 for "why", and the
  // two zero bytes of the empty note's length.
  QCOMPARE(SlotDi(file, 251).left(15).toHex(' '),
           QByteArray::fromHex("0600 7065726368e9 0300 776879 0000").toHex(' '));
}

// Cancelling must drop the typed text without touching the file or the counts, and still release
// the handle, as a save does.
void TestFrmModifica::aggiuntaDaMainAnnullata() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(247));
  const QByteArray prima = c.Dizionario();
  FrmMain& main = Riferisci<FrmMain>();
  QTimer::singleShot(0, [&] {
    FrmModifica& e = Riferisci<FrmModifica>();
    e.txtIta->setText(QStringLiteral("scartato"));
    QTest::mouseClick(e.cmdAnnulla, Qt::LeftButton);
  });
  QTest::mouseClick(main.cmdAdd, Qt::LeftButton);
  QCOMPARE(NumRecord, 250);
  QCOMPARE(main.lblRecord->Caption(), QStringLiteral(" 247 voci nel dizionario"));
  QCOMPARE(c.Dizionario(), prima);
  QCOMPARE(ModoAggiunta, Vero);
  QCOMPARE(FileLibero(), 1);
}

// At 32763 + 3 = 32766 records no more are taken. The refusal must leave the editor open with the
// typed text in it.
void TestFrmModifica::aggiuntaDaMainRifiutataAlLimite() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(32763));  // 32766 records: full
  const QByteArray prima = c.Dizionario();
  FrmMain& main = Riferisci<FrmMain>();
  bool aperto = false;
  QTimer::singleShot(0, [&] {
    FrmModifica& e = Riferisci<FrmModifica>();
    e.txtIta->setText(QStringLiteral("troppo"));
    QTest::keyClick(e.txtIta, Qt::Key_Return);
    // Read before the unload below, since afterwards there is no editor to ask.
    aperto = Caricata<FrmModifica>() && e.txtIta->text() == QStringLiteral("troppo");
    // After a refused save nothing else would close the editor, and the click that opened it would
    // never return.
    Scarica(e);
  });
  QTest::mouseClick(main.cmdAdd, Qt::LeftButton);
  QVERIFY(aperto);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati().first().motivo, std::optional(ErroreArchivio::Causa::Pieno));
  QCOMPARE(NumRecord, 32766);
  QCOMPARE(c.Dizionario(), prima);
}

void TestFrmModifica::salvataggioRifiutato_data() {
  // The preparation runs on an editor already open for record 5, so a row can spoil the texts, the
  // button caption or the shared state just before the save.
  QTest::addColumn<Azione>("prepara");
  QTest::addColumn<ErroreArchivio::Causa>("motivo");
  // What the user reads to mend it, or which of the refusals alike it is.
  QTest::addColumn<QString>("frase");
  // 60 + 60 + 3 = 123 bytes, one more than fits, hence the one character the message asks to
  // remove.
  QTest::newRow("texts over 122 bytes") << Azione([](FrmModifica& e) {
    e.txtIta->setText(QString(60, 'a'));
    e.txtIng->setText(QString(60, 'b'));
    e.txtNota->setPlainText(QStringLiteral("cde"));
  }) << ErroreArchivio::Causa::TroppoLungo
                                        << QStringLiteral("almeno 1 carattere.");
  // Windows-1252 has no Ω. The save is refused and the character named, instead of storing a
  // substitute the user wouldn't notice.
  QTest::newRow("character outside the code page")
      << Azione([](FrmModifica& e) { e.txtIng->setText(QStringLiteral("Ωmega")); })
      << ErroreArchivio::Causa::NonRappresentabile << QStringLiteral("«Ω»");
  // Caption and flag are both set, so the save takes the adding path: the length limit has to hold
  // there as well as for corrections.
  QTest::newRow("appended entry over 122 bytes") << Azione([](FrmModifica& e) {
    e.cmdAggiorna->setText(QStringLiteral("Aggiungi"));
    ModoAggiunta = Vero;
    e.txtNota->setPlainText(QString(200, 'n'));
  }) << ErroreArchivio::Causa::TroppoLungo << QString();
  QTest::newRow("no record chosen")
      << Azione([](FrmModifica&) { RecordCorrente.reset(); })
      << ErroreArchivio::Causa::NonConsentito << QStringLiteral("Nessuna voce");
  // Records 1 to 3 are the header. Writing an entry over one of them would damage the data about
  // the dictionary, so the number is checked at save time.
  QTest::newRow("header record") << Azione([](FrmModifica&) { RecordCorrente = 2; })
                                 << ErroreArchivio::Causa::NonConsentito
                                 << QStringLiteral("non è una voce");
  // The button says add but the shared flag says no. The disagreement is refused rather than
  // settled one way or the other.
  QTest::newRow("add state with add mode off") << Azione([](FrmModifica& e) {
    e.cmdAggiorna->setText(QStringLiteral("Aggiungi"));
    ModoAggiunta = Falso;
  }) << ErroreArchivio::Causa::NonConsentito << QStringLiteral("non è più attiva");
}

void TestFrmModifica::salvataggioRifiutato() {
  QFETCH(Azione, prepara);
  QFETCH(ErroreArchivio::Causa, motivo);
  QFETCH(QString, frase);
  auto c = ApriDizionario(10);
  const QByteArray prima = c->Dizionario();
  FrmModifica& e = ApriPerModifica(5);
  prepara(e);
  // Taken after the preparation, so the comparison below asks for the texts the user had on screen
  // at the click, not those of the record.
  const QString ita = e.txtIta->text(), ing = e.txtIng->text(), nota = e.txtNota->toPlainText();
  QTest::mouseClick(e.cmdAggiorna, Qt::LeftButton);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati().first().motivo, std::optional(motivo));
  QVERIFY2(ProvaMsgBox::Mostrati().first().testo.contains(frase),
           qPrintable(ProvaMsgBox::Mostrati().first().testo));
  QVERIFY(Caricata<FrmModifica>());
  QCOMPARE(e.txtIta->text(), ita);
  QCOMPARE(e.txtIng->text(), ing);
  QCOMPARE(e.txtNota->toPlainText(), nota);
  QCOMPARE(NumRecord, 10);
  QCOMPARE(c->Dizionario(), prima);
}

void TestFrmModifica::aggiuntaSuCodaParziale() {
  auto c = ApriDizionario(10);
  // The file is rewritten from outside, so the handle is closed first, then opened and counted
  // again on the new content.
  ChiudiFile(1);
  // The last record lacks one byte: a whole header record with its texts intact.
  Fixture::Scrivi(c->Percorso(),
                  c->Dizionario() + Fixture::Slot({"Italiano", "Inglese", "Autore"}).left(127));
  const QByteArray prima = c->Dizionario();
  ApriFile(1, c->Percorso());
  // Only whole records count: 10 slots and 127 bytes still give 10. Record 11 would start exactly
  // where the leftover bytes lie, which is why adding is refused until the file is repaired.
  NumRecord = ContaRecord(1);
  FrmModifica& e = ApriPerAggiunta();
  e.txtIta->setText(QStringLiteral("nuova"));
  e.txtIng->setText(QStringLiteral("new"));
  QTest::mouseClick(e.cmdAggiorna, Qt::LeftButton);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati().first().motivo,
           std::optional(ErroreArchivio::Causa::Danneggiato));
  // The user is told how to get a copy that takes new entries.
  const QString m = ProvaMsgBox::Mostrati().first().testo;
  QVERIFY2(m.contains(QStringLiteral("«%1» termina con 127 byte").arg(c->Percorso())) &&
               m.contains(QStringLiteral("quirlo-tool repair")),
           qPrintable(m));
  // The entry typed is still there to save once the file is repaired.
  QVERIFY(Caricata<FrmModifica>());
  QCOMPARE(e.txtIta->text(), QStringLiteral("nuova"));
  QCOMPARE(NumRecord, 10);
  QCOMPARE(c->Dizionario(), prima);
}

void TestFrmModifica::aggiuntaSuDiscoPieno() {
  // A small filesystem of its own makes a real full disk, without which the failure could not be
  // produced.
  Fixture::DiscoPiccolo disco(64 * 1024);
  if (!disco.Montato()) QSKIP("cannot mount a small filesystem here (needs root)");
  Fixture::Cartella c;
  const QString percorso = disco.Percorso(QStringLiteral("quirlo.dat"));
  // 29 entries and the header make 32 records, 4096 bytes. Ending on that boundary, the file has
  // no spare room in its last block, so one more record needs space the disk no longer has.
  Fixture::Scrivi(percorso, Fixture::File(Fixture::DizionarioNumerato(29)));  // 4096 bytes
  const QByteArray prima = Fixture::Leggi(percorso);
  disco.Riempi(0);
  ApriFile(1, percorso);
  NumRecord = ContaRecord(1);
  FrmModifica& e = ApriPerAggiunta();
  e.txtIta->setText(QStringLiteral("nuova"));
  QTest::mouseClick(e.cmdAggiorna, Qt::LeftButton);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati().first().motivo,
           std::optional(ErroreArchivio::Causa::DiscoPieno));
  const QString m = ProvaMsgBox::Mostrati().first().testo;
  QVERIFY2(m.contains(percorso), qPrintable(m));
  QVERIFY(Caricata<FrmModifica>());
  // The failed append must leave neither a higher count nor part of a record in the file.
  QCOMPARE(NumRecord, 32);
  QCOMPARE(Fixture::Leggi(percorso), prima);
}

// The whole path of a correction: search, double-click on the result, edit, save, and the list
// still usable afterwards. The search for "ENG54" also finds the entry in spite of the capitals.
void TestFrmModifica::correzioneDaRicerca() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(57));  // 60 records
  const QByteArray prima = c.Dizionario();
  FrmCerca* cerca = Gui::ApriRicerca();
  QVERIFY(cerca);
  Gui::Cerca(*cerca, QStringLiteral("ENG54"), false);
  Gui::ClicRiga(*cerca, 0, true);
  FrmModifica* e = Gui::Editor();
  QVERIFY(e);
  QVERIFY(QTest::qWaitForWindowExposed(e));
  QCOMPARE(e->windowTitle(), QStringLiteral("Modifica del record n° 57"));
  QCOMPARE(e->cmdAggiorna->text(), QStringLiteral("Aggiorna"));
  e->txtIta->setFocus();
  QCOMPARE(e->txtIta->selectedText(), QStringLiteral("ita54"));
  Gui::Digita(e->txtIta, QStringLiteral("città"));  // replaces the selected text
  e->txtNota->setPlainText(QStringLiteral("nota nuova"));
  QTest::keyClick(e->txtIta, Qt::Key_Return);
  QVERIFY(!Gui::Editor());
  QCOMPARE(NumRecord, 60);
  const QByteArray dopo = c.Dizionario();
  QCOMPARE(dopo.size(), prima.size());
  QCOMPARE(dopo.left(56 * kDimensioneSlot), prima.left(56 * kDimensioneSlot));
  QCOMPARE(dopo.mid(57 * kDimensioneSlot), prima.mid(57 * kDimensioneSlot));
  // The first 29 bytes are checked: 7 + 7 + 12 = 26 of lengths and texts, and 3 of filler. The
  // rest of the expected value is copied from the result itself, so it takes no part in the
  // comparison.
  QCOMPARE(SlotDi(dopo, 57),
           Fixture::Slot(Voce{QStringLiteral("città"), "eng54", "nota nuova"}).left(29) +
               SlotDi(dopo, 57).mid(29));
  // The list keeps the last search; a click reads the changed note afresh.
  Gui::ClicRiga(*cerca, 0);
  QCOMPARE(cerca->lblNota->Caption(), QStringLiteral("nota nuova"));
}

void TestFrmModifica::aggiuntaDaOfferta_data() {
  QTest::addColumn<bool>("itaIng");
  QTest::newRow("first to second language: term into txtIta") << true;
  QTest::newRow("second to first language: term into txtIng") << false;
}

// Searching for a term that isn't there offers to add it. The term must land in the box of the
// language searched, as typed and with its capital, and the other two boxes start empty.
void TestFrmModifica::aggiuntaDaOfferta() {
  QFETCH(bool, itaIng);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(10));  // 13 records
  const QByteArray prima = c.Dizionario();
  FrmCerca* cerca = Gui::ApriRicerca(true);
  QVERIFY(cerca);
  // The answer is queued before the search, because the question comes up inside it and the search
  // goes on only when it is answered.
  ProvaMsgBox::RispostaSuccessiva(vbYes);
  Gui::Cerca(*cerca, QStringLiteral("Lupo"), itaIng);
  FrmModifica* e = Gui::Editor();
  QVERIFY(e);
  QCOMPARE((itaIng ? e->txtIta : e->txtIng)->text(), QStringLiteral("Lupo"));
  QCOMPARE((itaIng ? e->txtIng : e->txtIta)->text(), QString());
  QCOMPARE(e->txtNota->toPlainText(), QString());
  Gui::Digita(itaIng ? e->txtIng : e->txtIta, QStringLiteral("wolf"));
  QTest::mouseClick(e->cmdAggiorna, Qt::LeftButton);
  QVERIFY(!Gui::Editor());
  QCOMPARE(NumRecord, 14);
  const QByteArray dopo = c.Dizionario();
  QCOMPARE(dopo.left(prima.size()), prima);
  const Voce attesa = itaIng ? Voce{"Lupo", "wolf", ""} : Voce{"wolf", "Lupo", ""};
  // The new slot is compared whole and must follow the old content directly, with those earlier
  // bytes unchanged.
  QCOMPARE(dopo.mid(prima.size()), Fixture::Slot(attesa));
  // The next search in the same window scans up to the new record.
  Gui::Cerca(*cerca, QStringLiteral("lupo"), itaIng);
  QCOMPARE(cerca->lstTrad->count(), 1);
  QCOMPARE(cerca->lstTrad->item(0)->text(), QStringLiteral("wolf"));
}

void TestFrmModifica::aggiuntaAFileSenzaIntestazione_data() {
  QTest::addColumn<int>("record");      // records in the file at start; -1: no file
  QTest::addColumn<bool>("daRicerca");  // added from the search window's offer, else by "Aggiungi"
  // Three records is the boundary: the header is complete and nothing is added to it. Below that,
  // a missing file and an empty one must end the same way.
  for (bool ricerca : {false, true})
    for (int record : {-1, 0, 1, 2, 3})
      QTest::addRow("%s, %s",
                    record < 0 ? "no file" : qPrintable(QStringLiteral("%1 records").arg(record)),
                    ricerca ? "added from the search" : "added from the main window")
          << record << ricerca;
}

// An entry is never written into the header: a file shorter than its three
// header records gets the missing ones first, the user is told once, and
// the entry becomes record 4. The windows then show what a new start would.
void TestFrmModifica::aggiuntaAFileSenzaIntestazione() {
  QFETCH(int, record);
  QFETCH(bool, daRicerca);
  Fixture::Cartella c;
  // The records already there are kept byte for byte, names and all.
  const QList<Voce> propri = {
      {QStringLiteral("Deutsch"), QStringLiteral("Français"), QStringLiteral("Chi")},
      {QStringLiteral("7"), QStringLiteral("x"), QString()},
      {QStringLiteral("fonte"), QString(), QStringLiteral("licenza")}};
  const QList<Voce> nuovi = {{QStringLiteral("Italiano"), QStringLiteral("Inglese"), QString()},
                             {QStringLiteral("0"), QString(), QString()},
                             {QString(), QString(), QString()}};
  if (record >= 0) c.ScriviDizionario(propri.mid(0, record));
  const Voce voce{QStringLiteral("casa"), QStringLiteral("house"), QStringLiteral("nota")};
  // A missing file counts as zero records from here on.
  const int presenti = qMax(record, 0);
  // The file's own header records come first, then the default ones for the missing places, then
  // the entry. With one record present that is "Deutsch…", the default second and third, and
  // "casa" as record 4.
  const QByteArray atteso =
      Fixture::File(propri.mid(0, presenti) + nuovi.mid(presenti) + QList<Voce>{voce});
  const QString lingua1 = presenti >= 1 ? QStringLiteral("Deutsch") : QStringLiteral("Italiano");
  const QString lingua2 = presenti >= 1 ? QStringLiteral("Français") : QStringLiteral("Inglese");
  const QString autore = presenti >= 1 ? QStringLiteral("Chi") : QString();

  FrmMain* main = &Riferisci<FrmMain>();
  Mostra(*main);
  // The count shown is the records less three even when that is negative: with no file it is -3.
  QCOMPARE(main->lblRecord->Caption(), FormaVisualizzata(presenti - 3) + " voci nel dizionario");
  FrmCerca* cerca = nullptr;
  if (daRicerca) {
    cerca = Gui::ApriRicerca(true);
    QVERIFY(cerca);
    ProvaMsgBox::RispostaSuccessiva(vbYes);
    // The direction the window starts with: with no names in the file its
    // options have no caption to click.
    Gui::Cerca(*cerca, voce.Ing, false);
    FrmModifica* e = Gui::Editor();
    QVERIFY(e);
    Gui::Digita(e->txtIta, voce.Ita);
    Gui::Digita(e->txtNota, voce.Nota);
    QTest::mouseClick(e->cmdAggiorna, Qt::LeftButton);
  } else {
    QTimer::singleShot(0, [&] {
      FrmModifica& e = Riferisci<FrmModifica>();
      Gui::Digita(e.txtIta, voce.Ita);
      Gui::Digita(e.txtIng, voce.Ing);
      Gui::Digita(e.txtNota, voce.Nota);
      QTest::mouseClick(e.cmdAggiorna, Qt::LeftButton);
    });
    QTest::mouseClick(main->cmdAdd, Qt::LeftButton);
  }
  QVERIFY(!Gui::Editor());
  QCOMPARE(c.Dizionario(), atteso);
  QCOMPARE(NumRecord, 4);
  QCOMPARE(RecordCorrente, std::optional<int>(4));
  // Told once, and only when records were added to the header.
  const int messaggi = daRicerca ? 1 : 0;  // the search's offer to add
  QCOMPARE(ProvaMsgBox::Mostrati().size(), messaggi + (record < 3 ? 1 : 0));
  if (record < 3) {
    const QString m = ProvaMsgBox::Mostrati().last().testo;
    QVERIFY2(m.contains(QStringLiteral("intestazione")) && m.contains(QStringLiteral("record 4")),
             qPrintable(m));
  }
  // The names in memory must match the header just completed: the file's own if record 1 was
  // there, the default ones if it was written now.
  QCOMPARE(Lingua1, lingua1);
  QCOMPARE(Lingua2, lingua2);
  QCOMPARE(Autore, autore);
  if (daRicerca) {
    // The directions are named as a new search window would name them, and
    // the entry is found.
    QCOMPARE(cerca->optItaIng->accessibleName(),
             QStringLiteral("Da %1 a %2").arg(lingua1, lingua2));
    QCOMPARE(cerca->optIngIta->accessibleName(),
             QStringLiteral("Da %1 a %2").arg(lingua2, lingua1));
    Gui::Cerca(*cerca, voce.Ing, false);
    QCOMPARE(cerca->lstTrad->count(), 1);
    QCOMPARE(cerca->lstTrad->item(0)->text(), voce.Ita);
    cerca->close();
    // Closing the window only schedules its deletion, and no event loop is running here to carry
    // it out. Sending those events by hand finishes the close, and with it the return to the main
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Caricata<FrmMain>());
    // Fetched again, since the main window in use after the search need not be the one opened at
    // the start.
    main = &Riferisci<FrmMain>();
  }
  QCOMPARE(main->lblRecord->Caption(), QStringLiteral(" 1 voci nel dizionario"));
  QCOMPARE(main->lblAutore->Caption(), QStringLiteral("File del dizionario creato da ") + autore);
  // A new start shows the same.
  Scarica(*main);
  // The globals are cleared and the folder set again before the main window loads, so what it
  // shows can come only from the file and not from what the save left in memory.
  Reimposta();
  ImpostaPercorsoApplicazione(QFileInfo(c.Percorso()).path());
  main = &Riferisci<FrmMain>();
  QCOMPARE(main->lblRecord->Caption(), QStringLiteral(" 1 voci nel dizionario"));
  QCOMPARE(main->lblAutore->Caption(), QStringLiteral("File del dizionario creato da ") + autore);
  QCOMPARE(Lingua1, lingua1);
  QCOMPARE(Lingua2, lingua2);
  QCOMPARE(c.Dizionario(), atteso);
}

void TestFrmModifica::dizionarioSostituito_data() {
  QTest::addColumn<bool>("aggiunta");  // the editor adds, else it corrects an entry
  QTest::newRow("correcting an entry") << false;
  QTest::newRow("adding from the search") << true;
}

// Another program puts a new dictionary in place of the open one while the
// search window holds it: no save goes into the old file, the user is told,
// and what follows works on the new file, whose lock the program now holds.
void TestFrmModifica::dizionarioSostituito() {
  QFETCH(bool, aggiunta);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(10));  // 13 records
  const QByteArray vecchio = c.Dizionario();
  // Takes the lock on the dictionary as a running program does. It must be held before the file is
  // replaced, so that the test can follow it from the old file to the new one.
  AvvioUnico blocco(QFileInfo(c.Percorso()).path());
  QVERIFY(blocco.Acquisito());
  FrmCerca* cerca = Gui::ApriRicerca(aggiunta);
  QVERIFY(cerca);
  if (aggiunta) ProvaMsgBox::RispostaSuccessiva(vbYes);
  Gui::Cerca(*cerca, aggiunta ? QStringLiteral("lupo") : QStringLiteral("ita5"), true);
  if (!aggiunta) Gui::ClicRiga(*cerca, 0, true);
  FrmModifica* e = Gui::Editor();
  QVERIFY(e);
  // The two boxes are of different widget classes, so the conditional needs one of them cast to
  // the common base.
  Gui::Digita(aggiunta ? static_cast<QWidget*>(e->txtIng) : e->txtNota, QStringLiteral("wolf"));
  // In the adding row the offer to add has already been shown. Clearing it lets the counts below
  // refer to the refusal alone.
  ProvaMsgBox::Mostrati().clear();

  // The old file stays reachable through a descriptor of its own.
  const int fdVecchio = ::open(QFile::encodeName(c.Percorso()).constData(), O_RDONLY | O_CLOEXEC);
  QVERIFY(fdVecchio >= 0);
  const auto chiusura = qScopeGuard([fdVecchio] { ::close(fdVecchio); });
  const QByteArray nuovo =
      Fixture::File(Fixture::Dizionario(Fixture::Numerate(1, 4), QStringLiteral("Altro autore")));
  // Written beside the dictionary and then renamed over it: the name passes to a different file in
  // one step, while the program's handle goes on pointing at the old one.
  Fixture::Scrivi(c.Percorso(QStringLiteral("nuovo.dat")), nuovo);
  QVERIFY(::rename(QFile::encodeName(c.Percorso(QStringLiteral("nuovo.dat"))).constData(),
                   QFile::encodeName(c.Percorso()).constData()) == 0);

  QTest::keyClick(aggiunta ? e->txtIng : e->txtIta, Qt::Key_Return);
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
  QCOMPARE(ProvaMsgBox::Mostrati().first().motivo,
           std::optional(ErroreArchivio::Causa::Sostituito));
  // The user learns what became of the file, and that the entry is in neither.
  const QString m = ProvaMsgBox::Mostrati().first().testo;
  QVERIFY2(m.contains(QStringLiteral("sostituito")) &&
               m.contains(QStringLiteral("non è stata salvata")) && m.contains(c.Percorso()),
           qPrintable(m));
  QCOMPARE(c.Dizionario(), nuovo);
  // One byte longer than the old file, so that an entry appended there would show as a larger
  // count from pread.
  QByteArray restato(vecchio.size() + 1, '\0');
  QCOMPARE(::pread(fdVecchio, restato.data(), restato.size(), 0), ssize_t(vecchio.size()));
  QCOMPARE(restato.left(vecchio.size()), vecchio);
  // Handle 1 is the new file now, counted, and the names are its own.
  QCOMPARE(NumRecord, 7);
  QCOMPARE(Autore, QStringLiteral("Altro autore"));
  QCOMPARE(PercorsoFile(kArchivio), c.Percorso());
  // The results of the old file lead nowhere in the new one.
  QCOMPARE(cerca->lstTrad->count(), 0);
  // The lock went with the dictionary: another copy would meet it on the new file.
  QVERIFY(!AvvioUnico(QFileInfo(c.Percorso()).path()).Acquisito());
  // Taking the lock on the old file succeeds only if the program has let go of it; the line above
  // showed that it holds the new one.
  QVERIFY(::flock(fdVecchio, LOCK_EX | LOCK_NB) == 0);

  if (aggiunta) {
    // The editor is still there with what was typed: saving again adds to the new file.
    QVERIFY(Gui::Editor());
    QTest::keyClick(e->txtIng, Qt::Key_Return);
    QVERIFY(!Gui::Editor());
    QCOMPARE(c.Dizionario(), nuovo + Fixture::Slot({QStringLiteral("lupo"), "wolf", ""}));
  } else {
    // The entry opened belongs to the old file: a correction starts from the new one.
    if (Gui::Editor()) QTest::mouseClick(e->cmdAnnulla, Qt::LeftButton);
    QVERIFY(!Gui::Editor());
    Gui::Cerca(*cerca, QStringLiteral("ita3"), true);
    QCOMPARE(cerca->lstTrad->count(), 1);
    Gui::ClicRiga(*cerca, 0, true);
    e = Gui::Editor();
    QVERIFY(e);
    QCOMPARE(e->txtIta->text(), QStringLiteral("ita3"));
    e->txtNota->setPlainText(QStringLiteral("corretta"));
    QTest::keyClick(e->txtIta, Qt::Key_Return);
    QVERIFY(!Gui::Editor());
    QByteArray atteso = nuovo;
    // Entry 3 of the new file is record 6, so its slot starts after 5 others.
    atteso.replace(5 * kDimensioneSlot, kDimensioneSlot,
                   Fixture::Slot({QStringLiteral("ita3"), "eng3", "corretta"}));
    QCOMPARE(c.Dizionario().left(5 * kDimensioneSlot), atteso.left(5 * kDimensioneSlot));
    // 25 bytes cover the lengths and texts of the corrected entry, 6 + 6 + 10 = 22, and a little
    // filler.
    QCOMPARE(c.Dizionario().mid(5 * kDimensioneSlot, 25), atteso.mid(5 * kDimensioneSlot, 25));
    QCOMPARE(c.Dizionario().mid(6 * kDimensioneSlot), atteso.mid(6 * kDimensioneSlot));
  }
  // Still the one refusal: what was saved afterwards went into the new file without another
  // message.
  QCOMPARE(ProvaMsgBox::Mostrati().size(), 1);
}

void TestFrmModifica::ricercaChiusaConEditorAperto_data() {
  QTest::addColumn<bool>("perAggiunta");
  QTest::addColumn<QString>("poi");
  for (bool aggiunta : {true, false}) {
    const char* come = aggiunta ? "editor adding" : "editor correcting";
    for (const char* poi : {"Aggiungi", "Cerca"})
      QTest::newRow(
          qPrintable(QStringLiteral("%1, then %2").arg(QLatin1String(come), QLatin1String(poi))))
          << aggiunta << QString::fromLatin1(poi);
  }
}

// Closing the search window under an open editor must leave nothing behind: no text, no add state
// and no open handle that could reach the next save. Each row then goes on with one of the two
// ways to open an editor again.
void TestFrmModifica::ricercaChiusaConEditorAperto() {
  QFETCH(bool, perAggiunta);
  QFETCH(QString, poi);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(10));  // 13 records
  const QByteArray prima = c.Dizionario();
  FrmCerca* cerca = Gui::ApriRicerca(true);
  QVERIFY(cerca);
  if (perAggiunta) {
    ProvaMsgBox::RispostaSuccessiva(vbYes);
    Gui::Cerca(*cerca, QStringLiteral("mai visto"), true);
  } else {
    Gui::Cerca(*cerca, QStringLiteral("ita5"), true);
    Gui::ClicRiga(*cerca, 0, true);
  }
  FrmModifica* e = Gui::Editor();
  QVERIFY(e);
  e->txtIng->setText(QStringLiteral("non salvato"));

  // Closing the search window closes the dictionary, and the editor with it.
  cerca->close();
  // The deletion scheduled by the close has to run now, or the editor and the search window would
  // still be loaded when the checks below look for them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!Gui::Editor());
  QVERIFY(Caricata<FrmMain>());
  QCOMPARE(FileLibero(), 1);
  // A flag left on here would make the next correction pass for an addition.
  QCOMPARE(ModoAggiunta, Falso);
  QCOMPARE(c.Dizionario(), prima);

  FrmMain& main = Riferisci<FrmMain>();
  if (poi == QStringLiteral("Aggiungi")) {
    QString titolo, pulsante, ita;
    // Runs inside the modal editor that the click on cmdAdd opens. The empty first box shows that
    // this is a new window and not the one closed with unsaved text.
    QTimer::singleShot(0, [&] {
      FrmModifica& nuovo = Riferisci<FrmModifica>();  // a fresh editor, modal
      titolo = nuovo.windowTitle();
      pulsante = nuovo.cmdAggiorna->text();
      ita = nuovo.txtIta->text();
      nuovo.txtIta->setText(QStringLiteral("nuova"));
      QTest::keyClick(nuovo.txtIta, Qt::Key_Return);
    });
    QTest::mouseClick(main.cmdAdd, Qt::LeftButton);
    QCOMPARE(titolo, QStringLiteral("Aggiunta termine"));
    QCOMPARE(pulsante, QStringLiteral("Aggiungi"));
    QCOMPARE(ita, QString());
    QCOMPARE(c.Dizionario(), prima + Fixture::Slot(Voce{"nuova", "", ""}));
    QCOMPARE(main.lblRecord->Caption(), QStringLiteral(" 11 voci nel dizionario"));
  } else {
    FrmCerca* ancora = Gui::ApriRicerca();
    QVERIFY(ancora);
    Gui::Cerca(*ancora, QStringLiteral("eng7"), false);
    Gui::ClicRiga(*ancora, 0, true);
    FrmModifica* fresco = Gui::Editor();
    QVERIFY(fresco);
    // "eng7" belongs to entry 7, record 10. The title and the button must be those of a
    // correction, although the earlier search window had been opened for adding.
    QCOMPARE(fresco->windowTitle(), QStringLiteral("Modifica del record n° 10"));
    QCOMPARE(fresco->cmdAggiorna->text(), QStringLiteral("Aggiorna"));
    QCOMPARE(fresco->txtIng->text(), QStringLiteral("eng7"));
    fresco->txtNota->setPlainText(QStringLiteral("cambiata"));
    QTest::mouseClick(fresco->cmdAggiorna, Qt::LeftButton);
    QByteArray attesa = prima;
    // Replaces one slot with another of equal size, so the offsets of the records after it still
    // hold.
    attesa.replace(9 * kDimensioneSlot, kDimensioneSlot,
                   Fixture::Slot(Voce{"ita7", "eng7", "cambiata"}));
    const QByteArray dopo = c.Dizionario();
    QCOMPARE(dopo.size(), attesa.size());
    QCOMPARE(SlotDi(dopo, 10).left(20), SlotDi(attesa, 10).left(20));
    QCOMPARE(dopo.left(9 * kDimensioneSlot), attesa.left(9 * kDimensioneSlot));
    QCOMPARE(dopo.mid(10 * kDimensioneSlot), attesa.mid(10 * kDimensioneSlot));
  }
}

// Tab walks the boxes and buttons in the designed order, and each shows
// that it has the focus.
void TestFrmModifica::fuocoVisibile() {
  auto c = ApriDizionario(10);
  FrmModifica& e = ApriPerModifica(5);
  QVERIFY(QTest::qWaitForWindowActive(&e));
  QCOMPARE(QApplication::focusWidget(), e.txtIta);
  // Five presses give six names, the starting box included, and the last is the first again: the
  // order closes on itself without stopping on a label.
  const Gui::GiroTab giro = Gui::Tab(5);
  QCOMPARE(giro.ordine,
           (QStringList{"txtIta", "txtIng", "txtNota", "cmdAggiorna", "cmdAnnulla", "txtIta"}));
  // Joined into one string so that a failure prints the names of the controls that show no sign of
  // the focus.
  QCOMPARE(giro.senzaSegno.join(QStringLiteral(", ")), QString());
}

void TestFrmModifica::accessibilita_data() {
  QTest::addColumn<QString>("lingua1");
  QTest::addColumn<QString>("lingua2");
  QTest::addColumn<QString>("nomeIta");
  QTest::addColumn<QString>("nomeIng");
  QTest::newRow("boxes named by the language labels") << "Italiano"
                                                      << "Inglese"
                                                      << "Italiano"
                                                      << "Inglese";
  // With no names the label above a box reads only ":", which tells a listener nothing, so the box
  // falls back on its position.
  QTest::newRow("no language names: named by position")
      << QString() << QString() << "Termine nella prima lingua"
      << "Termine nella seconda lingua";
}

// What a screen reader hears of each control: a box is named by the label above it.
void TestFrmModifica::accessibilita() {
  QFETCH(QString, lingua1);
  QFETCH(QString, lingua2);
  QFETCH(QString, nomeIta);
  QFETCH(QString, nomeIng);
  auto c = ApriDizionario(10);
  Lingua1 = lingua1;
  Lingua2 = lingua2;
  FrmModifica& e = ApriPerModifica(5);
  // The boxes are named without the colon their labels carry. The comparison returns the
  // differences as text, so an empty list means a match and a failure shows which control is off.
  const QList<Gui::AccessibileAtteso> attesi{
      {"lblLingua1", QAccessible::StaticText, lingua1 + ":"},
      {"txtIta", QAccessible::EditableText, nomeIta},
      {"lblLingua2", QAccessible::StaticText, lingua2 + ":"},
      {"txtIng", QAccessible::EditableText, nomeIng},
      {"Label3", QAccessible::StaticText, "Nota:"},
      {"txtNota", QAccessible::EditableText, "Nota"},
      {"cmdAggiorna", QAccessible::Button, "Aggiorna"},
      {"cmdAnnulla", QAccessible::Button, "Annulla"},
      {"frmModifica", QAccessible::Window, "Modifica del record n° 5"}};
  QCOMPARE(Gui::DifferenzeAccessibili(Gui::AlberoAccessibile(e), attesi), QStringList());
}

// Supplies main() with a QApplication, which widgets need before any is created. The .moc file is
// included here because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestFrmModifica)
#include "tst_frmmodifica.moc"
