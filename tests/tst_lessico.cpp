#include <zlib.h>

#include <QtTest>

#include "dictionary/ErroreArchivio.h"
#include "supporto/Fixture.h"
#include "tools/Errata.h"
#include "tools/Lessico.h"
#include "tools/Sorgenti.h"

// The project's own vocabulary checked against the Italian forms of Morph-it!
// and the English words of WordNet; the errata checked against the FreeDict
// data they correct. The first tests show the check's logic on small lists.

namespace {

void ScriviGzip(const QString& percorso, const QByteArray& dati) {
  gzFile gz = gzopen(QFile::encodeName(percorso).constData(), "wb");
  QVERIFY(gz);
  QCOMPARE(gzwrite(gz, dati.constData(), static_cast<unsigned>(dati.size())), dati.size());
  QCOMPARE(gzclose(gz), Z_OK);
}

// A small lexicon in the real files' formats, written to `cartella`.
Lessico LessicoDiProva(const QString& cartella) {
  ScriviGzip(cartella + "/forme.tsv.gz",
             "acqua\tacqua\tN\ncasa\tcasa\tN\ncamera\tcamera\tN\nletto\tletto\tN\n"
             "citt\xc3\xa0\tcitt\xc3\xa0\tN\ncapo\tcapo\tN\nnord\tnord\tN\nest\test\tN\n"
             "mangiare\tmangiare\tV\n");
  Fixture::Scrivi(cartella + "/aggiunte.tsv",
                  "# closed-class\nl'\til\tART\nda\tda\tPREP\ndel\tdi\tPREP\ndell'\tdi\tPREP\n");
  QDir(cartella).mkpath("wn");
  // WordNet's indexes begin with licence lines that start with spaces.
  Fixture::Scrivi(cartella + "/wn/index.noun",
                  "  1 This software and database is being provided\n"
                  "house n 1 0\nworship n 1 0\nice_cream n 1 0\ngod n 1 0\nacre n 1 0\n");
  Fixture::Scrivi(cartella + "/wn/index.verb", "  1 licence\neat v 1 0\nworship v 1 0\n");
  Fixture::Scrivi(cartella + "/wn/index.adj", "  1 licence\nbig a 1 0\n");
  Fixture::Scrivi(cartella + "/wn/index.adv", "  1 licence\n");
  Fixture::Scrivi(cartella + "/wn/noun.exc", "");
  Fixture::Scrivi(cartella + "/wn/verb.exc", "ate eat\n");
  Fixture::Scrivi(cartella + "/wn/adj.exc", "bigger big\n");
  Fixture::Scrivi(cartella + "/wn/adv.exc", "");
  Fixture::Scrivi(cartella + "/chiuse.txt", "# articles\nthe\nof\nto\ndon't  # a contraction\n");
  Lessico l;
  CaricaFormeIt(l, cartella + "/forme.tsv.gz");
  CaricaFormeIt(l, cartella + "/aggiunte.tsv");
  CaricaWordNet(l, cartella + "/wn");
  CaricaChiuseEn(l, cartella + "/chiuse.txt");
  return l;
}

QString Risorse() { return QStringLiteral(QUIRLO_RISORSE); }

QStringList FileIn(const QString& cartella, const QString& filtro) {
  QStringList file;
  for (const QString& n : QDir(cartella).entryList({filtro}, QDir::Files, QDir::Name))
    file << cartella + u'/' + n;
  return file;
}

}  // namespace

class TestLessico : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void parole_data();
  void parole();
  void controllo_data();
  void controllo();
  void aggiunteMalFatte();

  void vocabolarioDelProgetto();
  void errataSulleSorgenti();

 private:
  QTemporaryDir dir_;
  Lessico prova_;
};

void TestLessico::initTestCase() {
  QVERIFY(dir_.isValid());
  prova_ = LessicoDiProva(dir_.path());
}

