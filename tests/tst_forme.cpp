#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

#include "search/Forme.h"
#include "supporto/Fixture.h"
#include "tools/comandi/Forme.h"

namespace {

// Tiny inputs for the command: Italian forms, and a WordNet folder with a few
// lemmas (index lines as WordNet writes them, the lemma first) and exceptions.
const QByteArray kItaliano =
    "# forme di prova\n"
    "cani\tcane\tN\n"
    "cane\tcane\tN\n"
    "Belle\tbello\tA\n"
    "belle\tbella\tN\n"
    "stato\tstare\tV\n"
    "stato\tstato\tN\n"
    "stato\tessere\tV\n"
    "dimmi\tdimmi\tV\n"
    "dimmi\tdire\tV\n"
    "è\tessere\tV\n"
    "canti\tcantare\tV\n"
    "cantino\tcantare\tV\n"
    "canto\tcanto\tN\n"
    "canto\tcantare\tV\n"
    "a\ta\tPREP\n"
    "ad\ta\tPREP\n"
    "zuzzurelloni\tzuzzurellone\tN\n"
    "\n"
    "l'\tlo\tART\n"
    "l'\tla\tART\n";

const char* const kIndici[][2] = {
    {"noun",
     "dog n 1 1 @ 1 0 02084071\nbox n 1 0 1 0 02883344\ncity n 1 0 1 0 08524735\n"
     "child n 1 0 1 0 09917593\nwoman n 1 0 1 0 10787470\nhuman n 1 0 1 0 02472293\n"
     "potato n 1 0 1 0 07710616\nhot_dog n 1 0 1 0 07697537\nboxe n 1 0 1 0 00432245\n"
     "crisis n 1 0 1 0 14422488\nha n 1 0 1 0 13650447\n"},
    {"verb",
     "run v 1 0 1 0 01926311\nwalk v 1 0 1 0 01904930\nstop v 1 0 1 0 01860795\n"
     "go v 1 0 1 0 01835496\nsee v 1 0 1 0 02129289\n"},
    {"adj",
     "big a 1 0 1 0 01382086\ngood a 1 0 1 0 01123148\nnice a 1 0 1 0 01586342\n"
     "happy a 1 0 1 0 01148283\nbeautiful a 1 0 1 0 00217728\nbetter a 1 0 1 0 00230335\n"},
    {"adv", "well r 1 0 1 0 00011093\n"},
};
const char* const kEccezioni[][2] = {
    {"noun", "children child\nhot_dogs hot_dog\n"},
    {"verb", "ran run\nrunning run\nwent go\nwas be\nsaw see\nseen see\n"},
    {"adj", "better good well\n"},
    {"adv", "better well\n"},
};

void ScriviWordNet(const QString& cartella) {
  QDir().mkpath(cartella);
  // An index starts with the licence, each line of it after two spaces.
  for (const auto& [nome, righe] : kIndici)
    Fixture::Scrivi(cartella + "/index." + nome,
                    QByteArray("  1 This software and database is being provided\n") + righe);
  for (const auto& [nome, righe] : kEccezioni)
    Fixture::Scrivi(cartella + "/" + nome + ".exc", righe);
}

struct Uscita {
  int codice = -1;
  QString err;
};

Uscita Strumento(const QStringList& argomenti) {
  QProcess p;
  // Each run with its own hash order, as outside the tests (Qt Test fixes it).
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.remove(QStringLiteral("QT_HASH_SEED"));
  p.setProcessEnvironment(ambiente);
  p.start(QStringLiteral(QUIRLO_TOOL), argomenti);
  Uscita u;
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return u;
  u.codice = p.exitCode();
  u.err = QString::fromUtf8(p.readAllStandardError());
  return u;
}

// A table of `indice` and `dati` as they are, its header made for them.
QByteArray Grezza(const QByteArray& indice, const QByteArray& dati) {
  return QByteArray(kMagiaTabellaForme) + '\n' + QByteArray::number(indice.size()) + '\n' + indice +
         dati;
}

// A table of the data lines as given, in one block whose key sorts before
// every form.
QByteArray Tabella(const QList<QByteArray>& righe) {
  QByteArray dati;
  for (const QByteArray& r : righe) dati += r + '\n';
  return Grezza(righe.isEmpty() ? QByteArray() : QByteArray("\t0\n"), dati);
}

// Where the data of a table start.
qsizetype InizioDati(const QByteArray& tabella) {
  const qsizetype dimensione = tabella.indexOf('\n') + 1;
  const qsizetype indice = tabella.indexOf('\n', dimensione) + 1;
  return indice + tabella.mid(dimensione, indice - dimensione - 1).toLongLong();
}

}  // namespace

