/*
 * Tests the export of the entries added to a dictionary after the count held in its record 2. A
 * typical test writes a dictionary into a scratch folder, counts its records, exports up to that
 * count, then compares the export byte for byte and checks the folder listing, the dictionary and
 * the free handles. The helpers pass the dictionary by handle, so a handle opened by one step must
 * be closed before the next relies on the lowest free one. Failures are provoked through damaged
 * records, file permissions, programmed faults and a small full disk. After a failure, the earlier
 * export must be intact, except where only the final flush of the folder failed.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include "dictionary/Archivio.h"
#include "dictionary/ErroreArchivio.h"
#include "dictionary/Esportazione.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Guasti.h"
#include "supporto/Fixture.h"

namespace {

// Tests that leave the export path out get this name in the dictionary's own folder, which is why
// folder listings expect it beside quirlo.dat.
const QString kExport = QStringLiteral("Export.dat");

QString Cartella(const Fixture::Cartella& c) { return QFileInfo(c.Percorso()).path(); }

// Everything in the folder, hidden files included: a left-over temporary file shows here.
// Twelve entries of the shapes a record can take.
QList<Voce> VociVarie() {
  // A slot holds three texts, each after a two-byte length, so 6 of its 128 bytes go to lengths
  // and 122 are left for text: 60 + 31 + 31 fills it, and so does one text of 122. The empty entry
  // and the duplicate must come out like the others, since the export is compared by position.
  return {
      {QStringLiteral("cane"), QStringLiteral("dog"), QString()},
      {QStringLiteral("città"), QStringLiteral("city"), QStringLiteral("è, é, ì, ò, ù")},
      {QStringLiteral("perché"), QStringLiteral("why"),
       QStringLiteral("prima riga\r\nseconda riga")},
      {QString(), QString(), QString()},
      {QString(60, u'a'), QString(31, u'b'), QString(31, u'c')},  // 122 bytes: a full slot
      {QString(122, u'x'), QString(), QString()},
      {QString(), QString(), QString(122, u'n')},
      {QStringLiteral("cane"), QStringLiteral("dog"), QString()},  // a duplicate
      {QStringLiteral("€"), QStringLiteral("“quoted”"), QStringLiteral("…")},
      {QStringLiteral("a"), QString(), QStringLiteral("b")},
      {QStringLiteral("ultima"), QStringLiteral("last"), QStringLiteral("nota")},
      {QStringLiteral(" spazi "), QStringLiteral("\tspaces"), QStringLiteral(" ")},
  };
}

// An earlier export larger than any export made here.
QByteArray VecchioExport() { return Fixture::File(Fixture::Numerate(101, 120)); }

// The records of the dictionary, as a start counts them.
int Conta(const Fixture::Cartella& c) {
  // Uses handle 1 outright, so it must be free here, and gives it back before returning. The
  // result counts records, not entries: three records come before the first entry, so five entries
  // give 8.
  ApriFile(1, c.Percorso());
  const int record = ContaArchivio(1).record;
  ChiudiFile(1);
  return record;
}

// The export as "Esporta" runs it: the dictionary open on the lowest free
// handle, up to `ultimo`, the last count and the appends since.
int Esporta(const Fixture::Cartella& c, int ultimo, const QString& percorsoExport = QString()) {
  // Asked for afresh at each call, so the helper also works if the caller holds a file open.
  const int archivio = FileLibero();
  ApriFile(archivio, c.Percorso());
  // Closes the dictionary even when the export throws. The tests that expect an error check
  // afterwards that handle 1 is free again, which would fail without this.
  struct Chiusura {
    int handle;
    ~Chiusura() { ChiudiFile(handle); }
  } chiusura{archivio};
  // The return value is worked out before chiusura is destroyed, so the dictionary is still open
  // while the export reads it.
  return EsportaVociAggiunte(archivio, ultimo,
                             percorsoExport.isEmpty() ? c.Percorso(kExport) : percorsoExport);
}

// The error the export threw; empty when it went through, with the count in `esportate`.
std::optional<ErroreArchivio> Errore(const Fixture::Cartella& c, int ultimo,
                                     const QString& percorsoExport = QString(),
                                     int* esportate = nullptr) {
  // The count is stored only if the export returns. After an error `esportate` keeps what the
  // caller put there, so a caller can start it at a value no export returns.
  return Fixture::ErroreDi([&] {
    const int k = Esporta(c, ultimo, percorsoExport);
    if (esportate) *esportate = k;
  });
}

using Causa = ErroreArchivio::Causa;
using Fixture::Guasto;
using Fixture::ScritturaBreve;
using Fixture::ScritturaFallita;

// A dictionary whose last `aggiunte` entries were added since shipping.
QList<Voce> ConAggiunte(int aggiunte) {
  // Two entries count as shipped, so the added ones are numbered 3 to aggiunte + 2. With 12 added
  // there are 14 entries in records 4 to 17, and the export must hold entries 3 to 14.
  return Fixture::ConRecord2(Fixture::Numerate(1, aggiunte + 2), "2");
}

// The export file holds exactly `attese`, slot by slot.
void ConfrontaExport(const Fixture::Cartella& c, const QList<Voce>& attese) {
  // A failed check here returns from this helper only, not from the test that called it. Callers
  // with more steps to run must therefore look at QTest::currentTestFailed() afterwards.
  const QByteArray byte = Fixture::Leggi(c.Percorso(kExport));
  QCOMPARE(byte.size(), attese.size() * kDimensioneSlot);
  // The size was compared first, so each slot read here lies inside the file. Comparing whole
  // slots also covers the padding after the texts.
  for (int j = 0; j < attese.size(); ++j)
    QVERIFY2(byte.mid(j * kDimensioneSlot, kDimensioneSlot) == Fixture::Slot(attese[j]),
             qPrintable(QStringLiteral("export record %1").arg(j + 1)));
}

}  // namespace

// Qt Test runs a slot once for each row supplied by the slot of the same name ending in _data, or
// once if there is none. A new test has to be declared under the private slots to be run at all.
class TestEsportazione : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void esporta_data();
  void esporta();
  void esportazionePiuPiccolaSostituisceTutto();
  void esempioDelFormato();
  void modificheInPosto();
  void voceAccodataSenzaRiconteggio();
  void conteggioNonValido_data();
  void conteggioNonValido();
  void fallimenti_data();
  void fallimenti();
  void guasti_data();
  void guasti();
  void scritturaBreveProsegue();
  void cartellaNonSalvata();
  void fileUtenteConservati_data();
  void fileUtenteConservati();
  void avanziRimossi();
  void permessiConservati();
  void discoPieno_data();
  void discoPieno();
};

// Runs before each data row, not once for each test method, so rows do not share a start.
void TestEsportazione::init() { Fixture::InizioProva(); }

// Runs after a row that failed or was skipped as well, so what must be undone between rows belongs
// here and not at the end of a test.
void TestEsportazione::cleanup() { Fixture::FineProva(); }

// Each row pairs a dictionary with the entries expected in its export. Between them the rows fix
// how the text of record 2 is read as a count, and what happens when that count and the number of
// entries disagree.
void TestEsportazione::esporta_data() {
  QTest::addColumn<QList<Voce>>("dizionario");
  QTest::addColumn<QList<Voce>>("attese");

  // These five entries fill records 4 to 8. With a shipped count of n the export starts at record
  // 4 + n, so `cinque.mid(n)` is what must come out: a count of 4 leaves record 8 alone.
  const QList<Voce> cinque = Fixture::Numerate(1, 5);
  QTest::newRow("no entry added since shipping")
      << Fixture::ConRecord2(cinque, "5") << QList<Voce>{};
  QTest::newRow("one entry added") << Fixture::ConRecord2(cinque, "4") << cinque.mid(4);
  QTest::newRow("twelve entries added, of every shape")
      << Fixture::ConRecord2(Fixture::Numerate(1, 2) + VociVarie(), "2") << VociVarie();
  QTest::newRow("record 2 empty: every entry was added")
      << Fixture::ConRecord2(cinque, "") << cinque;
  QTest::newRow("record 2 not a number: every entry was added")
      << Fixture::ConRecord2(cinque, "circa cento") << cinque;
  QTest::newRow("count followed by words")
      << Fixture::ConRecord2(cinque, "3 voci") << cinque.mid(3);
  // Blanks are skipped even between digits: this reads as 10, not 1, so of twelve entries only 11
  // and 12 are left.
  QTest::newRow("blanks around and inside the count")
      << Fixture::ConRecord2(Fixture::Numerate(1, 12), " 1 0\t") << Fixture::Numerate(11, 12);
  QTest::newRow("count with a plus sign") << Fixture::ConRecord2(cinque, "+2") << cinque.mid(2);
  // The point is a decimal point, not a thousands separator: this is 2, not 2000. Zeros after it
  // are accepted, while 2.5 is refused in conteggioNonValido.
  QTest::newRow("whole count written with decimals")
      << Fixture::ConRecord2(cinque, "2.000") << cinque.mid(2);
  // Unlike a point, a comma stops the reading, so the 9 is ignored like any words after the number
  // and the count is 2.
  QTest::newRow("a comma ends the count") << Fixture::ConRecord2(cinque, "2,9") << cinque.mid(2);
  QTest::newRow("minus zero counts as zero") << Fixture::ConRecord2(cinque, "-0") << cinque;
  QTest::newRow("shipped count above the entries")
      << Fixture::ConRecord2(cinque, "50") << QList<Voce>{};
  // A 1 with a hundred zeros must behave like 50 above: larger than the number of entries, so
  // nothing is added. A count that wrapped round or fell back to zero would export entries here.
  QTest::newRow("shipped count far beyond any whole number type")
      << Fixture::ConRecord2(cinque, QStringLiteral("1") + QString(100, u'0')) << QList<Voce>{};

  // The three records before the entries, with no entry after them. The rows below cut this down
  // further, to files that end before record 3 or even before record 2, and none of them may be
  // taken for an error.
  const QList<Voce> soloIntestazione = Fixture::ConRecord2({}, "");
  QTest::newRow("header only, record 2 empty") << soloIntestazione << QList<Voce>{};
  QTest::newRow("two records") << soloIntestazione.mid(0, 2) << QList<Voce>{};
  QTest::newRow("one record") << soloIntestazione.mid(0, 1) << QList<Voce>{};
  QTest::newRow("empty file") << QList<Voce>{} << QList<Voce>{};
}

// Does the steps of the helper Esporta by hand, because the handles have to be checked while the
// dictionary is still open.
void TestEsportazione::esporta() {
  QFETCH(QList<Voce>, dizionario);
  QFETCH(QList<Voce>, attese);
  Fixture::Cartella c;
  c.ScriviDizionario(dizionario);
  // An earlier export is there in each row, so the test can tell a file left alone from one
  // written anew.
  Fixture::Scrivi(c.Percorso(kExport), VecchioExport());
  const QByteArray dizionarioPrima = c.Dizionario();
  const int ultimo = Conta(c);

  const int archivio = FileLibero();
  ApriFile(archivio, c.Percorso());
  const int esportate = EsportaVociAggiunte(archivio, ultimo, c.Percorso(kExport));
  // The dictionary stays open for the caller, and nothing else is.
  QCOMPARE(FileLibero(), archivio + 1);
  ChiudiFile(archivio);

  QCOMPARE(esportate, attese.size());
  if (attese.isEmpty()) {
    // With nothing to export the call returns 0 and leaves the earlier export as it was; it is
    // neither emptied nor removed.
    QCOMPARE(Fixture::Leggi(c.Percorso(kExport)), VecchioExport());
  } else {
    ConfrontaExport(c, attese);
    if (QTest::currentTestFailed()) return;
  }
  // The exact list of names also shows that no temporary file was left behind.
  QCOMPARE(Fixture::Contenuto(Cartella(c)), QStringList({kExport, QStringLiteral("quirlo.dat")}));
  QCOMPARE(c.Dizionario(), dizionarioPrima);
  QCOMPARE(Conta(c), ultimo);
}

// The worked example of docs/formato-dizionario.md: one shipped entry, two
// added, and the export is their two slots.
void TestEsportazione::esempioDelFormato() {
  Fixture::Cartella c;
  c.ScriviDizionario({{"Italiano", "Inglese", "Anna Neri"},
                      {"1", {}, {}},
                      {"esempio.tsv", {}, {}},
                      {"casa", "house", {}},
                      {"cane", "dog", {}},
                      {QStringLiteral("città"), "city", QStringLiteral("una riga\r\nun'altra")}});
  // Six records with a shipped count of 1: record 4 is the shipped entry, and records 5 and 6 are
  // the two exported.
  QCOMPARE(Esporta(c, Conta(c)), 2);
  QByteArray attesi;
  // The lengths are two bytes, low byte first, and count encoded bytes: 0500 covers the five bytes
  // of "città", where the à is the single byte e0. In the note, 1200 is 18: 8 for the first line,
  // 2 for the line break 0d0a and 8 for the second. The first slot uses 13 bytes and is padded
  // with 115 zeros.
  for (const char* inizio : {"0400 63616e65 0300 646f67 0000",
                             "0500 63697474e0 0400 63697479 1200 756e612072696761 0d0a "
                             "756e27616c747261"})
    attesi += QByteArray::fromHex(inizio).leftJustified(kDimensioneSlot, '\0');
  QCOMPARE(Fixture::Leggi(c.Percorso(kExport)).toHex(' '), attesi.toHex(' '));
}

// Exports three times to the same path: over an empty file, over a longer export, and where no
// file exists.
void TestEsportazione::esportazionePiuPiccolaSostituisceTutto() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::ConRecord2(Fixture::Numerate(1, 8), "3"));
  Fixture::Scrivi(c.Percorso(kExport), QByteArray());
  // Stays right for the second dictionary below, because that one also has eight entries and so
  // the same 11 records; only its record 2 differs.
  const int ultimo = Conta(c);
  QCOMPARE(Esporta(c, ultimo), 5);
  ConfrontaExport(c, Fixture::Numerate(4, 8));
  if (QTest::currentTestFailed()) return;
  // Fewer entries count as added now: nothing of the first export may remain.
  c.ScriviDizionario(Fixture::ConRecord2(Fixture::Numerate(1, 8), "6"));
  // With six shipped, records 10 and 11 remain. The export shrinks from 640 bytes to 256, and
  // ConfrontaExport compares the size, so a leftover tail would be caught.
  QCOMPARE(Esporta(c, ultimo), 2);
  ConfrontaExport(c, Fixture::Numerate(7, 8));
  if (QTest::currentTestFailed()) return;
  // Without a file beforehand it is created.
  QVERIFY(QFile::remove(c.Percorso(kExport)));
  QCOMPARE(Esporta(c, ultimo), 2);
  ConfrontaExport(c, Fixture::Numerate(7, 8));
}

// What makes an entry count as added is its position after the shipped ones, not whether its text
// has changed.
void TestEsportazione::modificheInPosto() {
  Fixture::Cartella c;
  c.ScriviDizionario(
      Fixture::ConRecord2(Fixture::Numerate(1, 5), "3"));  // records 7 and 8 were added
  const Voce spedita{QStringLiteral("spedita"), QStringLiteral("shipped"),
                     QStringLiteral("cambiata")};
  const Voce aggiunta{QStringLiteral("aggiunta"), QStringLiteral("added"),
                      QStringLiteral("cambiata")};
  ApriFile(1, c.Percorso());
  const int ultimo = ContaArchivio(1).record;
  // Record 5 is the second shipped entry, so its new text must not reach the export. Record 7 is
  // the first added one, and it must be exported as it now reads.
  ScriviRecord(1, 5, spedita);
  ScriviRecord(1, 7, aggiunta);
  ChiudiFile(1);
  QCOMPARE(Esporta(c, ultimo), 2);
  ConfrontaExport(c, {aggiunta, Fixture::Numerate(5, 5)[0]});
}

void TestEsportazione::voceAccodataSenzaRiconteggio() {
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::DizionarioNumerato(4));
  const Voce nuova{QStringLiteral("nuova"), QStringLiteral("new"), QString()};
  ApriFile(1, c.Percorso());
  // The last record comes from the append itself, not from a new count: four entries give 7
  // records and the appended one becomes record 8.
  const int ultimo = AccodaVoce(1, ContaArchivio(1).record, nuova).record;
  QCOMPARE(ultimo, 8);
  ChiudiFile(1);
  QCOMPARE(Esporta(c, ultimo), 1);
  ConfrontaExport(c, {nuova});
  if (QTest::currentTestFailed()) return;
  // The export goes up to the record it is given and counts nothing itself:
  // an entry another program adds later stays out.
  ApriFile(1, c.Percorso());
  AccodaVoce(1, ultimo, Voce{QStringLiteral("altra"), QStringLiteral("other"), QString()});
  ChiudiFile(1);
  QCOMPARE(Esporta(c, ultimo), 1);
  ConfrontaExport(c, {nuova});
}

// Counts that are negative or have a fraction are refused with an error, whereas text with no
// number in it makes every entry count as added.
void TestEsportazione::conteggioNonValido_data() {
  QTest::addColumn<QString>("record2");
  QTest::newRow("negative") << QStringLiteral("-1");
  // Blanks between the sign and the digit do not hide the sign: this is still minus 2.
  QTest::newRow("negative with blanks") << QStringLiteral(" - 2 voci");
  // The whole part alone would be minus zero, which is accepted as zero, so the fraction has to be
  // looked at before the value is taken.
  QTest::newRow("negative fraction") << QStringLiteral("-0.5");
  QTest::newRow("fraction") << QStringLiteral("2.5");
  QTest::newRow("fraction without whole part") << QStringLiteral(".5");
  QTest::newRow("fraction followed by words") << QStringLiteral("3.25 voci");
}

void TestEsportazione::conteggioNonValido() {
  QFETCH(QString, record2);
  Fixture::Cartella c;
  c.ScriviDizionario(Fixture::ConRecord2(Fixture::Numerate(1, 6), record2));
  Fixture::Scrivi(c.Percorso(kExport), VecchioExport());
  const QByteArray dizionarioPrima = c.Dizionario();
  const int ultimo = Conta(c);
  const auto e = Errore(c, ultimo);
  // The error is read through `e` from here on, so the test has to stop at this line if there is
  // none.
  QVERIFY(e);
  QCOMPARE(e->Motivo(), Causa::Danneggiato);
  // The user is shown what the record holds instead of a count.
  const QString m = e->Messaggio();
  QVERIFY2(m.contains(QStringLiteral("record 2")) && m.contains(record2), qPrintable(m));
  QCOMPARE(Fixture::Leggi(c.Percorso(kExport)), VecchioExport());
  QCOMPARE(Fixture::Contenuto(Cartella(c)), QStringList({kExport, QStringLiteral("quirlo.dat")}));
  QCOMPARE(c.Dizionario(), dizionarioPrima);
  // Shows that the dictionary's handle was closed although the export threw.
  QCOMPARE(FileLibero(), 1);
}

// `caso` selects the set-up made in fallimenti; the other columns say whether an earlier export is
// written and which reason and wording the error must carry.
void TestEsportazione::fallimenti_data() {
  QTest::addColumn<QString>("caso");
  QTest::addColumn<bool>("vecchio");  // an earlier export is there
  QTest::addColumn<Causa>("motivo");
  QTest::addColumn<QString>("frase");  // what the reason does not tell: which record, which step
  QTest::newRow("an added record damaged half-way")
      << QStringLiteral("danneggiato") << true << Causa::Danneggiato << QStringLiteral("record 9");
  QTest::newRow("a folder in the export's place")
      << QStringLiteral("cartella") << false << Causa::NonUnFile << QString();
  QTest::newRow("folder not writable")
      << QStringLiteral("sola lettura") << true << Causa::AccessoNegato
      << QStringLiteral("Impossibile creare");
  QTest::newRow("folder not writable, no earlier export")
      << QStringLiteral("sola lettura") << false << Causa::AccessoNegato
      << QStringLiteral("Impossibile creare");
  QTest::newRow("earlier export not replaceable once every record is written")
      << QStringLiteral("non sostituibile") << true << Causa::AccessoNegato
      << QStringLiteral("Impossibile sostituire");
}

void TestEsportazione::fallimenti() {
  QFETCH(QString, caso);
  QFETCH(bool, vecchio);
  QFETCH(Causa, motivo);
  QFETCH(QString, frase);
  // Decided before anything is changed, so that a failed or skipped row leaves nothing behind.
  const bool permessi = caso == "sola lettura" || caso == "non sostituibile";
  if (permessi) RICHIEDI_PERMESSI(Fixture::PermessiDaUtente());
  // Only root can give a file to another user.
  if (caso == "non sostituibile" && ::geteuid() != 0)
    QSKIP("needs root to set up another user's file");
  Fixture::Cartella c;
  const QString cartella = Cartella(c);
  QByteArray dizionario = Fixture::File(
      Fixture::ConRecord2(Fixture::Numerate(1, 8), "3"));  // records 7 to 11 are added
  // Records count from 1, so record 9 starts at byte 8 * 128 = 1024. The byte set is the low one
  // of the first length, which makes it at least 255 where at most 122 fit. It is the third of the
  // five added records, so two good ones come before the failure.
  if (caso == "danneggiato")
    dizionario[8 * kDimensioneSlot] = '\xFF';  // Ita of record 9 runs past its slot
  Fixture::Scrivi(c.Percorso(), dizionario);
  if (vecchio) Fixture::Scrivi(c.Percorso(kExport), VecchioExport());
  // The file inside lets the test show afterwards that the folder was neither removed nor emptied.
  if (caso == "cartella") {
    QVERIFY(QDir(cartella).mkdir(kExport));
    Fixture::Scrivi(c.Percorso(kExport + QStringLiteral("/dentro")), "resta");
  }
  const QStringList contenutoPrima = Fixture::Contenuto(cartella);
  // Counted before the permissions change, so that a failure further down comes from the export
  // and not from this step.
  const int ultimo = Conta(c);

  const QByteArray cartellaNativa = QFile::encodeName(cartella);
  const QByteArray exportNativo = QFile::encodeName(c.Percorso(kExport));
  // A folder without write permission refuses new files and renames, though the files in it can
  // still be read.
  if (caso == "sola lettura") QCOMPARE(::chmod(cartellaNativa.constData(), 0555), 0);
  if (caso == "non sostituibile") {
    // Someone else's file in someone else's sticky folder: it can be read,
    // and a new file can be made beside it, but it cannot be replaced.
    QCOMPARE(::chown(exportNativo.constData(), 4242, 4242), 0);
    QCOMPARE(::chown(cartellaNativa.constData(), 4242, 4242), 0);
    QCOMPARE(::chmod(cartellaNativa.constData(), 01777), 0);
  }
  std::optional<ErroreArchivio> e;
  {
    // The inner block ends this object's life before the chmod below. In the "non sostituibile"
    // case the folder then belongs to another user, and only root may change its mode.
    Fixture::PermessiDaUtente senzaScavalcare;
    e = Errore(c, ultimo);
  }
  // Comes before the first check on the error: a failed check returns at once and would leave the
  // folder with the mode set above.
  QCOMPARE(::chmod(cartellaNativa.constData(), 0700), 0);
  QVERIFY(e);
  QCOMPARE(e->Motivo(), motivo);
  const QString m = e->Messaggio();

  QVERIFY2(m.startsWith(QStringLiteral("Esportazione non riuscita.")) && m.contains(frase) &&
               m.contains(QDir::toNativeSeparators(c.Percorso(kExport))),
           qPrintable(m));
  if (vecchio) QCOMPARE(Fixture::Leggi(c.Percorso(kExport)), VecchioExport());
  if (caso == "cartella")
    QCOMPARE(Fixture::Leggi(c.Percorso(kExport + QStringLiteral("/dentro"))), QByteArray("resta"));
  // Compared with the listing taken before the export, so a half-made temporary file would show,
  // in the row that fails while replacing the file too.
  QCOMPARE(Fixture::Contenuto(cartella), contenutoPrima);
  QCOMPARE(Fixture::Leggi(c.Percorso()), dizionario);
  QCOMPARE(FileLibero(), 1);
}

// Each row programs faults in the system calls of an export. The second argument of a write fault
// says which write it strikes, counted from the start of the export.
void TestEsportazione::guasti_data() {
  QTest::addColumn<int>("aggiunte");
  QTest::addColumn<bool>("vecchio");  // an earlier export is there
  QTest::addColumn<QList<Guasto>>("guasti");
  QTest::addColumn<Causa>("motivo");
  QTest::addColumn<QString>("frase");  // the step that failed, where the reason does not tell it
  // Exports are written 512 slots at a time: 1500 entries take three writes,
  // the last one of 476 slots.
  for (int aggiunte : {1, 12, 1500}) {
    // Rounds up: 1 and 12 entries give 1 write, and 1500 gives 2011 / 512 = 3.
    const int scritture = (aggiunte + 511) / 512;
    // The bytes of the last write: for 1500 entries 1500 - 2 * 512 = 476 slots, or 60928 bytes;
    // for a single entry 128.
    const int ultima = (aggiunte - (scritture - 1) * 512) * kDimensioneSlot;
    QTest::addRow("%d entries: nothing written, disk full", aggiunte)
        << aggiunte << true << QList<Guasto>{ScritturaFallita(ENOSPC)} << Causa::DiscoPieno
        << QString();
    // A write that reports success but takes no byte must end in an error; trying again for as
    // long as bytes remain would never finish.
    QTest::addRow("%d entries: the disk takes no byte", aggiunte)
        << aggiunte << true << QList<Guasto>{ScritturaBreve(0)} << Causa::DiscoPieno << QString();
    // The first write takes 100 bytes, less than one slot, and the second, which carries on with
    // the rest, is the one that fails.
    QTest::addRow("%d entries: part written, then disk full", aggiunte)
        << aggiunte << true << QList<Guasto>{ScritturaBreve(100), ScritturaFallita(ENOSPC, 2)}
        << Causa::DiscoPieno << QString();
    // For 1500 entries the third write takes 60927 of its 60928 bytes, and the fourth, needed for
    // the one byte left, fails. A file short by a single byte must not replace the earlier export.
    QTest::addRow("%d entries: all but the last byte written, then disk full", aggiunte)
        << aggiunte << true
        << QList<Guasto>{ScritturaBreve(ultima - 1, scritture),
                         ScritturaFallita(ENOSPC, scritture + 1)}
        << Causa::DiscoPieno << QString();
    QTest::addRow("%d entries: flush fails", aggiunte)
        << aggiunte << true << QList<Guasto>{{Guasti::Chiamata::Sincronizzazione, EIO}}
        << Causa::ErroreDisco << QStringLiteral("Impossibile salvare su disco");
    QTest::addRow("%d entries: rename fails", aggiunte)
        << aggiunte << true << QList<Guasto>{{Guasti::Chiamata::Rinomina, EIO}}
        << Causa::ErroreDisco << QStringLiteral("Impossibile sostituire");
    // An unnamed temporary file has to be linked to a name before it can be renamed over the
    // export. That step can fail by itself, after all the data has been written.
    QTest::addRow("%d entries: the whole file cannot be given a name", aggiunte)
        << aggiunte << true << QList<Guasto>{{Guasti::Chiamata::Collegamento, ENOSPC}}
        << Causa::DiscoPieno << QString();
    // Where the filesystem has no unnamed files, a named one goes the same way.
    const Guasto senzaNome{Guasti::Chiamata::CreazioneSenzaNome, EOPNOTSUPP};
    QTest::addRow("%d entries, named temporary file: part written, then disk full", aggiunte)
        << aggiunte << true
        << QList<Guasto>{senzaNome, ScritturaBreve(100), ScritturaFallita(ENOSPC, 2)}
        << Causa::DiscoPieno << QString();
    QTest::addRow("%d entries, named temporary file: flush fails", aggiunte)
        << aggiunte << true << QList<Guasto>{senzaNome, {Guasti::Chiamata::Sincronizzazione, EIO}}
        << Causa::ErroreDisco << QStringLiteral("Impossibile salvare su disco");
    QTest::addRow("%d entries, named temporary file: rename fails", aggiunte)
        << aggiunte << true << QList<Guasto>{senzaNome, {Guasti::Chiamata::Rinomina, EIO}}
        << Causa::ErroreDisco << QStringLiteral("Impossibile sostituire");
  }
  // The second write carries entries 513 to 1024, so the failure comes when one full block is
  // already written.
  QTest::newRow("1500 entries: the second write fails")
      << 1500 << true << QList<Guasto>{ScritturaFallita(EIO, 2)} << Causa::ErroreDisco
      << QStringLiteral("Impossibile scrivere");
  QTest::newRow("no earlier export: part written, then disk full")
      << 12 << false << QList<Guasto>{ScritturaBreve(1000), ScritturaFallita(ENOSPC, 2)}
      << Causa::DiscoPieno << QString();
  // The same step with EIO gives ErroreDisco above: the reason follows the error code, not the
  // step that failed.
  QTest::newRow("no earlier export: flush fails")
      << 12 << false << QList<Guasto>{{Guasti::Chiamata::Sincronizzazione, ENOSPC}}
      << Causa::DiscoPieno << QString();
}

void TestEsportazione::guasti() {
  QFETCH(int, aggiunte);
  QFETCH(bool, vecchio);
  QFETCH(QList<Guasto>, guasti);
  QFETCH(Causa, motivo);
  QFETCH(QString, frase);
  Fixture::Cartella c;
  c.ScriviDizionario(ConAggiunte(aggiunte));
  if (vecchio) Fixture::Scrivi(c.Percorso(kExport), VecchioExport());
  const QByteArray dizionarioPrima = c.Dizionario();
  const QStringList contenutoPrima = Fixture::Contenuto(Cartella(c));
  const int ultimo = Conta(c);

  // Armed once the files are in place and counted, directly before the export the faults are meant
  // for.
  Fixture::Arma(guasti);
  const auto e = Errore(c, ultimo);
  QVERIFY(e);
  QCOMPARE(e->Motivo(), motivo);
  const QString m = e->Messaggio();
  QVERIFY2(m.startsWith(QStringLiteral("Esportazione non riuscita.")) && m.contains(frase) &&
               m.contains(QDir::toNativeSeparators(c.Percorso(kExport))),
           qPrintable(m));
  // Every fault was met: the export went as far as the row says.
  QCOMPARE(Guasti::Pendenti(), 0);
  if (vecchio) QCOMPARE(Fixture::Leggi(c.Percorso(kExport)), VecchioExport());
  QCOMPARE(Fixture::Contenuto(Cartella(c)), contenutoPrima);
  QCOMPARE(c.Dizionario(), dizionarioPrima);
  QCOMPARE(Conta(c), ultimo);
  QCOMPARE(FileLibero(), 1);

  // Once the disk works again, the same export goes through whole.
  QCOMPARE(Esporta(c, ultimo), aggiunte);
  ConfrontaExport(c, Fixture::Numerate(3, aggiunte + 2));
}

void TestEsportazione::scritturaBreveProsegue() {
  Fixture::Cartella c;
  // 600 entries are more than the 512 slots of one write, so the export needs a second one for the
  // remaining 88.
  c.ScriviDizionario(ConAggiunte(600));
  const int ultimo = Conta(c);
  // A write that stops short is carried on from where it stopped.
  Guasti::ProgrammaScritturaBreve(100);
  // With the first write cut to 100 bytes, the second finishes the first block of 65536. The third
  // starts the last 88 slots and takes 1 byte, and the fourth writes the other 11263.
  Guasti::ProgrammaScritturaBreve(1, 3);
  QCOMPARE(Esporta(c, ultimo), 600);
  QCOMPARE(Guasti::Pendenti(), 0);
  ConfrontaExport(c, Fixture::Numerate(3, 602));
}

// The new export is in place but its folder could not be flushed: a power
// cut may still bring back the old one, so the export is no success.
void TestEsportazione::cartellaNonSalvata() {
  Fixture::Cartella c;
  c.ScriviDizionario(ConAggiunte(12));
  Fixture::Scrivi(c.Percorso(kExport), VecchioExport());
  const int ultimo = Conta(c);
  // The folder is flushed after the rename, so this is the one failure here that finds the new
  // export already in place.
  Guasti::Programma(Guasti::Chiamata::SincronizzazioneCartella, EIO);
  const auto e = Errore(c, ultimo);
  QCOMPARE(Guasti::Pendenti(), 0);
  QVERIFY(e);
  QCOMPARE(e->Motivo(), Causa::ErroreDisco);
  const QString m = e->Messaggio();
  // The message must not claim that the earlier export was left as it was, because it has been
  // replaced by now.
  QVERIFY2(m.startsWith(QStringLiteral("Esportazione non riuscita.")) &&
               m.contains(QStringLiteral("Impossibile salvare su disco la cartella")) &&
               m.contains(QDir::toNativeSeparators(c.Percorso(kExport))) &&
               !m.contains(QStringLiteral("rimasto com'era")),
           qPrintable(m));
  ConfrontaExport(c, Fixture::Numerate(3, 14));
  QCOMPARE(FileLibero(), 1);
}

void TestEsportazione::fileUtenteConservati_data() {
  QTest::addColumn<QString>("nome");
  QTest::addColumn<bool>("senzaNome");  // the filesystem offers unnamed files
  // Names a user gives copies of the export: six letters or digits after the
  // dot, as a temporary file of the system's own making would have.
  const QStringList nomi = {
      QStringLiteral("Export.dat.backup"), QStringLiteral("Export.dat.vecchi"),
      QStringLiteral("Export.dat.2024ok"), QStringLiteral("Export.dat.a1B2c3"),
      QStringLiteral(".Export.dat.a1B2c3")};
  // Each name is tried with both kinds of temporary file, since only the named kind puts a second
  // name in the folder while the export runs.
  for (const QString& nome : nomi) {
    QTest::addRow("%s, unnamed temporary file", qPrintable(nome)) << nome << true;
    QTest::addRow("%s, named temporary file", qPrintable(nome)) << nome << false;
  }
}

void TestEsportazione::fileUtenteConservati() {
  QFETCH(QString, nome);
  QFETCH(bool, senzaNome);
  Fixture::Cartella c;
  c.ScriviDizionario(ConAggiunte(3));
  Fixture::Scrivi(c.Percorso(kExport), VecchioExport());
  const QByteArray contenuto = "copia dell'utente: " + nome.toUtf8();
  Fixture::Scrivi(c.Percorso(nome), contenuto);
  const int ultimo = Conta(c);

  // The second turn exports over the file made by the first, and the user's copy has to outlast
  // both.
  for (int volta = 1; volta <= 2; ++volta) {
    // A programmed fault is used up once met, so it has to be set again for each turn.
    if (!senzaNome) Guasti::Programma(Guasti::Chiamata::CreazioneSenzaNome, EOPNOTSUPP);
    QCOMPARE(Esporta(c, ultimo), 3);
    QCOMPARE(Guasti::Pendenti(), 0);
    ConfrontaExport(c, Fixture::Numerate(3, 5));
    QStringList attesi = {kExport, nome, QStringLiteral("quirlo.dat")};
    attesi.sort();
    QCOMPARE(Fixture::Contenuto(Cartella(c)), attesi);
    QCOMPARE(Fixture::Leggi(c.Percorso(nome)), contenuto);
  }
}

// An export clears away what killed exports left: regular files named after the export, with a
// leading dot, the mark "quirlo-tmp" and exactly six letters or digits.
void TestEsportazione::avanziRimossi() {
  Fixture::Cartella c;
  const QString cartella = Cartella(c);
  c.ScriviDizionario(ConAggiunte(3));
  Fixture::Scrivi(c.Percorso(kExport), VecchioExport());
  // Left by two exports killed half-way.
  Fixture::Scrivi(c.Percorso(QStringLiteral(".Export.dat.quirlo-tmp.a1B2c3")), "avanzo");
  Fixture::Scrivi(c.Percorso(QStringLiteral(".Export.dat.quirlo-tmp.ZZZZZZ")), QByteArray());
  // Not the export's own: they stay.
  const QStringList altri = {QStringLiteral(".Export.dat.quirlo-tmp.12345"),
                             QStringLiteral(".Export.dat.quirlo-tmp.1234567"),
                             QStringLiteral(".Export.dat.quirlo-tmp.ab-def"),
                             QStringLiteral("Export.dat.quirlo-tmp.abcdef"),
                             QStringLiteral(".Altro.dat.quirlo-tmp.abcdef"),
                             QStringLiteral(".export.dat.quirlo-tmp.abcdef"),
                             QStringLiteral("Export.dat.a1B2c3")};
  for (const QString& nome : altri) Fixture::Scrivi(c.Percorso(nome), nome.toUtf8());
  // "cartel" and "link01" are six characters long, so these two names do fit the pattern. They
  // must stay because one is a folder and the other a symbolic link.
  const QString cartellaSimile = QStringLiteral(".Export.dat.quirlo-tmp.cartel");
  const QString collegamento = QStringLiteral(".Export.dat.quirlo-tmp.link01");
  QVERIFY(QDir(cartella).mkdir(cartellaSimile));
  Fixture::Scrivi(c.Percorso(cartellaSimile + QStringLiteral("/dentro")), "resta");
  QVERIFY(QFile::link(c.Percorso(altri.last()), c.Percorso(collegamento)));
  const int ultimo = Conta(c);

  QCOMPARE(Esporta(c, ultimo), 3);
  ConfrontaExport(c, Fixture::Numerate(3, 5));
  QStringList attesi = altri;
  attesi << kExport << cartellaSimile << collegamento << QStringLiteral("quirlo.dat");
  attesi.sort();
  QCOMPARE(Fixture::Contenuto(cartella), attesi);
  for (const QString& nome : altri) QCOMPARE(Fixture::Leggi(c.Percorso(nome)), nome.toUtf8());
  QCOMPARE(Fixture::Leggi(c.Percorso(cartellaSimile + QStringLiteral("/dentro"))),
           QByteArray("resta"));
  QVERIFY(QFileInfo(c.Percorso(collegamento)).isSymLink());
}

void TestEsportazione::permessiConservati() {
  Fixture::Cartella c;
  c.ScriviDizionario(ConAggiunte(2));
  const int ultimo = Conta(c);
  const QByteArray exportNativo = QFile::encodeName(c.Percorso(kExport));
  // Fixes the mask so that the mode of a new file is known: 0666 without the bits of 022 is 0644.
  // The old mask is put back before the first check, because a failed check would leave the test
  // with the mask still changed.
  const mode_t maschera = ::umask(022);
  const int esportate = Esporta(c, ultimo);
  ::umask(maschera);
  QCOMPARE(esportate, 2);
  struct stat st {};
  QCOMPARE(::stat(exportNativo.constData(), &st), 0);
  // A new export is made as any new file, readable by those who may read the folder.
  QCOMPARE(st.st_mode & 07777, mode_t{0644});
  // Differs from the 0644 the new file was given, so the second export has to carry over the mode
  // of the file it replaces.
  QCOMPARE(::chmod(exportNativo.constData(), 0640), 0);
  QCOMPARE(Esporta(c, ultimo), 2);
  QCOMPARE(::stat(exportNativo.constData(), &st), 0);
  QCOMPARE(st.st_mode & 07777, mode_t{0640});
}

void TestEsportazione::discoPieno_data() {
  QTest::addColumn<int>("aggiunte");
  QTest::addColumn<int>("liberi");  // bytes free on the disk when the export starts
  // 200 entries make 25600 bytes; the disk hands out space 4096 bytes at a time.
  QTest::newRow("nothing fits") << 200 << 0;
  // 8192 bytes are two blocks, enough for 64 of the 200 slots.
  QTest::newRow("a third fits") << 200 << 8192;
  // 24576 bytes are six blocks and 25600 are needed: the last 1024 bytes would take a seventh
  // block.
  QTest::newRow("all but the last 1024 bytes fit") << 200 << 24576;
  // 192 slots of 128 bytes are exactly 24576, so not one byte is left over and the export must
  // still succeed.
  QTest::newRow("the export fits exactly") << 192 << 24576;
}

void TestEsportazione::discoPieno() {
  QFETCH(int, aggiunte);
  QFETCH(int, liberi);
  // Only the export lives on the small disk. The dictionary stays in the ordinary scratch folder,
  // so a full disk can only stop the writing.
  Fixture::DiscoPiccolo disco(64 * 1024);
  if (!disco.Montato()) QSKIP("cannot mount a small filesystem here (needs root)");
  Fixture::Cartella c;
  c.ScriviDizionario(ConAggiunte(aggiunte));
  const QByteArray dizionarioPrima = c.Dizionario();
  const QString percorsoExport = disco.Percorso(kExport);
  // Written before the disk is filled, so that the free bytes are counted with the earlier export
  // in place. The new one has to fit beside it, because the old file goes only when it is
  // replaced.
  Fixture::Scrivi(percorsoExport, VecchioExport());
  disco.Riempi(liberi);
  QCOMPARE(disco.Liberi(), qint64{liberi});
  const int ultimo = Conta(c);

  // No export returns -1, so the count checked below must have come from this run.
  int esportate = -1;
  const auto e = Errore(c, ultimo, percorsoExport, &esportate);
  // The file "riempitivo" takes up the space on the disk; apart from it only the export may be
  // there, whether the run succeeds or fails.
  const QStringList contenuto = {kExport, QStringLiteral("riempitivo")};
  QCOMPARE(Fixture::Contenuto(QFileInfo(percorsoExport).path()), contenuto);
  QCOMPARE(c.Dizionario(), dizionarioPrima);
  QCOMPARE(FileLibero(), 1);
  // Tells the row that fits from the others: 192 * 128 is equal to the 24576 bytes free, while 200
  // * 128 = 25600 is above every amount tried.
  if (aggiunte * kDimensioneSlot <= liberi) {
    QVERIFY2(!e, qPrintable(e ? e->Messaggio() : QString()));
    QCOMPARE(esportate, aggiunte);
    QCOMPARE(Fixture::Leggi(percorsoExport), Fixture::File(Fixture::Numerate(3, aggiunte + 2)));
    return;
  }
  QVERIFY(e);
  QCOMPARE(e->Motivo(), Causa::DiscoPieno);
  const QString m = e->Messaggio();
  QVERIFY2(m.startsWith(QStringLiteral("Esportazione non riuscita.")) &&
               m.contains(QDir::toNativeSeparators(percorsoExport)),
           qPrintable(m));
  QCOMPARE(Fixture::Leggi(percorsoExport), VecchioExport());
}

// Runs the tests without a graphical application, so no display is needed. The include below it is
// required because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestEsportazione)
#include "tst_esportazione.moc"
