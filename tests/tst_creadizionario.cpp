/*
 * Checks the tool that turns a tab-separated word list into a dictionary file of fixed-size slots,
 * first through CreaDizionario in this process and then through the built program. The first step
 * builds a small dictionary and keeps its bytes in creato_, which later tests compare with.
 * Expected records are put together by hand in the on-disk layout, so an error shared by the
 * writer and the reader can't hide. Tests of refused input also list the output folder, since
 * neither a dictionary nor a temporary file may be left there. The last test builds the shipped
 * word list and reads it back.
 */
#include <QProcess>
#include <QSet>
#include <QtTest>

#include "dictionary/FileArchivio.h"
#include "supporto/Fixture.h"
#include "tools/CreaDizionario.h"

namespace {

QString Sorgente(const QString& nome) {
  return QStringLiteral(QUIRLO_FIXTURES "/creadizionario/") + nome;
}

// One stored text: its little-endian length, then its bytes.
QByteArray Campo(const QByteArray& byte) {
  // The low byte goes first: "Italiano" gives 08 00 and then its eight bytes. Only two length
  // bytes are written, so a text over 65535 bytes would get a wrong length; the longest one used
  // here has 107.
  return QByteArray(1, static_cast<char>(byte.size() & 0xFF)) +
         static_cast<char>(byte.size() >> 8) + byte;
}

// Covers only the used front of a slot, six length bytes plus the three texts. Callers compare
// just that many bytes, so what fills the rest of the slot isn't checked.
QByteArray Record(const QByteArray& ita, const QByteArray& ing, const QByteArray& nota) {
  return Campo(ita) + Campo(ing) + Campo(nota);
}

// Everything in the folder, hidden files included.
QStringList Contenuto(const QTemporaryDir& dir) {
  // QDir::System is needed because Qt leaves out symbolic links to missing files without it, and
  // nonSovrascrive makes such a link.
  return QDir(dir.path())
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The line of a multi-line message that reports line `riga`, or empty.
QString ErroreDellaRiga(const QString& messaggio, int riga) {
  const QString segno = QStringLiteral(", riga %1:").arg(riga);
  for (const QString& l : messaggio.split(u'\n'))
    if (l.contains(segno)) return l;
  // An empty result makes the caller's check fail, because each expected reason is non-empty text.
  return {};
}

}  // namespace

class TestCreaDizionario : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();

  void record_data();
  void record();
  void autore_data();
  void autore();

  void righeRifiutate_data();
  void righeRifiutate();
  void troppeVoci();
  void nonSovrascrive_data();
  void nonSovrascrive();
  void sorgenteMancante();

  void programma_data();
  void programma();

  void dizionarioSpedito();

 private:
  QTemporaryDir piccolo_;
  // The whole small dictionary with the default author, filled once in initTestCase and only read
  // afterwards. Qt Test skips the other tests if that step fails.
  QByteArray creato_;
};

void TestCreaDizionario::initTestCase() {
  QVERIFY(piccolo_.isValid());
  const EsitoCreazione esito =
      CreaDizionario(Sorgente("piccolo.tsv"), piccolo_.filePath("quirlo.dat"));
  QVERIFY2(esito.Riuscita(), qPrintable(esito.errore));
  QCOMPARE(esito.voci, 4);
  creato_ = Fixture::Leggi(piccolo_.filePath("quirlo.dat"));
}

// Runs after each data row, even when a check has returned early, so handle 1 is freed if
// dizionarioSpedito stops between opening and closing it.
void TestCreaDizionario::cleanup() { ChiudiFile(1); }