Q_DECLARE_METATYPE(LinguaForme)
Q_DECLARE_METATYPE(QList<BaseForma>)

class TestForme : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void basi_data();
  void basi();
  void tipi_data();
  void tipi();
  void ogniChiaveTrovata();
  void fileRifiutati_data();
  void fileRifiutati();
  void fileDanneggiati_data();
  void fileDanneggiati();
  void tagliOgniByte();
  void tagliataInUso();
  void fifoNonBlocca();
  void tabellaReale_data();
  void tabellaReale();
  void erroriComando_data();
  void erroriComando();
  void stessiByte();

 private:
  QTemporaryDir dir_;
  QString tabella_;
  std::unique_ptr<TabellaForme> forme_;
};

void TestForme::initTestCase() {
  QVERIFY(dir_.isValid());
  Fixture::Scrivi(dir_.filePath("it.tsv"), kItaliano);
  ScriviWordNet(dir_.filePath("wordnet"));
  tabella_ = dir_.filePath(kNomeTabellaForme);
  // Blocks of a few lines: the index has many.
  CostruisciForme({dir_.filePath("it.tsv")}, dir_.filePath("wordnet"), tabella_, 48);
  forme_ = TabellaForme::Apri(tabella_);
  QVERIFY(forme_);
}

void TestForme::basi_data() {
  QTest::addColumn<LinguaForme>("lingua");
  QTest::addColumn<QString>("forma");
  QTest::addColumn<QStringList>("attese");
  const auto it = LinguaForme::Italiano;
  const auto en = LinguaForme::Inglese;
  QTest::newRow("plural noun") << it << "cani" << QStringList{"cane"};
  QTest::newRow("upper case typed") << it << "CANI" << QStringList{"cane"};
  QTest::newRow("last key of the file, upper-case accented letter typed")
      << it << "È" << QStringList{"essere"};
  QTest::newRow("form listed in upper case") << it << "belle" << QStringList{"bello", "bella"};
  QTest::newRow("the form itself first, then the others in order")
      << it << "stato" << QStringList{"stato", "stare", "essere"};
  QTest::newRow("a clitic form as its own verb gives way to the real one")
      << it << "dimmi" << QStringList{"dire"};
  QTest::newRow("only its own base: no line") << it << "cane" << QStringList{};
  QTest::newRow("elided article") << it << "l'" << QStringList{"lo", "la"};
  QTest::newRow("unknown form") << it << "gatti" << QStringList{};
  QTest::newRow("empty text") << it << "" << QStringList{};
  QTest::newRow("a tab in the text") << it << "cani\tcane" << QStringList{};
  QTest::newRow("prefix of other keys") << it << "cant" << QStringList{};
  QTest::newRow("key that others extend") << it << "canti" << QStringList{"cantare"};
  QTest::newRow("key extending another") << it << "cantino" << QStringList{"cantare"};
  QTest::newRow("first Italian key") << it << "ad" << QStringList{"a"};
  QTest::newRow("last unaccented key") << it << "zuzzurelloni" << QStringList{"zuzzurellone"};
  QTest::newRow("past the last key") << it << "zzz" << QStringList{};
  QTest::newRow("other language's form") << it << "dogs" << QStringList{};

  QTest::newRow("regular plural") << en << "dogs" << QStringList{"dog"};
  QTest::newRow("plural in -es, and of a lemma in -e, in the lemmas' order")
      << en << "boxes" << QStringList{"box", "boxe"};
  QTest::newRow("plural in -ies") << en << "cities" << QStringList{"city"};
  QTest::newRow("plural of -o, with -es") << en << "potatoes" << QStringList{"potato"};
  QTest::newRow("plural of -man in -men") << en << "women" << QStringList{"woman"};
  QTest::newRow("plural of -man in -mans") << en << "humans" << QStringList{"human"};
  QTest::newRow("irregular plural") << en << "children" << QStringList{"child"};
  QTest::newRow("compound lemma skipped") << en << "hot_dogs" << QStringList{};
  QTest::newRow("plural of -sis in -ses") << en << "crises" << QStringList{"crisis"};
  QTest::newRow("no plural of -sis in -sises") << en << "crisises" << QStringList{};
  QTest::newRow("no rule on a lemma of two letters") << en << "has" << QStringList{};
  QTest::newRow("third person") << en << "walks" << QStringList{"walk"};
  QTest::newRow("third person of go") << en << "goes" << QStringList{"go"};
  QTest::newRow("past") << en << "walked" << QStringList{"walk"};
  QTest::newRow("gerund") << en << "walking" << QStringList{"walk"};
  QTest::newRow("doubled consonant, past") << en << "stopped" << QStringList{"stop"};
  QTest::newRow("doubled consonant, gerund") << en << "stopping" << QStringList{"stop"};
  QTest::newRow("undoubled past of a doubling verb") << en << "stoped" << QStringList{};
  QTest::newRow("irregular past") << en << "ran" << QStringList{"run"};
  QTest::newRow("irregular past of go") << en << "went" << QStringList{"go"};
  QTest::newRow("irregular past of be") << en << "WAS" << QStringList{"be"};
  QTest::newRow("regular present beside irregular forms") << en << "runs" << QStringList{"run"};
  QTest::newRow("no regular past where the exceptions give one") << en << "runned" << QStringList{};
  QTest::newRow("no regular past of see: seed") << en << "seed" << QStringList{};
  QTest::newRow("no regular past of go") << en << "goed" << QStringList{};
  QTest::newRow("regular gerund beside an irregular past") << en << "seeing" << QStringList{"see"};
  QTest::newRow("no regular comparative where the exceptions give one")
      << en << "gooder" << QStringList{};
  QTest::newRow("comparative, doubled") << en << "bigger" << QStringList{"big"};
  QTest::newRow("superlative, doubled") << en << "biggest" << QStringList{"big"};
  QTest::newRow("comparative of -e") << en << "nicer" << QStringList{"nice"};
  QTest::newRow("comparative of -y") << en << "happier" << QStringList{"happy"};
  QTest::newRow("no comparative of a long adjective") << en << "beautifuller" << QStringList{};
  QTest::newRow("first key of the file: irregular comparative, also a lemma, bases once")
      << en << "better" << QStringList{"better", "good", "well"};
  QTest::newRow("before the first key") << en << "aaa" << QStringList{};
  QTest::newRow("a lemma alone") << en << "dog" << QStringList{};
  QTest::newRow("other language's form, English") << en << "cani" << QStringList{};
}