void TestLessico::parole_data() {
  QTest::addColumn<bool>("italiano");
  QTest::addColumn<QString>("termine");
  QTest::addColumn<QStringList>("ignote");
  QTest::newRow("a form of the gzip list") << true << "casa" << QStringList{};
  QTest::newRow("a typo") << true << "csa" << QStringList{"csa"};
  QTest::newRow("words joined by spaces") << true << "camera da letto" << QStringList{};
  QTest::newRow("only the unknown word of several")
      << true << "camera da lettto" << QStringList{"lettto"};
  QTest::newRow("an elided article: l' + acqua") << true << "l'acqua" << QStringList{};
  QTest::newRow("an elided articulated preposition") << true << "dell'acqua" << QStringList{};
  QTest::newRow("elision with a typographic apostrophe") << true << "l\u2019acqua" << QStringList{};
  QTest::newRow("an unknown word after the apostrophe")
      << true << "l'aqua" << QStringList{"l'aqua"};
  QTest::newRow("a capital first letter read in lowercase")
      << true << "Città del Capo" << QStringList{};
  QTest::newRow("hyphen and brackets") << true << "nord-est (casa)" << QStringList{};
  QTest::newRow("English lemma") << false << "house" << QStringList{};
  QTest::newRow("English inflection by rule") << false << "eats" << QStringList{};
  QTest::newRow("English irregular inflection") << false << "ate" << QStringList{};
  QTest::newRow("English comparative from the exceptions") << false << "bigger" << QStringList{};
  QTest::newRow("English compound lemma, whole") << false << "ice cream" << QStringList{};
  QTest::newRow("English words of a phrase") << false << "house of worship" << QStringList{};
  QTest::newRow("English possessive") << false << "God's acre" << QStringList{};
  QTest::newRow("English closed-class contraction") << false << "don't eat" << QStringList{};
  QTest::newRow("English misspelling") << false << "the hous" << QStringList{"hous"};
  QTest::newRow("numbers are not words") << false << "eat 3 times" << QStringList{"times"};
}

void TestLessico::parole() {
  QFETCH(bool, italiano);
  QFETCH(QString, termine);
  QFETCH(QStringList, ignote);
  QCOMPARE(italiano ? ParoleItalianeIgnote(prova_, termine) : ParoleIngleseIgnote(prova_, termine),
           ignote);
}

void TestLessico::controllo_data() {
  QTest::addColumn<QByteArray>("primo");
  QTest::addColumn<QByteArray>("secondo");
  QTest::addColumn<QStringList>("problemi");
  QTest::newRow("good rows, comments, a note with a line break")
      << QByteArray("# a list\n\ncasa\thouse\tnota\\nsu due righe\ncamera da letto\thouse\n")
      << QByteArray() << QStringList{};
  QTest::newRow("a typo on each side")
      << QByteArray("casa\thouse\ncsa\thous\n") << QByteArray()
      << QStringList{"uno.tsv:2: parola italiana sconosciuta «csa» in «csa»",
                     "uno.tsv:2: parola inglese sconosciuta «hous» in «hous»"};
  QTest::newRow("a row over 122 bytes, accented letters one byte each")
      << QByteArray("casa\thouse\t" + QByteArray(114, 'x') + "\ncitt\xc3\xa0\thouse\t" +
                    QByteArray(112, 'x') + "\n")
      << QByteArray() << QStringList{"uno.tsv:1: 123 byte, più dei 122 di un record"};
  QTest::newRow("a line break in a note takes two bytes")
      << QByteArray("casa\thouse\t" + QByteArray(112, 'x') + "\\n\n") << QByteArray()
      << QStringList{"uno.tsv:1: 123 byte"};
  QTest::newRow("a character outside Windows-1252")
      << QByteArray("casa\thouse\t\xce\xb1\n") << QByteArray()
      << QStringList{"uno.tsv:1: carattere fuori da Windows-1252: «α» (U+03B1)"};
  QTest::newRow("a duplicate pair in the same file")
      << QByteArray("casa\thouse\ncasa\thouse\tnota\n") << QByteArray()
      << QStringList{"uno.tsv:2: coppia ripetuta, già in uno.tsv:1: «casa» / «house»"};
  QTest::newRow("a duplicate pair across the files")
      << QByteArray("casa\thouse\n") << QByteArray("# second\ncasa\thouse\n")
      << QStringList{"due.tsv:2: coppia ripetuta, già in uno.tsv:1"};
  QTest::newRow("an English verb with to")
      << QByteArray("mangiare\tto eat\n") << QByteArray()
      << QStringList{"uno.tsv:1: verbo inglese scritto con «to»: «to eat»"};
  QTest::newRow("a phrase that starts with to, no verb")
      << QByteArray("da casa\tto the house\n") << QByteArray() << QStringList{};
  QTest::newRow("a line that is not a row")
      << QByteArray("casa house\ncasa\thouse\tnota\taltro\n") << QByteArray()
      << QStringList{"uno.tsv:1: servono 2 o 3 campi separati da tabulazioni, ce ne sono 1",
                     "uno.tsv:2: servono 2 o 3 campi separati da tabulazioni, ce ne sono 4"};
  QTest::newRow("an edge space") << QByteArray("casa \thouse\n") << QByteArray()
                                 << QStringList{"uno.tsv:1: termine vuoto o con spazi ai bordi"};
}