void TestCreaDizionario::record_data() {
  QTest::addColumn<int>("numero");
  QTest::addColumn<QByteArray>("atteso");
  QTest::newRow("header: languages and default author")
      << 1 << Record("Italiano", "Inglese", "Progetto Quirlo");
  // Record 2 keeps the count in its first field: length 1, the character 4 (hex 34), then two
  // empty fields.
  QTest::newRow("header: entry count as decimal text")
      << 2 << QByteArray::fromHex("0100 34 0000 0000");
  QTest::newRow("header: record 3 empty") << 3 << QByteArray(6, '\0');
  QTest::newRow("entry after comment and blank lines")
      << 4 << QByteArray::fromHex("0400 63616e65 0300 646f67 0000");
  QTest::newRow("accented letter one byte, note line break CR LF, CR LF line end dropped")
      << 5 << Record("citt\xe0", "city", "plurale: le citt\xe0\r\nnon cambia");
  // "perché" takes 6 bytes in Windows-1252 and 7 in UTF-8, so ten of them give 60 or 70, and 62
  // more make 122 or 132. The entry is accepted only if the limit is applied after conversion.
  QTest::newRow("122 bytes in Windows-1252, 132 in UTF-8")
      << 6 << Record(QByteArray("perch\xe9").repeated(10), QByteArray(62, 'x'), "");
  QTest::newRow("euro sign from the upper half of the code page")
      << 7 << Record("euro", "euro", "simbolo: \x80");
}

void TestCreaDizionario::record() {
  QFETCH(int, numero);
  QFETCH(QByteArray, atteso);
  // Three header records and four entries make seven slots, with nothing after the last one.
  QCOMPARE(creato_.size(), 7 * kDimensioneSlot);
  QCOMPARE(creato_.mid((numero - 1) * kDimensioneSlot, atteso.size()).toHex(' '),
           atteso.toHex(' '));
}

void TestCreaDizionario::autore_data() {
  QTest::addColumn<QString>("autore");
  QTest::addColumn<QString>("errore");
  // Record 1 already holds "Italiano" and "Inglese": 15 of its 122 bytes.
  QTest::newRow("107 bytes fill record 1") << QString(107, u'a') << QString();
  QTest::newRow("accented author") << QStringLiteral("Niccolò Rossi") << QString();
  // 15 + 108 = 123, one byte over the 122 that the three texts of a record may share.
  QTest::newRow("108 bytes do not fit") << QString(108, u'a') << QStringLiteral("123 byte");
  QTest::newRow("character outside the code page")
      << QStringLiteral("Łukasz") << QStringLiteral("U+0141");
}

void TestCreaDizionario::autore() {
  QFETCH(QString, autore);
  QFETCH(QString, errore);
  QTemporaryDir dir;
  const QString uscita = dir.filePath("quirlo.dat");
  const EsitoCreazione esito = CreaDizionario(Sorgente("piccolo.tsv"), uscita, autore);
  if (errore.isEmpty()) {
    QVERIFY2(esito.Riuscita(), qPrintable(esito.errore));
    const QByteArray nota =
        autore.toLatin1();  // the test's names are Latin-1, a subset of Windows-1252
    const QByteArray atteso = Record("Italiano", "Inglese", nota);
    QCOMPARE(Fixture::Leggi(uscita).left(atteso.size()).toHex(' '), atteso.toHex(' '));
    // Only the header changes with the author.
    QCOMPARE(Fixture::Leggi(uscita).mid(kDimensioneSlot), creato_.mid(kDimensioneSlot));
  } else {
    // The message must name the author as well as the cause, since the size limit and the code
    // page apply to the source's entries too.
    QVERIFY2(esito.errore.contains(QStringLiteral("autore")) && esito.errore.contains(errore),
             qPrintable(esito.errore));
    QCOMPARE(Contenuto(dir), QStringList());
  }
}

void TestCreaDizionario::righeRifiutate_data() {
  QTest::addColumn<QString>("sorgente");
  QTest::addColumn<QList<int>>("righe");
  QTest::addColumn<QStringList>("motivi");  // one per reported line, in order
  QTest::newRow("123 bytes once the note's line break is CR LF")
      << "troppo-lunga.tsv" << QList<int>{3} << QStringList{"123 byte"};
  QTest::newRow("characters outside Windows-1252, one of them outside 16 bits")
      << "carattere-estraneo.tsv" << QList<int>{3, 5} << QStringList{"«Ł» (U+0141)", "U+1F600"};
  QTest::newRow("file saved in Latin-1") << "latin1.tsv" << QList<int>{2} << QStringList{"UTF-8"};
  QTest::newRow("no tab, four fields, trailing space, empty term")
      << "righe-malformate.tsv" << QList<int>{2, 3, 4, 5}
      << QStringList{"tabulazione", "4 campi", "spazio", "manca il termine italiano"};
}