void TestForme::basi() {
  QFETCH(LinguaForme, lingua);
  QFETCH(QString, forma);
  QFETCH(QStringList, attese);
  QCOMPARE(forme_->Basi(lingua, forma), attese);
}

using Basi = QList<BaseForma>;

void TestForme::tipi_data() {
  QTest::addColumn<QByteArray>("riga");
  QTest::addColumn<Basi>("attese");
  QTest::newRow("a base with its kind")
      << QByteArray("i\tsarà\tessere|fut") << Basi{{"essere", TipoForma::Futuro}};
  QTest::newRow("bases with and without a kind, in the line's order")
      << QByteArray("i\tfosse\tessere|cong\tfossa|pl\tfosso")
      << Basi{{"essere", TipoForma::Congiuntivo},
              {"fossa", TipoForma::Plurale},
              {"fosso", TipoForma::Nessuno}};
  QTest::newRow("derived word") << QByteArray("i\talberello\talbero|dim")
                                << Basi{{"albero", TipoForma::Diminutivo}};
  QTest::newRow("unknown code reads as no kind")
      << QByteArray("i\tcani\tcane|xyz") << Basi{{"cane", TipoForma::Nessuno}};
  QTest::newRow("only the last bar starts the code")
      << QByteArray("e\ta|b\tx|y|pl") << Basi{{"x|y", TipoForma::Plurale}};
  QTest::newRow("a base given twice keeps its first kind")
      << QByteArray("i\tstato\tstare|part\tstare|pl") << Basi{{"stare", TipoForma::Participio}};
  QTest::newRow("a bar and nothing before it is no base")
      << QByteArray("i\tcani\t|pl\tcane|pl") << Basi{{"cane", TipoForma::Plurale}};
}