void TestLessico::controllo() {
  QFETCH(QByteArray, primo);
  QFETCH(QByteArray, secondo);
  QFETCH(QStringList, problemi);
  QTemporaryDir d;
  Fixture::Scrivi(d.filePath("uno.tsv"), primo);
  QStringList file{d.filePath("uno.tsv")};
  if (!secondo.isEmpty()) {
    Fixture::Scrivi(d.filePath("due.tsv"), secondo);
    file << d.filePath("due.tsv");
  }
  QStringList trovati;
  for (const ProblemaLessico& p : ControllaVocabolario(prova_, file)) trovati << p.Riga();
  QCOMPARE(trovati.size(), problemi.size());
  for (qsizetype i = 0; i < problemi.size(); ++i)
    QVERIFY2(trovati[i].startsWith(problemi[i]), qPrintable(trovati.join(u'\n')));
}

void TestLessico::aggiunteMalFatte() {
  QTemporaryDir d;
  Fixture::Scrivi(d.filePath("a.tsv"), "# ok\ncon\tcon\tPREP\ndel\tdi\nsul\tsu\tPREPOSIZIONE\n");
  const QList<ProblemaLessico> p = ControllaAggiunteIt(d.filePath("a.tsv"));
  QCOMPARE(p.size(), 2);
  QCOMPARE(p[0].dove, QStringLiteral("a.tsv:3"));
  QCOMPARE(p[1].dove, QStringLiteral("a.tsv:4"));
}

// Every list of the project that the shipped dictionary is built from: the
// .tsv files in resources/, but the errata and the sample dictionary of the
// guide's pictures (its misspelling is on purpose).
void TestLessico::vocabolarioDelProgetto() {
  const QString wordnet = QStringLiteral(QUIRLO_WORDNET);
  QVERIFY2(QFile::exists(wordnet + "/index.noun"),
           "WordNet is missing: tools/installa-dipendenze installs wordnet-base");
  Lessico l;
  const QString lessico = Risorse() + "/lessico";
  for (const QString& f : FileIn(lessico, "forme-it-*.tsv*")) CaricaFormeIt(l, f);
  // The English words WordNet lacks: the closed-class ones and the others.
  for (const QString& f : FileIn(lessico, "chiuse-en*.txt") + FileIn(lessico, "parole-en*.txt"))
    CaricaChiuseEn(l, f);
  CaricaWordNet(l, wordnet);
  QStringList file;
  for (const QString& f : FileIn(Risorse(), "*.tsv"))
    if (!QFileInfo(f).fileName().startsWith("errata-") &&
        QFileInfo(f).fileName() != u"dizionario-esempio.tsv")
      file << f;
  QVERIFY(!file.isEmpty());
  QList<ProblemaLessico> problemi;
  // The hand-written form lists: every one but the generated Morph-it! list.
  for (const QString& f : FileIn(lessico, "forme-it-*.tsv")) problemi += ControllaAggiunteIt(f);
  problemi += ControllaVocabolario(l, file);
  for (const ProblemaLessico& p : problemi) qInfo().noquote() << p.Riga();
  QVERIFY2(problemi.isEmpty(),
           qPrintable(QStringLiteral("%1 problemi nelle liste del progetto (elencati sopra): "
                                     "correggete la riga, o aggiungete una parola vera a "
                                     "resources/lessico/forme-it-aggiunte-vocabolario.tsv o "
                                     "parole-en-vocabolario.txt")
                          .arg(problemi.size())));
}

// A source that changed under the errata would leave rows that correct nothing.
void TestLessico::errataSulleSorgenti() {
  const QString dictd = QStringLiteral(QUIRLO_DICTD_SORGENTI);
  const QStringList indici{dictd + "/freedict-ita-eng.index", dictd + "/freedict-eng-ita.index"};
  for (const QString& i : indici)
    if (!QFile::exists(i)) QSKIP(qPrintable(i + " is missing (dict-freedict packages)"));
  QList<RigaDictd> righe;
  RaccoltaVoci lette;
  lette.senzaDoppioni = false;
  for (const QString& i : indici) {
    const qsizetype primo = lette.voci.size();
    const bool italiano = LeggiDictd(i, lette).lemmaItaliano;
    for (qsizetype k = primo; k < lette.voci.size(); ++k)
      righe << RigaDictd{lette.voci[k], italiano, lette.luoghi[k], 0};
  }
  QList<RigaErrata> errata;
  for (const QString& f : FileIn(Risorse(), "errata-*.tsv")) errata += LeggiErrata(f);
  try {
    const ResocontoCorrezioni r = CorreggiDictd(righe, errata);
    qInfo().noquote() << r.Messaggi().join(u'\n');
  } catch (const ErroreArchivio& e) {
    QFAIL(qPrintable(e.Messaggio()));
  }
}

QTEST_GUILESS_MAIN(TestLessico)
#include "tst_lessico.moc"