// One bad line doesn't end the reading: a source with several is expected to report each of them
// in the same message, and still no output is made.
void TestCreaDizionario::righeRifiutate() {
  QFETCH(QString, sorgente);
  QFETCH(QList<int>, righe);
  QFETCH(QStringList, motivi);
  QTemporaryDir dir;
  const EsitoCreazione esito = CreaDizionario(Sorgente(sorgente), dir.filePath("quirlo.dat"));
  QVERIFY(!esito.Riuscita());
  for (qsizetype i = 0; i < righe.size(); ++i) {
    const QString riga = ErroreDellaRiga(esito.errore, righe[i]);
    QVERIFY2(riga.contains(motivi[i]), qPrintable(esito.errore));
  }
  // Only the bad lines are reported.
  QCOMPARE(esito.errore.count(QStringLiteral(", riga ")), righe.size());
  QCOMPARE(Contenuto(dir), QStringList());
}

void TestCreaDizionario::troppeVoci() {
  QTemporaryDir dir;
  QByteArray testo = "# one entry more than the dictionary can hold\n";
  // Runs to 32764, one above the limit of 32763 that the message must quote. The comment line at
  // the top must not be counted, or the message would say 32765.
  for (int i = 1; i <= 32764; ++i) testo += "voce" + QByteArray::number(i) + "\tentry\n";
  Fixture::Scrivi(dir.filePath("grande.tsv"), testo);
  const EsitoCreazione esito =
      CreaDizionario(dir.filePath("grande.tsv"), dir.filePath("quirlo.dat"));
  QVERIFY2(esito.errore.contains(QStringLiteral("32764 voci")) &&
               esito.errore.contains(QStringLiteral("32763")),
           qPrintable(esito.errore));
  QCOMPARE(Contenuto(dir), QStringList{"grande.tsv"});
}

void TestCreaDizionario::nonSovrascrive_data() {
  QTest::addColumn<bool>("collegamento");
  QTest::newRow("existing file") << false;
  QTest::newRow("symbolic link to a missing file") << true;
}

void TestCreaDizionario::nonSovrascrive() {
  QFETCH(bool, collegamento);
  QTemporaryDir dir;
  const QString uscita = dir.filePath("quirlo.dat");
  // A link to a missing file looks absent to a check that follows links, yet writing through it
  // would create altrove.dat. The listings before and after would show that file too.
  if (collegamento)
    QVERIFY(QFile::link(dir.filePath("altrove.dat"), uscita));
  else
    Fixture::Scrivi(uscita, "voci aggiunte dall'utente");
  const QStringList prima = Contenuto(dir);
  const EsitoCreazione esito = CreaDizionario(Sorgente("piccolo.tsv"), uscita);
  QVERIFY2(esito.errore.contains(QStringLiteral("esiste già")), qPrintable(esito.errore));
  QCOMPARE(Contenuto(dir), prima);
  if (!collegamento) QCOMPARE(Fixture::Leggi(uscita), QByteArray("voci aggiunte dall'utente"));
}

void TestCreaDizionario::sorgenteMancante() {
  QTemporaryDir dir;
  const EsitoCreazione esito =
      CreaDizionario(dir.filePath("manca.tsv"), dir.filePath("quirlo.dat"));
  QVERIFY2(esito.errore.contains(QStringLiteral("non esiste")), qPrintable(esito.errore));
  QCOMPARE(Contenuto(dir), QStringList());
}