void TestForme::tipi() {
  QFETCH(QByteArray, riga);
  QFETCH(Basi, attese);
  const QString percorso = dir_.filePath("tipi.dat");
  Fixture::Scrivi(percorso, Tabella({riga}));
  const std::unique_ptr<TabellaForme> t = TabellaForme::Apri(percorso);
  QVERIFY(t);
  const QList<QByteArray> campi = riga.split('\t');
  const LinguaForme lingua = campi[0] == "i" ? LinguaForme::Italiano : LinguaForme::Inglese;
  const QString forma = QString::fromUtf8(campi[1]);
  QCOMPARE(t->BasiConTipo(lingua, forma), attese);
  QStringList testi;
  for (const BaseForma& b : attese) testi << b.testo;
  QCOMPARE(t->Basi(lingua, forma), testi);
  // Every kind's code reads back as that kind.
  for (int i = 0; i <= static_cast<int>(TipoForma::Accrescitivo); ++i)
    QCOMPARE(TipoDaCodice(CodiceTipoForma(static_cast<TipoForma>(i)).toStdString()),
             static_cast<TipoForma>(i));
}

// The edges the table above names are the file's edges, and every line of a
// larger table, of keys of many lengths sharing prefixes, is found by the
// binary search; keys between them are not.
void TestForme::ogniChiaveTrovata() {
  const QByteArray intera = Fixture::Leggi(tabella_);
  const QList<QByteArray> righe = intera.mid(InizioDati(intera)).split('\n');
  QVERIFY(righe.size() > 3);
  QVERIFY2(righe[0].startsWith("e\tbetter\t"), righe[0].constData());
  QVERIFY2(righe[righe.size() - 2].startsWith("i\t\xc3\xa8\t"),
           righe[righe.size() - 2].constData());

  QByteArray elenco;
  QStringList forme;
  for (int i = 1; i <= 2000; ++i) {
    // 1, 10, 100, 1000... share their start with longer ones.
    const QString forma = QStringLiteral("f%1").arg(i) + QString(i % 7, u'x');
    forme << forma;
    elenco += forma.toUtf8() + "\tb" + QByteArray::number(i) + "\tN\n";
  }
  Fixture::Scrivi(dir_.filePath("grande.tsv"), elenco);
  // A line a block, a few lines a block, and the blocks of the real table.
  for (const int blocco : {1, 64, kBloccoTabellaForme}) {
    const QString grande = dir_.filePath(QStringLiteral("grande-%1.dat").arg(blocco));
    CostruisciForme({dir_.filePath("grande.tsv")}, {}, grande, blocco);
    const auto t = TabellaForme::Apri(grande);
    QVERIFY(t);
    for (int i = 0; i < forme.size(); ++i) {
      const QStringList attese{QStringLiteral("b%1").arg(i + 1)};
      if (t->Basi(LinguaForme::Italiano, forme[i]) != attese)
        QFAIL(qPrintable(QStringLiteral("%1 not found, blocks of %2").arg(forme[i]).arg(blocco)));
      QVERIFY(t->Basi(LinguaForme::Italiano, forme[i] + u'y').isEmpty());
      QVERIFY(t->Basi(LinguaForme::Inglese, forme[i]).isEmpty());
    }
    QVERIFY(t->Basi(LinguaForme::Italiano, "e").isEmpty());
    QVERIFY(t->Basi(LinguaForme::Italiano, "g").isEmpty());
  }
}

void TestForme::fileRifiutati_data() {
  QTest::addColumn<QByteArray>("contenuto");  // null: no file at all
  const QByteArray buona = Tabella({"i\tcani\tcane"});
  QTest::newRow("missing file") << QByteArray();
  QTest::newRow("empty file") << QByteArray("");
  QTest::newRow("magic without its line feed") << QByteArray(kMagiaTabellaForme);
  QTest::newRow("other magic") << QByteArray("QUIRLO-FORME 1\n0\ni\tcani\tcane\n");
  QTest::newRow("magic of a longer line") << QByteArray("QUIRLO-FORME 2x\n0\ni\tcani\tcane\n");
  QTest::newRow("no index size") << QByteArray("QUIRLO-FORME 1\n0\ni\tcani\tcane\n");
  QTest::newRow("index size not a number") << QByteArray("QUIRLO-FORME 2\n-1\ni\tcani\tcane\n");
  QTest::newRow("index size of many digits")
      << QByteArray("QUIRLO-FORME 2\n" + QByteArray(40, '0') + "\n");
  QTest::newRow("index past the end") << Grezza("i\tcani\t0\n", "").chopped(1);
  QTest::newRow("index size past the end") << QByteArray("QUIRLO-FORME 2\n99\ni\tcani\t0\n");
  QTest::newRow("last line cut short") << buona.chopped(1);
  QTest::newRow("a dictionary, not a table") << Fixture::File({{"Italiano", "Inglese", "x"}});
}

void TestForme::fileRifiutati() {
  QFETCH(QByteArray, contenuto);
  const QString percorso = dir_.filePath("rifiutato.dat");
  QFile::remove(percorso);
  if (!contenuto.isNull()) Fixture::Scrivi(percorso, contenuto);
  QVERIFY(!TabellaForme::Apri(percorso));
}

// Files that pass the first checks but are damaged inside: lookups answer
// what they can, and never read outside the file (the sanitizer build
// checks that too).
void TestForme::fileDanneggiati_data() {
  QTest::addColumn<QByteArray>("contenuto");
  QTest::addColumn<QString>("forma");
  QTest::addColumn<QStringList>("attese");
  QTest::newRow("no lines") << Tabella({}) << "cani" << QStringList{};
  QTest::newRow("blank lines") << Tabella({"", "", "i\tcani\tcane", ""}) << "cani"
                               << QStringList{"cane"};
  QTest::newRow("a line without tabs")
      << Tabella({"i", "i\tcani\tcane"}) << "cani" << QStringList{"cane"};
  QTest::newRow("a key without bases") << Tabella({"i\tcani\t"}) << "cani" << QStringList{};
  QTest::newRow("bases repeated and empty")
      << Tabella({"i\tcani\tcane\t\tcane\tcagna\t"}) << "cani" << QStringList{"cane", "cagna"};
  QTest::newRow("lines out of order: no crash")
      << Tabella({"i\tzeta\tz", "i\tcani\tcane", "e\tdogs\tdog", "i\tbelle\tbello"}) << "gatti"
      << QStringList{};
  QTest::newRow("one long line") << Tabella({"i\tcani\t" + QByteArray(100000, 'c')}) << "cani"
                                 << QStringList{QString(100000, u'c')};
  QTest::newRow("block past the end")
      << Grezza("i\tcani\t999\n", "i\tcani\tcane\n") << "cani" << QStringList{};
  QTest::newRow("block inside a line")
      << Grezza("i\tcani\t1\n", "i\tcani\tcane\n") << "cani" << QStringList{};
  QTest::newRow("block not a number")
      << Grezza("i\tcani\tx1\n", "i\tcani\tcane\n") << "cani" << QStringList{};
  QTest::newRow("index line without tabs")
      << Grezza("icani\n", "i\tcani\tcane\n") << "cani" << QStringList{};
  QTest::newRow("index size cuts its line")
      << QByteArray("QUIRLO-FORME 2\n4\ni\tcani\t0\ni\tcani\tcane\n") << "cani" << QStringList{};
  QTest::newRow("index out of order")
      << Grezza("i\tzeta\t0\ni\tbelle\t9\n", "i\tzeta\tz\ni\tbelle\tbello\n") << "gatti"
      << QStringList{};
  QTest::newRow("blocks out of order: the second ends before it starts")
      << Grezza("i\tbelle\t14\ni\tcani\t0\n", "i\tbelle\tbello\ni\tcani\tcane\n") << "belle"
      << QStringList{};
  QTest::newRow("binary bytes") << Tabella({QByteArray("\0\xff\t\x01\t\xfe", 6), "i\tcani\tcane"})
                                << "cani" << QStringList{"cane"};
}

void TestForme::fileDanneggiati() {
  QFETCH(QByteArray, contenuto);
  QFETCH(QString, forma);
  QFETCH(QStringList, attese);
  const QString percorso = dir_.filePath("danneggiato.dat");
  Fixture::Scrivi(percorso, contenuto);
  const auto t = TabellaForme::Apri(percorso);
  QVERIFY(t);
  QCOMPARE(t->Basi(LinguaForme::Italiano, forma), attese);
  for (const char* altra : {"a", "zzzz", "cane", "\xc3\xa8"})
    t->Basi(LinguaForme::Italiano, QString::fromUtf8(altra));
}