void TestCreaDizionario::programma_data() {
  QTest::addColumn<QStringList>("argomenti");  // SORGENTE and DESTINAZIONE stand for the two paths
  // Expected exit status: 0 when a file was made, 1 when the source was rejected, 2 when the
  // command line was wrong.
  QTest::addColumn<int>("uscita");
  QTest::addColumn<QString>("autore");  // author in record 1; empty when no file is made
  QTest::addColumn<QString>("messaggio");
  QTest::newRow("default author") << QStringList{"SORGENTE", "DESTINAZIONE"} << 0
                                  << QStringLiteral("Progetto Quirlo") << QStringLiteral("4 voci");
  QTest::newRow("--autore NAME") << QStringList{"--autore", "Anna Neri", "SORGENTE", "DESTINAZIONE"}
                                 << 0 << QStringLiteral("Anna Neri") << QStringLiteral("4 voci");
  QTest::newRow("--autore=NAME after the paths")
      << QStringList{"SORGENTE", "DESTINAZIONE", "--autore=Anna Neri"} << 0
      << QStringLiteral("Anna Neri") << QStringLiteral("4 voci");
  QTest::newRow("missing destination")
      << QStringList{"SORGENTE"} << 2 << QString() << QStringLiteral("Uso:");
  QTest::newRow("unknown option") << QStringList{"--forza", "SORGENTE", "DESTINAZIONE"} << 2
                                  << QString() << QStringLiteral("--forza");
  QTest::newRow("--autore without a value") << QStringList{"SORGENTE", "DESTINAZIONE", "--autore"}
                                            << 2 << QString() << QStringLiteral("--autore");
  QTest::newRow("a bad line") << QStringList{"BAD", "DESTINAZIONE"} << 1 << QString()
                              << QStringLiteral("riga 3");
}

void TestCreaDizionario::programma() {
  QFETCH(QStringList, argomenti);
  QFETCH(int, uscita);
  QFETCH(QString, autore);
  QFETCH(QString, messaggio);
  QTemporaryDir dir;
  const QString destinazione = dir.filePath("quirlo.dat");
  // The real paths are known only when the row runs, as each row has a new folder. Options pass
  // through unchanged.
  for (QString& a : argomenti) {
    if (a == u"SORGENTE") a = Sorgente("piccolo.tsv");
    if (a == u"BAD") a = Sorgente("troppo-lunga.tsv");
    if (a == u"DESTINAZIONE") a = destinazione;
  }
  QProcess p;
  p.start(QStringLiteral(QUIRLO_CREA_DIZIONARIO), argomenti);
  QVERIFY(p.waitForFinished(60000));
  // Checked before the exit code, which means nothing after a crash.
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QString err = QString::fromUtf8(p.readAllStandardError());
  QCOMPARE(p.exitCode(), uscita);
  // Failures go to stderr, success to stdout.
  QVERIFY2((uscita == 0 ? out : err).contains(messaggio), qPrintable(out + err));
  if (autore.isEmpty()) {
    QCOMPARE(Contenuto(dir), QStringList());
  } else {
    const QByteArray atteso = Record("Italiano", "Inglese", autore.toLatin1());
    QCOMPARE(Fixture::Leggi(destinazione).left(atteso.size()).toHex(' '), atteso.toHex(' '));
    QCOMPARE(Fixture::Leggi(destinazione).size(), creato_.size());
  }
}

void TestCreaDizionario::dizionarioSpedito() {
  QTemporaryDir dir;
  const QString uscita = dir.filePath("quirlo.dat");
  const EsitoCreazione esito = CreaDizionario(QStringLiteral(QUIRLO_DIZIONARIO_SPEDITO), uscita);
  QVERIFY2(esito.Riuscita(), qPrintable(esito.errore));
  ApriFile(1, uscita);
  const int record = RecordNelFile(1);
  QCOMPARE(record, esito.voci + 3);
  Voce v;
  LeggiRecord(1, 2, v);
  QCOMPARE(v.Ita, QString::number(esito.voci));
  // The same pair twice would list the same translation twice in a search.
  QSet<QString> coppie;
  QStringList doppie;
  // Entries start at record 4, after the three header records.
  for (int r = 4; r <= record; ++r) {
    LeggiRecord(1, r, v);
    // The tab keeps the terms apart: without it "ab" with "c" and "a" with "bc" would give the
    // same key. The note is left out, so a pair repeated with another note still counts as double.
    const QString coppia = v.Ita + u'\t' + v.Ing;
    if (coppie.contains(coppia)) doppie << coppia;
    coppie.insert(coppia);
  }
  ChiudiFile(1);
  QCOMPARE(doppie, QStringList());
}

QTEST_GUILESS_MAIN(TestCreaDizionario)
#include "tst_creadizionario.moc"