// The fixture table cut after every byte: refused unless the cut keeps the
// whole index and ends a line, and then the forms before the cut are all
// still found, whatever blocks the cut left.
void TestForme::tagliOgniByte() {
  const QByteArray intera = Fixture::Leggi(tabella_);
  const qsizetype dati = InizioDati(intera);
  const QString percorso = dir_.filePath("tagliata.dat");
  const QList<QByteArray> righe = intera.mid(dati).split('\n');
  QVERIFY(righe.size() > 10);
  for (qsizetype n = 0; n < intera.size(); ++n) {
    Fixture::Scrivi(percorso, intera.left(n));
    const auto t = TabellaForme::Apri(percorso);
    QCOMPARE(bool(t), n >= dati && intera[n - 1] == '\n');
    if (!t) continue;
    for (const QByteArray& r : righe) {
      const QList<QByteArray> campi = r.split('\t');
      if (campi.size() < 3) continue;
      const auto lingua = campi[0] == "i" ? LinguaForme::Italiano : LinguaForme::Inglese;
      const bool prima = intera.indexOf(r + '\n', dati) + r.size() < n;
      QCOMPARE(t->Basi(lingua, QString::fromUtf8(campi[1])).isEmpty(), !prima);
    }
  }
}

// A table cut short on the disk while it is open (a copy over it, a
// truncate): lookups miss from then on, and nothing of the old index past
// the new end is ever touched, which a mapping would turn into SIGBUS.
void TestForme::tagliataInUso() {
  QByteArray elenco;
  QStringList forme;
  for (int i = 1; i <= 2000; ++i) {
    forme << QStringLiteral("forma%1").arg(i);
    elenco += forme.back().toUtf8() + "\tb" + QByteArray::number(i) + "\tN\n";
  }
  Fixture::Scrivi(dir_.filePath("molte.tsv"), elenco);
  const QString percorso = dir_.filePath("in-uso.dat");
  // A line a block: an index of many pages.
  CostruisciForme({dir_.filePath("molte.tsv")}, {}, percorso, 1);
  QVERIFY(InizioDati(Fixture::Leggi(percorso)) > 8 * 4096);
  const auto t = TabellaForme::Apri(percorso);
  QVERIFY(t);
  QCOMPARE(t->Basi(LinguaForme::Italiano, "forma1500"), QStringList{"b1500"});
  QCOMPARE(::truncate(QFile::encodeName(percorso).constData(), 100), 0);
  for (const QString& forma : forme)
    if (!t->Basi(LinguaForme::Italiano, forma).isEmpty())
      QFAIL(qPrintable(forma + QStringLiteral(" found in a table cut to 100 bytes")));
}

// A FIFO where the table should be is no table, and opening it must not wait
// for a writer that never comes.
void TestForme::fifoNonBlocca() {
  const QString percorso = dir_.filePath("fifo-forme.dat");
  const QByteArray nome = QFile::encodeName(percorso);
  QCOMPARE(::mkfifo(nome.constData(), 0600), 0);
  std::atomic<bool> finito = false;
  bool aperta = true;
  std::thread apertura([&] {
    aperta = TabellaForme::Apri(percorso) != nullptr;
    finito = true;
  });
  for (int i = 0; i < 200 && !finito; ++i) QThread::msleep(10);
  const bool attesa = !finito;
  // A writer lets a hung open go, so that the test can end and say so.
  if (attesa) ::close(::open(nome.constData(), O_WRONLY | O_NONBLOCK));
  apertura.join();
  QVERIFY2(!attesa, "the open waited for a writer");
  QVERIFY(!aperta);
}

// The table built with the program answers the examples people type.
void TestForme::tabellaReale_data() {
  QTest::addColumn<LinguaForme>("lingua");
  QTest::addColumn<QString>("forma");
  // Among its bases; one written "-base" must not be among them.
  QTest::addColumn<QStringList>("attese");
  const auto it = LinguaForme::Italiano;
  const auto en = LinguaForme::Inglese;
  QTest::newRow("cani") << it << "cani" << QStringList{"cane"};
  QTest::newRow("belle") << it << "belle" << QStringList{"bello"};
  QTest::newRow("mangio") << it << "mangio" << QStringList{"mangiare"};
  QTest::newRow("mangiato") << it << "mangiato" << QStringList{"mangiare"};
  QTest::newRow("sono") << it << "sono" << QStringList{"essere"};
  QTest::newRow("ho") << it << "ho" << QStringList{"avere"};
  QTest::newRow("dimmi") << it << "dimmi" << QStringList{"dire"};
  QTest::newRow("vattene") << it << "vattene" << QStringList{"andare"};
  QTest::newRow("stato") << it << "stato" << QStringList{"stato", "stare", "essere"};
  QTest::newRow("visto") << it << "visto" << QStringList{"vedere"};
  QTest::newRow("discusso") << it << "discusso" << QStringList{"discutere"};
  QTest::newRow("l'") << it << "l'" << QStringList{"lo", "la"};
  QTest::newRow("po'") << it << "po'" << QStringList{"poco"};
  // A verb in -rre takes its clitics after "-r": tradurlo, not "tradurrlo".
  QTest::newRow("tradurlo") << it << "tradurlo" << QStringList{"tradurre"};
  QTest::newRow("proporla") << it << "proporla" << QStringList{"proporre"};
  QTest::newRow("condurlo") << it << "condurlo" << QStringList{"condurre"};
  QTest::newRow("por") << it << "por" << QStringList{"porre"};
  QTest::newRow("proporrla") << it << "proporrla" << QStringList{"-proporre"};
  QTest::newRow("porr") << it << "porr" << QStringList{"-porre"};
  // Adjectives that the verb list conjugates as verbs are no verbs.
  QTest::newRow("luna") << it << "luna" << QStringList{"-lunare"};
  QTest::newRow("mobili") << it << "mobili" << QStringList{"mobile", "-mobiliare"};
  QTest::newRow("irregola") << it << "irregola" << QStringList{"-irregolare"};
  QTest::newRow("popola, a real verb") << it << "popola" << QStringList{"popolare"};
  QTest::newRow("dogs") << en << "dogs" << QStringList{"dog"};
  QTest::newRow("ran") << en << "ran" << QStringList{"run"};
  QTest::newRow("went") << en << "went" << QStringList{"go"};
  QTest::newRow("children") << en << "children" << QStringList{"child"};
  QTest::newRow("better") << en << "better" << QStringList{"good"};
  QTest::newRow("running") << en << "running" << QStringList{"run"};
  QTest::newRow("cities") << en << "cities" << QStringList{"city"};
  QTest::newRow("boxes") << en << "boxes" << QStringList{"box"};
  QTest::newRow("stopped") << en << "stopped" << QStringList{"stop"};
  QTest::newRow("walked") << en << "walked" << QStringList{"walk"};
  // Abbreviations and symbols of one or two letters take no regular ending.
  QTest::newRow("was") << en << "was" << QStringList{"be", "-wa"};
  QTest::newRow("has") << en << "has" << QStringList{"-ha"};
  QTest::newRow("his") << en << "his" << QStringList{"-hi"};
  QTest::newRow("its") << en << "its" << QStringList{"-it"};
  QTest::newRow("uses") << en << "uses" << QStringList{"use", "-us"};
  QTest::newRow("guest") << en << "guest" << QStringList{"-gu"};
  QTest::newRow("dies") << en << "dies" << QStringList{"die", "-dy"};
  QTest::newRow("hes") << en << "hes" << QStringList{"-he"};
  QTest::newRow("upped: verbs of two letters keep their rules")
      << en << "upped" << QStringList{"up"};
  QTest::newRow("analyses") << en << "analyses" << QStringList{"analysis"};
  QTest::newRow("crises") << en << "crises" << QStringList{"crisis"};
  QTest::newRow("cataphoreses") << en << "cataphoreses" << QStringList{"cataphoresis"};
  QTest::newRow("cataphoresises") << en << "cataphoresises" << QStringList{"-cataphoresis"};
}

void TestForme::tabellaReale() {
  QFETCH(LinguaForme, lingua);
  QFETCH(QString, forma);
  QFETCH(QStringList, attese);
#ifdef QUIRLO_FORME
  static const auto reale = TabellaForme::Apri(QStringLiteral(QUIRLO_FORME));
  QVERIFY2(reale, QUIRLO_FORME);
  QStringList basi = reale->Basi(lingua, forma);
  for (const QString& a : attese)
    QVERIFY2(a.startsWith(u'-') ? !basi.contains(a.mid(1)) : basi.contains(a),
             qPrintable(a + QStringLiteral(" in: ") + basi.join(u' ')));
  QCOMPARE(basi.removeDuplicates(), 0);
#else
  Q_UNUSED(lingua)
  Q_UNUSED(forma)
  Q_UNUSED(attese)
  QSKIP("This build does not make the table that is installed (a sanitizer build).");
#endif
}

void TestForme::erroriComando_data() {
  QTest::addColumn<QStringList>("argomenti");  // %1: the test's folder
  QTest::addColumn<int>("codice");
  QTest::addColumn<QString>("messaggio");
  QTest::addColumn<bool>("uscitaScritta");
  QTest::newRow("missing list") << QStringList{"forme", "-o", "%1/nuova.dat", "%1/manca.tsv"} << 1
                                << "Impossibile leggere il file" << false;
  QTest::newRow("no list") << QStringList{"forme", "-o", "%1/nuova.dat"} << 2
                           << "Mancano dei file per forme" << false;
  QTest::newRow("no output") << QStringList{"forme", "%1/it.tsv"} << 2 << "Manca il file d'uscita"
                             << false;
  QTest::newRow("WordNet folder without its files")
      << QStringList{"forme", "--wordnet", "%1", "-o", "%1/nuova.dat", "%1/it.tsv"} << 1
      << "index.noun" << false;
  QTest::newRow("a line without a lemma")
      << QStringList{"forme", "-o", "%1/nuova.dat", "%1/malfatto.tsv"} << 1
      << "non è un elenco di forme" << false;
  QTest::newRow("output there, no --force")
      << QStringList{"forme", "-o", "%1/esistente.dat", "%1/it.tsv"} << 2
      << "non viene sostituito senza --force" << false;
  QTest::newRow("output there, --force")
      << QStringList{"forme", "--force",          "--wordnet", "%1/wordnet",
                     "-o",    "%1/esistente.dat", "%1/it.tsv"}
      << 0 << "Tabella delle forme" << true;
}

void TestForme::erroriComando() {
  QFETCH(QStringList, argomenti);
  QFETCH(int, codice);
  QFETCH(QString, messaggio);
  QFETCH(bool, uscitaScritta);
  QTemporaryDir cartella;
  QVERIFY(cartella.isValid());
  Fixture::Scrivi(cartella.filePath("it.tsv"), kItaliano);
  Fixture::Scrivi(cartella.filePath("malfatto.tsv"), "cani\tcane\tN\ngatti\n");
  Fixture::Scrivi(cartella.filePath("esistente.dat"), "vecchio\n");
  ScriviWordNet(cartella.filePath("wordnet"));
  for (QString& a : argomenti) a.replace(QStringLiteral("%1"), cartella.path());
  const Uscita u = Strumento(argomenti);
  QCOMPARE(u.codice, codice);
  QVERIFY2(u.err.contains(messaggio), qPrintable(u.err));
  QCOMPARE(QFile::exists(cartella.filePath("nuova.dat")), false);
  const QByteArray esistente = Fixture::Leggi(cartella.filePath("esistente.dat"));
  QCOMPARE(esistente != "vecchio\n", uscitaScritta);
  if (uscitaScritta) {
    const auto t = TabellaForme::Apri(cartella.filePath("esistente.dat"));
    QVERIFY(t);
    QCOMPARE(t->Basi(LinguaForme::Inglese, "ran"), QStringList{"run"});
  }
}

// Two runs of the tool (each with its own hash order) on the same inputs
// write the same bytes.
void TestForme::stessiByte() {
  QByteArray prima;
  for (const QString nome : {"prima.dat", "seconda.dat"}) {
    const Uscita u = Strumento({"forme", "--wordnet", dir_.filePath("wordnet"), "-o",
                                dir_.filePath(nome), dir_.filePath("it.tsv")});
    QCOMPARE(u.codice, 0);
    const QByteArray tabella = Fixture::Leggi(dir_.filePath(nome));
    if (prima.isEmpty())
      prima = tabella;
    else
      QCOMPARE(tabella, prima);
  }
}

QTEST_GUILESS_MAIN(TestForme)
#include "tst_forme.moc"
