#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QProcess>
#include <QtTest>

#include "dictionary/Archivio.h"
#include "dictionary/ErroreArchivio.h"
#include "dictionary/Esportazione.h"
#include "dictionary/FileArchivio.h"
#include "search/CercaTermine.h"
#include "supporto/Fixture.h"
#include "tools/Comandi.h"
#include "tools/comandi/Anki.h"

namespace {

struct Uscita {
  int codice = -1;
  QString out;
  QString err;
};

// How the tool is run: a watchdog, a memory limit and what its standard
// output is, for the cases that would otherwise hang, eat the machine's memory
// or write to a terminal.
// AddressSanitizer reserves terabytes of address space for its shadow memory,
// so a tool built with it cannot start under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSenzaLimiteDiMemoria = true;
#else
constexpr bool kSenzaLimiteDiMemoria = false;
#endif

struct Condizioni {
  int attesaMs = 60000;
  rlim_t memoria = 0;  // bytes of address space; 0: no limit
  enum class Stdout { Tubo, DiscoPieno, Chiuso } stdoutFile = Stdout::Tubo;
  QString cartella;      // the working folder; empty: the test's own
  QByteArray ingresso;   // its standard input, closed once written
  QString fileIngresso;  // else a file or folder opened as its standard input
  QString programma;     // a copy of the tool to run instead of the built one
  QString path;          // its PATH; empty: the test's own
};

Uscita Esegui(const QStringList& argomenti, const Condizioni& c = {}) {
  QProcess p;
  if (c.stdoutFile == Condizioni::Stdout::DiscoPieno)
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
  const rlim_t memoria = c.memoria;
  const bool chiuso = c.stdoutFile == Condizioni::Stdout::Chiuso;
  p.setChildProcessModifier([memoria, chiuso] {
    if (memoria && !kSenzaLimiteDiMemoria) {
      const rlimit limite{memoria, memoria};
      ::setrlimit(RLIMIT_AS, &limite);
    }
    if (chiuso) ::close(STDOUT_FILENO);
  });
  if (!c.cartella.isEmpty()) p.setWorkingDirectory(c.cartella);
  if (!c.path.isEmpty()) {
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("PATH"), c.path);
    p.setProcessEnvironment(ambiente);
  }
  if (!c.fileIngresso.isEmpty()) p.setStandardInputFile(c.fileIngresso);
  p.start(c.programma.isEmpty() ? QStringLiteral(QUIRLO_TOOL) : c.programma, argomenti);
  if (c.fileIngresso.isEmpty()) {
    p.write(c.ingresso);
    p.closeWriteChannel();
  }
  Uscita u;
  // A run past the watchdog is killed when p goes out of scope.
  if (!p.waitForFinished(c.attesaMs) || p.exitStatus() != QProcess::NormalExit) return u;
  u.codice = p.exitCode();
  u.out = QString::fromUtf8(p.readAllStandardOutput());
  u.err = QString::fromUtf8(p.readAllStandardError());
  return u;
}

QByteArray Base64Dictd(qint64 n) {
  static const char kCifre[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  QByteArray s;
  do {
    s.prepend(kCifre[n % 64]);
    n /= 64;
  } while (n > 0);
  return s;
}

// A dictd dictionary as dictfmt writes it: entries in the data, and an index
// line (word, offset, length) for each word that leads to one.
void ScriviDictd(const QString& base, const QList<std::pair<QByteArray, QByteArray>>& voci) {
  QByteArray dati, indice;
  for (const auto& [parola, testo] : voci) {
    qint64 inizio = dati.indexOf(testo);
    if (inizio < 0) {
      inizio = dati.size();
      dati += testo;
    }
    indice += parola + '\t' + Base64Dictd(inizio) + '\t' + Base64Dictd(testo.size()) + '\n';
  }
  Fixture::Scrivi(base + ".index", indice);
  Fixture::Scrivi(base + ".dict.dz", Fixture::Gzip(dati));
}

const QByteArray kInfo =
    "Italian-English Test Dictionary\n\nAvailability:\n  Available under the terms of the GNU "
    "General Public License ver. 2.0 and\n  any later version.\n";

void ScriviFixtureDictd(const QString& cartella) {
  const QByteArray cane =
      "cane /\xcb\x88ka\xcb\x90ne/ <n, masc>\n1. dog, hound\n2. (fig.) scoundrel\n"
      "   Note: offensive\n";
  ScriviDictd(cartella + "/prova-ita-eng",
              {{"00databaseshort", "Italian-English FreeDict Dictionary ver. 0.2\n"},
               {"00databaseinfo", kInfo},
               {"alsazia-lorena", "Alsazia\xe2\x80\x90Lorena /als/\nAlsace\xe2\x80\x90Lorraine\n"},
               {"cane", cane},
               {"citt\xc3\xa0", "citt\xc3\xa0 /t\xca\x83itt\xcb\x88\x61/\ncity, \xe5\x9f\x8e\n"},
               {"lungo", "lungo /\xcb\x88lungo/\n" + QByteArray(130, 'x') + ", long\n"},
               {"roma", "Roma /\xcb\x88roma/\nRome\n"},
               {"segugio", cane}});
  ScriviDictd(cartella + "/prova-eng-ita",
              {{"00databaseshort", "English-Italian FreeDict Dictionary ver. 0.1\n"},
               {"dog", "dog /d\xc9\x92\xc9\xa1/ <n>\ncane\n"},
               {"house", "house /ha\xca\x8as/\n1. casa\n2. abitazione, dimora\n"}});
}

QList<Voce> Record(const QString& percorso) {
  QList<Voce> record;
  ApriFileInLettura(1, percorso);
  ChiusuraHandle chiusura(1);
  ScorriRecord(1, 1, [&](const RecordGrezzo& r) {
    record.append(r.Decodifica());
    return true;
  });
  return record;
}

QStringList Contenuto(const QTemporaryDir& dir) {
  return QDir(dir.path())
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray ConLunghezze(QByteArray slot, int campo, int lunghezza) {
  // Offset of the campo-th length field, for slots whose earlier fields are known.
  int p = 0;
  for (int k = 0; k < campo; ++k)
    p += 2 + (static_cast<unsigned char>(slot[p]) | (static_cast<unsigned char>(slot[p + 1]) << 8));
  slot[p] = static_cast<char>(lunghezza & 0xFF);
  slot[p + 1] = static_cast<char>(lunghezza >> 8);
  return slot;
}

const QList<Voce> kVociPiccolo{
    {"cane", "dog", "animale"}, {"gatto", "cat", {}}, {"casa", "house", {}}, {"casa", "home", {}}};

QByteArray Nativo(const QString& percorso) { return QFile::encodeName(percorso); }

// The files the tests of wrong inputs work on, in `cartella`, by the
// placeholder a row names them with.
QHash<QString, QString> FileDiProva(const QString& cartella) {
  const QDir d(cartella);
  const QHash<QString, QString> file{
      {"DIZ", d.filePath("quirlo.dat")},   {"ALTRO", d.filePath("altro.dat")},
      {"EXP", d.filePath("Export.dat")},   {"TSV", d.filePath("mie.tsv")},
      {"TESTO", d.filePath("passwd")},     {"MANCA", d.filePath("manca.dat")},
      {"OUT", d.filePath("nuovo.dat")},    {"CARTELLA", d.filePath("cartella")},
      {"GRANDE", d.filePath("grande.dat")}};
  Fixture::Scrivi(file["DIZ"], Fixture::File(Fixture::Dizionario(kVociPiccolo)));
  Fixture::Scrivi(file["ALTRO"], Fixture::File(Fixture::Dizionario({{"uccello", "bird", {}}})));
  Fixture::Scrivi(file["EXP"], Fixture::File(kVociPiccolo));
  Fixture::Scrivi(file["TSV"], "cane\tdog\tanimale\ngatto\tcat\n");
  Fixture::Scrivi(file["TESTO"],
                  "root:x:0:0:root:/root:/bin/bash\n"
                  "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
                  "bin:x:2:2:bin:/bin:/usr/sbin/nologin\n"
                  "sys:x:3:3:sys:/dev:/usr/sbin/nologin\n");
  QDir().mkpath(file["CARTELLA"]);
  return file;
}

QStringList ConFile(QStringList argomenti, const QHash<QString, QString>& file) {
  for (QString& a : argomenti) a = file.value(a, a);
  return argomenti;
}

// The entries cerca's tests look up: a note with a line break, accented terms
// on both sides, English verbs with and without "to", and the bases of the
// forms in kFormeCerca.
const QList<Voce> kVociCerca{{"cane", "dog", "animale\r\ndomestico"},
                             {"casa", "house", {}},
                             {"perché", "why", {}},
                             {"caffè", "café", {}},
                             {"mangiare", "to eat", {}},
                             {"correre", "run", {}},
                             {"stato", "state", {}},
                             {"stare", "to stay", {}},
                             {"essere", "to be", {}}};

QByteArray TestoTabella(const QList<QByteArray>& righe) { return Fixture::TabellaForme(righe); }
const QList<QByteArray> kFormeCerca{"i\tcani\tcane", "i\tstato\tstato\tstare\tessere",
                                    "e\tran\trun"};

// cerca's dictionary (DIZ) with kFormeCerca beside it, in `cartella`; DANNI:
// the same entries, one more of them damaged.
QHash<QString, QString> FileDiCerca(const QString& cartella) {
  const QDir d(cartella);
  const QHash<QString, QString> file{{"DIZ", d.filePath("quirlo.dat")},
                                     {"DANNI", d.filePath("danni.dat")}};
  const QByteArray dizionario = Fixture::File(Fixture::Dizionario(kVociCerca));
  Fixture::Scrivi(file["DIZ"], dizionario);
  Fixture::Scrivi(file["DANNI"],
                  dizionario + ConLunghezze(Fixture::Slot({"gatto", "cat", {}}), 1, 500));
  Fixture::Scrivi(d.filePath("quirlo-forme.dat"), TestoTabella(kFormeCerca));
  return file;
}

// What quirlo-tool cerca prints, one line per translation, or nothing.
QString RigheDiCerca(const QStringList& righe) {
  return righe.isEmpty() ? QString() : righe.join(u'\n') + u'\n';
}

}  // namespace

class TestStrumento : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();

  void buildDictd_data();
  void buildDictd();
  void buildDictdResoconto();
  void buildTesto();
  void buildGeneri_data();
  void buildGeneri();
  void buildGeneriErrati();
  void buildErrori_data();
  void buildErrori();
  void sostituzioneConForce();

  void check_data();
  void check();
  void consiglioDiRiparazione_data();
  void consiglioDiRiparazione();

  void dumpBuildStessiByte_data();
  void dumpBuildStessiByte();
  void dumpSuStdout();
  void esempioDelFormato();

  void repair_data();
  void repair();
  void repairVociVuote_data();
  void repairVociVuote();

  void merge();
  void mergeRifiutaDanni();

  void aiutoEVersione_data();
  void aiutoEVersione();

  void tipoSbagliato_data();
  void tipoSbagliato();
  void uscitaInUso_data();
  void uscitaInUso();
  void stdoutNonScrivibile_data();
  void stdoutNonScrivibile();
  void troppiRecord_data();
  void troppiRecord();
  void bombaGzip_data();
  void bombaGzip();
  void righeSbagliateContate_data();
  void righeSbagliateContate();
  void ingressoNonNormale_data();
  void ingressoNonNormale();
  void motivoVero_data();
  void motivoVero();
  void uscitaConGuasti_data();
  void uscitaConGuasti();
  void uscitaCartellaNonSalvata();

  void cerca_data();
  void cerca();
  void cercaPassi_data();
  void cercaPassi();
  void cercaTabella_data();
  void cercaTabella();
  void cercaConQuirloAperto();
  void cercaRispondeSubito_data();
  void cercaRispondeSubito();
  void cercaIngresso_data();
  void cercaIngresso();
  void cercaIpa_data();
  void cercaIpa();
  void cercaIpaUnaChiamataPerTermine_data();
  void cercaIpaUnaChiamataPerTermine();
  void cercaIpaSenzaEspeak();

  void dizionarioSpedito();
  void pacchettiDebian();

  void correzioniDictd_data();
  void correzioniDictd();
  void correzioniDictdResoconto();
  void errataSbagliate_data();
  void errataSbagliate();

  void anki_data();
  void anki();
  void ankiIdNote();
  void ankiSuFile();
  void ankiFormatoDocumentato_data();
  void ankiFormatoDocumentato();

 private:
  QTemporaryDir dir_;
  QString dictd_;  // built from the dictd fixture
};

void TestStrumento::initTestCase() {
  QVERIFY(dir_.isValid());
  ScriviFixtureDictd(dir_.path());
  dictd_ = dir_.filePath("dictd.dat");
  const Uscita u = Esegui({"build", "-o", dictd_, dir_.filePath("prova-ita-eng.index"),
                           dir_.filePath("prova-eng-ita.index")});
  QVERIFY2(u.codice == 0, qPrintable(u.err));
}

void TestStrumento::cleanup() { ChiudiFile(1); }

void TestStrumento::buildDictd_data() {
  QTest::addColumn<int>("numero");
  QTest::addColumn<Voce>("atteso");
  QTest::newRow("header: languages and default author")
      << 1 << Voce{"Italiano", "Inglese", "Progetto Quirlo"};
  QTest::newRow("header: entry count") << 2 << Voce{"10", {}, {}};
  QTest::newRow("header: sources and the licence the data names")
      << 3 << Voce{"FreeDict ita-eng 0.2 + FreeDict eng-ita 0.1", "GNU GPL 2.0 o successiva", {}};
  QTest::newRow("typographic hyphen made plain")
      << 4 << Voce{"Alsazia-Lorena", "Alsace-Lorraine", {}};
  QTest::newRow("first translation, part of speech as note") << 5 << Voce{"cane", "dog", "n, masc"};
  QTest::newRow("second translation of the same sense") << 6 << Voce{"cane", "hound", "n, masc"};
  QTest::newRow("sense gloss and usage note join the note")
      << 7 << Voce{"cane", "scoundrel", "n, masc; fig.; offensive"};
  QTest::newRow("the storable half of a sense is kept") << 8 << Voce{"città", "city", {}};
  QTest::newRow("the pair that fits, beside one too long") << 9 << Voce{"lungo", "long", {}};
  QTest::newRow("headword case from the entry, not the index") << 10 << Voce{"Roma", "Rome", {}};
  QTest::newRow("other direction, new pair") << 11 << Voce{"casa", "house", {}};
  QTest::newRow("other direction, second sense") << 12 << Voce{"abitazione", "house", {}};
  QTest::newRow("other direction, last") << 13 << Voce{"dimora", "house", {}};
}

void TestStrumento::buildDictd() {
  QFETCH(int, numero);
  QFETCH(Voce, atteso);
  const QList<Voce> record = Record(dictd_);
  // cane/dog from both files, and the entry under two index words, count once.
  QCOMPARE(record.size(), 3 + 10);
  QCOMPARE(record[numero - 1].Ita, atteso.Ita);
  QCOMPARE(record[numero - 1].Ing, atteso.Ing);
  QCOMPARE(record[numero - 1].Nota, atteso.Nota);
}

void TestStrumento::buildDictdResoconto() {
  QTemporaryDir d;
  const Uscita u = Esegui({"build", "-o", d.filePath("x.dat"), dir_.filePath("prova-ita-eng.index"),
                           dir_.filePath("prova-eng-ita.index")});
  QCOMPARE(u.codice, 0);
  // cane/dog from the other direction; the entry indexed twice is read once.
  QVERIFY2(u.err.contains("Coppie ripetute, tenute una volta sola: 1."), qPrintable(u.err));
  QVERIFY2(u.err.contains("caratteri tipografici resi semplici: 1"), qPrintable(u.err));
  QVERIFY2(u.err.contains("non contiene: 1") && u.err.contains("U+57CE"), qPrintable(u.err));
  QVERIFY2(u.err.contains("byte di un record: 1") && u.err.contains("«lungo»"), qPrintable(u.err));
}

void TestStrumento::buildTesto() {
  QTemporaryDir d;
  Fixture::Scrivi(d.filePath("mie.tsv"),
                  "# my words\n"
                  "cane\tdog\tanimale domestico\\nfedele\n"
                  "mezz\xe2\x80\x90ora\thalf\xe2\x80\x90hour\n"
                  "\xc5\x81\xc3\xb3\x64\xc5\xba\tLodz\n");
  const Uscita u = Esegui({"build", "--autore", "Anna Neri", "-o", d.filePath("x.dat"),
                           d.filePath("mie.tsv"), dir_.filePath("prova-ita-eng.index")});
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  const QList<Voce> r = Record(d.filePath("x.dat"));
  QCOMPARE(r[0], (Voce{"Italiano", "Inglese", "Anna Neri"}));
  // The word list comes first: its note stays, the dictd pair is not added twice.
  QCOMPARE(r[3], (Voce{"cane", "dog", "animale domestico\r\nfedele"}));
  QCOMPARE(r[4], (Voce{"mezz-ora", "half-hour", {}}));
  QCOMPARE(r[5].Ita, QStringLiteral("Alsazia-Lorena"));
  QCOMPARE(r[2].Ita, QStringLiteral("mie.tsv + FreeDict ita-eng 0.2"));
  QVERIFY2(u.err.contains("U+0141") && u.err.contains("mie.tsv, riga 4"), qPrintable(u.err));
}

// The genders' tables: the lists' one and the corrections read after it.
const QByteArray kGeneriLista =
    "# from the lists\n"
    "ago\tm., pl. -ghi\tsolo\n"
    "casa\tf.\tsolo\n"
    "italiano\tm.\tanche\n"
    "fine\tm.\tanche\n"
    "moto\tm. inv.\tsolo\n"
    "codardo\tm.\tanche\n"
    "scala\tf.\tsolo\n"
    "punto\tm.\tanche\n"
    "potere\tm.\tverbo\n"
    "sfilata\tf.\tanche\n"
    "informazioni\tf. pl.\tsolo\n"
    "fine settimana\tm. inv.\tsolo\n"
    "orologio\tm.\tsolo\n"
    "sport\tm. inv.\tsolo\n";
const QByteArray kGeneriCorrezioni =
    "fine\t-\tanche\n"
    "moto\tf. inv.\tsolo\n";

// A WordNet folder with a few lemmas: coward, ladder, opinion and clock are
// nouns only, Italian a noun and an adjective, can and parade nouns and verbs.
void ScriviWordNetMinimo(const QString& cartella) {
  QDir().mkpath(cartella);
  const QByteArray licenza("  1 This software and database is being provided\n");
  Fixture::Scrivi(cartella + "/index.noun",
                  licenza + "coward n 1 0\nladder n 1 0\nitalian n 1 0\nhouse n 1 0\n"
                            "can n 1 0\nopinion n 1 0\nclock n 1 0\nparade n 1 0\nas n 1 0\n");
  Fixture::Scrivi(cartella + "/index.verb", licenza + "house v 1 0\ncan v 1 0\nparade v 1 0\n");
  Fixture::Scrivi(cartella + "/index.adj", licenza + "italian a 1 0\ncowardly a 1 0\n");
  Fixture::Scrivi(cartella + "/index.adv", licenza);
  for (const char* nome : {"noun", "verb", "adj", "adv"})
    Fixture::Scrivi(cartella + "/" + nome + ".exc", "");
}

void TestStrumento::buildGeneri_data() {
  QTest::addColumn<QString>("riga");  // a line of the word list
  QTest::addColumn<QString>("nota");  // the note the dictionary gives it
  QTest::addColumn<bool>("wordnet");  // built with --wordnet
  QTest::newRow("no note") << "ago\tneedle" << "m., pl. -ghi" << false;
  QTest::newRow("before the note") << "casa\thouse\tedificio" << "f.; edificio" << false;
  QTest::newRow("the correction wins") << "moto\tmotorbike" << "f. inv." << false;
  QTest::newRow("gender that changes the sense: none") << "fine\tend\tla fine" << "la fine" << false;
  QTest::newRow("also an adjective, the noun's row") << "italiano\tItalian\tsostantivo, la lingua"
                                                     << "m.; sostantivo, la lingua" << false;
  QTest::newRow("also an adjective, another row") << "italiano\tItalian\taggettivo"
                                                  << "aggettivo" << false;
  QTest::newRow("the note already says it") << "casa\thome\tsostantivo femminile"
                                            << "sostantivo femminile" << false;
  QTest::newRow("a plural already given") << "ago\tneedles\tpl. aghi" << "pl. aghi" << false;
  QTest::newRow("an English plural is no Italian one")
      << "casa\thouse\tplurale inglese: houses" << "f.; plurale inglese: houses" << false;
  QTest::newRow("only the exact term") << "Casa\tHouse" << "" << false;
  QTest::newRow("no room in the record")
      << "ago\tneedle\t" + QString(122 - 9, u'x') << QString(122 - 9, u'x') << false;
  QTest::newRow("also an adjective, its English a noun")
      << "codardo\tcoward" << "m." << true;
  QTest::newRow("also an adjective, its English also an adjective")
      << "italiano\tItalian" << "" << true;
  QTest::newRow("several words, the first a noun, the English a noun")
      << "scala a pioli\tladder" << "f." << true;
  QTest::newRow("several words, without WordNet: none") << "scala a pioli\tladder" << "" << false;
  QTest::newRow("several words, the English no noun") << "punto e basta\tthat's all" << "" << true;
  QTest::newRow("several words, the first also another word") << "punto di vista\tclock" << ""
                                                              << true;
  QTest::newRow("several words, the English a phrase of a preposition")
      << "orologio e mezzo\tin my opinion" << "" << true;
  QTest::newRow("also an infinitive, its English also a verb") << "potere\tcan" << "" << true;
  QTest::newRow("also a participle, its English a noun and a verb")
      << "sfilata\tparade" << "f." << true;
  QTest::newRow("a noun's row that says it is the adjective")
      << "casa\thome\taggettivo: fatto in casa" << "aggettivo: fatto in casa" << false;
  QTest::newRow("a noun written in the plural") << "informazioni\tinfo" << "f. pl." << false;
  QTest::newRow("several words the table names, the first changing its gender")
      << "fine settimana\tweekend" << "m. inv." << false;
  QTest::newRow("several words, the English a function word WordNet lists as a noun")
      << "scala che\tas" << "" << true;
  QTest::newRow("invariabile said by the short form")
      << "sport\tsport\tsostantivo invariabile" << "m. inv.; sostantivo" << false;
}

void TestStrumento::buildGeneri() {
  QFETCH(QString, riga);
  QFETCH(QString, nota);
  QFETCH(bool, wordnet);
  QTemporaryDir d;
  ScriviWordNetMinimo(d.filePath("wn"));
  Fixture::Scrivi(d.filePath("mie.tsv"), riga.toUtf8() + "\n");
  Fixture::Scrivi(d.filePath("generi.tsv"), kGeneriLista);
  Fixture::Scrivi(d.filePath("correzioni.tsv"), kGeneriCorrezioni);
  QStringList argomenti{"build", "--generi", d.filePath("generi.tsv"), "--generi",
                        d.filePath("correzioni.tsv"), "-o", d.filePath("x.dat"),
                        d.filePath("mie.tsv")};
  if (wordnet) argomenti << "--wordnet" << d.filePath("wn");
  const Uscita u = Esegui(argomenti);
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  const QList<Voce> r = Record(d.filePath("x.dat"));
  QCOMPARE(r.size(), 4);
  QCOMPARE(r[3].Nota, nota);
  const bool data = nota != riga.section(u'\t', 2);
  QVERIFY2(u.err.contains(QStringLiteral("Note con il genere dei nomi italiani: %1.").arg(data ? 1 : 0)),
           qPrintable(u.err));
  QCOMPARE(u.err.contains("non entrerebbe nel record: 1."), QTest::currentDataTag() == QByteArray("no room in the record"));
}

// A bad line of a genders' table stops the build, naming the file and the line.
void TestStrumento::buildGeneriErrati() {
  QTemporaryDir d;
  Fixture::Scrivi(d.filePath("mie.tsv"), "ago\tneedle\n");
  Fixture::Scrivi(d.filePath("generi.tsv"), "ago\tm.\n\ncasa\tf.\tforse\n\xff\tm.\tsolo\n");
  const Uscita u = Esegui({"build", "--generi", d.filePath("generi.tsv"), "-o",
                           d.filePath("x.dat"), d.filePath("mie.tsv")});
  QCOMPARE(u.codice, 1);
  QVERIFY2(u.err.contains("generi.tsv:1:") && u.err.contains("generi.tsv:3:") &&
               u.err.contains("generi.tsv:4: il testo non è in UTF-8"),
           qPrintable(u.err));
  QVERIFY(!QFile::exists(d.filePath("x.dat")));
}

void TestStrumento::buildErrori_data() {
  QTest::addColumn<QStringList>("argomenti");  // OUT: the output; BAD: a broken text source
  QTest::addColumn<int>("codice");
  QTest::addColumn<QString>("messaggio");
  const QString ita = dir_.filePath("prova-ita-eng.index");
  QTest::newRow("no output") << QStringList{"build", ita} << 2 << "-o FILE";
  QTest::newRow("no source") << QStringList{"build", "-o", "OUT"} << 2 << "Mancano";
  QTest::newRow("unknown option") << QStringList{"build", "--forza", "-o", "OUT", ita} << 2
                                  << "--forza";
  QTest::newRow("option without value") << QStringList{"build", ita, "-o"} << 2 << "valore";
  QTest::newRow("missing source") << QStringList{"build", "-o", "OUT", "manca.tsv"} << 1
                                  << "non esiste";
  QTest::newRow("output is an input")
      << QStringList{"build", "--force", "-o", ita, ita} << 2 << "uno dei file letti";
  // The data file beside an index is read too, under any of its names.
  QTest::newRow("output is the data beside the index")
      << QStringList{"build", "--force", "-o", "DATI", "COPIA"} << 2 << "uno dei file letti";
  QTest::newRow("output is a hard link to the data beside the index")
      << QStringList{"build", "--force", "-o", "FISICO", "COPIA"} << 2 << "uno dei file letti";
  QTest::newRow("output is a link to the data beside the index")
      << QStringList{"build", "--force", "-o", "SIMBOLICO", "COPIA"} << 2 << "uno dei file letti";
  QTest::newRow("bad lines of a text source, each named")
      << QStringList{"build", "-o", "OUT", "BAD"} << 1 << "riga 2: servono";
  QTest::newRow("index beyond the data")
      << QStringList{"build", "-o", "OUT", "OLTRE"} << 1 << "riga 1";
  QTest::newRow("data not gzip") << QStringList{"build", "-o", "OUT", "NONGZIP"} << 1 << "gzip";
  QTest::newRow("output folder missing")
      << QStringList{"build", "-o", "NOFOLDER", ita} << 1 << "la cartella non esiste. Nessun file";
  QTest::newRow("record 3 too long")
      << QStringList{"build", "--fonte", QString(130, u'f'), "-o", "OUT", ita} << 1 << "record 3";
}

void TestStrumento::buildErrori() {
  QFETCH(QStringList, argomenti);
  QFETCH(int, codice);
  QFETCH(QString, messaggio);
  QTemporaryDir d;
  Fixture::Scrivi(d.filePath("bad.tsv"), "cane\tdog\ngatto cat\n");
  Fixture::Scrivi(d.filePath("oltre-ita-eng.index"), "cane\tBAAA\tZ\n");
  Fixture::Scrivi(d.filePath("oltre-ita-eng.dict.dz"), Fixture::Gzip("cane\ndog\n"));
  Fixture::Scrivi(d.filePath("nongzip-ita-eng.index"), "cane\tA\tJ\n");
  Fixture::Scrivi(d.filePath("nongzip-ita-eng.dict.dz"), "cane\ndog\n");
  const QString dati = d.filePath("copia-ita-eng.dict.dz");
  Fixture::Scrivi(d.filePath("copia-ita-eng.index"),
                  Fixture::Leggi(dir_.filePath("prova-ita-eng.index")));
  Fixture::Scrivi(dati, Fixture::Leggi(dir_.filePath("prova-ita-eng.dict.dz")));
  QCOMPARE(::link(Nativo(dati), Nativo(d.filePath("fisico.dat"))), 0);
  QVERIFY(QFile::link(dati, d.filePath("simbolico.dat")));
  const QByteArray datiPrima = Fixture::Leggi(dati);
  const QStringList prima = Contenuto(d);
  for (QString& a : argomenti) {
    if (a == u"OUT") a = d.filePath("nuovo.dat");
    if (a == u"NOFOLDER") a = d.filePath("manca/nuovo.dat");
    if (a == u"BAD") a = d.filePath("bad.tsv");
    if (a == u"OLTRE") a = d.filePath("oltre-ita-eng.index");
    if (a == u"NONGZIP") a = d.filePath("nongzip-ita-eng.index");
    if (a == u"COPIA") a = d.filePath("copia-ita-eng.index");
    if (a == u"DATI") a = dati;
    if (a == u"FISICO") a = d.filePath("fisico.dat");
    if (a == u"SIMBOLICO") a = d.filePath("simbolico.dat");
  }
  const QByteArray indice = Fixture::Leggi(dir_.filePath("prova-ita-eng.index"));
  const Uscita u = Esegui(argomenti);
  QCOMPARE(u.codice, codice);
  QVERIFY2(u.err.contains(messaggio), qPrintable(u.err));
  QCOMPARE(u.out, QString());
  // Nothing new, not even a temporary file, and the inputs unchanged.
  QCOMPARE(Contenuto(d), prima);
  QCOMPARE(Fixture::Leggi(dir_.filePath("prova-ita-eng.index")), indice);
  QCOMPARE(Fixture::Leggi(dati), datiPrima);
}

void TestStrumento::sostituzioneConForce() {
  QTemporaryDir d;
  const QString uscita = d.filePath("quirlo.dat");
  Fixture::Scrivi(uscita, "voci dell'utente");
  const QString ita = dir_.filePath("prova-ita-eng.index");
  Uscita u = Esegui({"build", "-o", uscita, ita});
  QCOMPARE(u.codice, 2);
  QVERIFY2(u.err.contains("--force"), qPrintable(u.err));
  QCOMPARE(Fixture::Leggi(uscita), QByteArray("voci dell'utente"));
  u = Esegui({"build", "--force", "-o", uscita, ita});
  QCOMPARE(u.codice, 0);
  QCOMPARE(Record(uscita).size(), 3 + 7);
  QCOMPARE(Contenuto(d), QStringList{"quirlo.dat"});
}

// The repair command that check advises works when pasted into a shell as it
// stands, whatever the folder is called.
void TestStrumento::consiglioDiRiparazione_data() {
  QTest::addColumn<QString>("cartella");
  QTest::newRow("plain") << "quirlo";
  QTest::newRow("space and quote") << "cartella d'Anna";
  QTest::newRow("shell characters") << "$HOME `ls` \\ \"*\" ;x";
}

void TestStrumento::consiglioDiRiparazione() {
  QFETCH(QString, cartella);
  QTemporaryDir d;
  QVERIFY(QDir(d.path()).mkdir(cartella));
  const QString file = d.filePath(cartella + QStringLiteral("/mio.dat"));
  const QByteArray buono = Fixture::File(Fixture::Dizionario(kVociPiccolo));
  Fixture::Scrivi(file, buono + QByteArray(17, 'x'));
  const Uscita u = Esegui({"check", file});
  QCOMPARE(u.codice, 1);
  const qsizetype inizio = u.err.indexOf(u"«quirlo-tool repair ");
  QVERIFY2(inizio >= 0, qPrintable(u.err));
  const qsizetype fine = u.err.indexOf(u'»', inizio);
  const QString comando = u.err.mid(inizio + 1, fine - inizio - 1);
  QProcess shell;
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(QUIRLO_TOOL)).absolutePath() +
                                              u':' + ambiente.value(QStringLiteral("PATH")));
  shell.setProcessEnvironment(ambiente);
  // Pasted in another folder: the copy goes beside the file all the same,
  // never where the shell happens to be (once the source tree).
  QTemporaryDir altrove;
  shell.setWorkingDirectory(altrove.path());
  shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), comando});
  QVERIFY(shell.waitForFinished(30000));
  QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0,
           qPrintable(comando + u'\n' + QString::fromUtf8(shell.readAllStandardError())));
  QCOMPARE(Fixture::Leggi(d.filePath(cartella + QStringLiteral("/quirlo-riparato.dat"))), buono);
  QCOMPARE(Fixture::Leggi(file), buono + QByteArray(17, 'x'));
  QCOMPARE(Fixture::Contenuto(altrove.path()), QStringList{});
}

void TestStrumento::check_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("opzioni");
  QTest::addColumn<int>("codice");
  QTest::addColumn<QStringList>("righe");
  const QByteArray buono = Fixture::File(Fixture::Dizionario(kVociPiccolo));
  const QByteArray quinto = ConLunghezze(Fixture::Slot(kVociPiccolo[1]), 1, 500);
  QTest::newRow("good dictionary")
      << buono << QStringList() << 0
      << QStringList{"Record: 7 (3 d'intestazione e 4 voci)", "Lingue: «Italiano» e «Inglese»",
                     "Autore: «Autore di prova»", "Voci distribuite (record 2): «4»",
                     "Nessun danno trovato."};
  QTest::newRow("added entries counted")
      << Fixture::File(Fixture::Dizionario(kVociPiccolo, "A", 2)) << QStringList() << 0
      << QStringList{"Voci aggiunte dopo la distribuzione: 2"};
  QTest::newRow("malformed slot, with its lengths")
      << buono.left(4 * 128) + quinto + buono.mid(5 * 128) << QStringList() << 1
      << QStringList{"record 5: danneggiato, le lunghezze dei campi (5, 500, -)"};
  QTest::newRow("trailing partial slot") << buono + QByteArray(17, 'x') << QStringList() << 1
                                         << QStringList{"17 byte finali, dopo il record 7"};
  QTest::newRow("record 2 not a count")
      << Fixture::File(Fixture::Dizionario(kVociPiccolo, "A", 9)) << QStringList() << 1
      << QStringList{"indica 9 voci distribuite, ma il file ne ha 4"};
  QTest::newRow("export file") << Fixture::File(kVociPiccolo) << QStringList{"--esportazione"} << 0
                               << QStringList{"Record: 4 (file di esportazione"};
  // A file that lost its header: the first entries the user added stand as records 1 to 3.
  QList<Voce> casa;
  for (int i = 0; i < 5; ++i)
    casa.append({QStringLiteral("casa%1").arg(i), QStringLiteral("house%1").arg(i),
                 QStringLiteral("nota%1").arg(i)});
  QTest::newRow("first three records are entries casa0 to casa2")
      << Fixture::File(casa) << QStringList() << 1
      << QStringList{"il record 1 non contiene i nomi di due lingue ma «casa0» e «house0»",
                     "il record 2 non contiene un numero di voci scritto in cifre ma «casa1»",
                     "i record 1-3 sembrano voci"};
  QList<Voce> spedito = Fixture::Dizionario(kVociPiccolo, "Progetto Quirlo");
  spedito[2] = {"FreeDict ita-eng 0.2 + FreeDict eng-ita 0.1", "GNU GPL 2.0 o successiva", {}};
  QTest::newRow("shipped kind of header")
      << Fixture::File(spedito) << QStringList() << 0
      << QStringList{"Fonte (record 3): «FreeDict ita-eng 0.2 + FreeDict eng-ita 0.1»",
                     "Nessun danno trovato."};
  QTest::newRow("header the program completes, then an entry")
      << Fixture::File({{"Italiano", "Inglese", {}}, {"0", {}, {}}, {}, {"casa", "house", {}}})
      << QStringList() << 0 << QStringList{"Voci aggiunte dopo la distribuzione: 1"};
  QTest::newRow("record 2 a word, not a count")
      << Fixture::File(Fixture::ConRecord2(kVociPiccolo, "gatto")) << QStringList() << 1
      << QStringList{"il record 2 non contiene un numero di voci scritto in cifre ma «gatto»"};
  QTest::newRow("too short for a dictionary")
      << Fixture::File(kVociPiccolo.mid(0, 2)) << QStringList() << 1
      << QStringList{"non ha i 3 record d'intestazione"};
  // A power cut between an append's write and its flush leaves a slot of zeros.
  QTest::newRow("slot of zeros after the shipped entries")
      << buono + QByteArray(128, '\0') << QStringList() << 1
      << QStringList{"Voci aggiunte dopo la distribuzione: 1",
                     "record 8: voce aggiunta vuota, senza nessun testo"};
  // The editor's empty entry carries the filler of its buffer; it reads the same.
  QByteArray conRiempitivo = Fixture::Slot(Voce{});
  conRiempitivo.replace(6, 5, "resto");
  QTest::newRow("empty added entries among others, one with filler")
      << Fixture::File(
             Fixture::Dizionario(kVociPiccolo + QList<Voce>{{}, {"pesce", "fish", {}}}, "A", 4)) +
             conRiempitivo
      << QStringList() << 1 << QStringList{"record 8, 10: 2 voci aggiunte vuote"};
  QTest::newRow("an added entry with only a note is no empty entry")
      << buono + Fixture::Slot({{}, {}, "solo una nota"}) << QStringList() << 0
      << QStringList{"Nessun danno trovato."};
  QTest::newRow("empty shipped entry is the shipped data")
      << Fixture::File(Fixture::Dizionario({kVociPiccolo[0], {}, kVociPiccolo[1]}, "A", 3))
      << QStringList() << 0 << QStringList{"Nessun danno trovato."};
  QTest::newRow("empty entry in an export, all of whose entries are added")
      << Fixture::File({kVociPiccolo[0], {}}) << QStringList{"--esportazione"} << 1
      << QStringList{"record 2: voce aggiunta vuota"};
}

void TestStrumento::check() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, opzioni);
  QFETCH(int, codice);
  QFETCH(QStringList, righe);
  QTemporaryDir d;
  Fixture::Scrivi(d.filePath("x.dat"), file);
  const Uscita u = Esegui(QStringList{"check"} + opzioni + QStringList{d.filePath("x.dat")});
  QCOMPARE(u.codice, codice);
  for (const QString& r : righe) QVERIFY2(u.out.contains(r), qPrintable(u.out));
  QVERIFY2((codice == 1) == u.out.contains("Problemi trovati"), qPrintable(u.out));
  QCOMPARE(Fixture::Leggi(d.filePath("x.dat")), file);
}

void TestStrumento::dumpBuildStessiByte_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::newRow("built from dictd") << Fixture::Leggi(dictd_);
  QList<Voce> strane{
      {"back\\slash", "tab\there", "line\r\nbreak, lone \r and \n"},
      {"", " edge spaces ", "\\n is not a break"},
      {QString(QChar(0x81)) + QStringLiteral("undefined byte"), "€ “quotes” – dash", {}},
      {"cane", "dog", {}},
      {"cane", "dog", "repeated pair, kept in a dump"},
      {QString(60, u'à'), QString(62, u'b'), {}},
  };
  QTest::newRow("escapes, repeats, added entries")
      << Fixture::File(Fixture::Dizionario(strane, "Autore\tcon tab", 3));
  // A line of the text that begins with # is a comment or a header line.
  QList<Voce> cancelletto{
      {"#hashtag", "#hashtag", "#nota"},
      {"#@record1", "header look-alike", {}},
      {"#", "# ", " #"},
  };
  QTest::newRow("terms that begin with #")
      << Fixture::File(Fixture::Dizionario(cancelletto, "Autore", 1));
}

void TestStrumento::dumpBuildStessiByte() {
  QFETCH(QByteArray, file);
  QTemporaryDir d;
  Fixture::Scrivi(d.filePath("a.dat"), file);
  Uscita u = Esegui({"dump", d.filePath("a.dat"), "-o", d.filePath("a.tsv")});
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  u = Esegui({"build", "-o", d.filePath("b.dat"), d.filePath("a.tsv")});
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  QCOMPARE(Fixture::Leggi(d.filePath("b.dat")).toHex(' '), file.toHex(' '));
}

void TestStrumento::dumpSuStdout() {
  QTemporaryDir d;
  Uscita u = Esegui({"dump", dictd_, "-o", d.filePath("a.tsv")});
  QCOMPARE(u.codice, 0);
  const Uscita s = Esegui({"dump", dictd_});
  QCOMPARE(s.codice, 0);
  QCOMPARE(s.out.toUtf8(), Fixture::Leggi(d.filePath("a.tsv")));
  QVERIFY(s.out.contains("cane\tscoundrel\tn, masc; fig.; offensive\n"));
  // "-o -" is standard output too, and names no file.
  Condizioni c;
  c.cartella = d.path();
  const Uscita t = Esegui({"dump", dictd_, "-o", "-"}, c);
  QCOMPARE(t.codice, 0);
  QCOMPARE(t.out, s.out);
  QVERIFY(!QFile::exists(d.filePath("-")));
  // A damaged file is refused, pointing to repair.
  Fixture::Scrivi(d.filePath("rotto.dat"), Fixture::Leggi(dictd_) + "xx");
  u = Esegui({"dump", d.filePath("rotto.dat"), "-o", d.filePath("rotto.tsv")});
  QCOMPARE(u.codice, 1);
  QVERIFY2(u.err.contains("quirlo-tool repair"), qPrintable(u.err));
  QVERIFY(!QFile::exists(d.filePath("rotto.tsv")));
}

// The worked example of docs/formato-testo.md and docs/formato-dizionario.md:
// the text builds exactly these slots, and their dump is the same text.
void TestStrumento::esempioDelFormato() {
  const QByteArray testo =
      "# Voci di esempio.dat scritte da quirlo-tool dump: italiano, tabulazione, inglese, "
      "tabulazione, nota.\n"
      "#@record1\tItaliano\tInglese\tAnna Neri\n"
      "#@record2\t1\t\\-\t\\-\n"
      "#@record3\tesempio.tsv\t\\-\t\\-\n"
      "casa\thouse\t\\-\n"
      "cane\tdog\t\\-\n"
      "citt\xc3\xa0\tcity\tuna riga\\nun'altra\n";
  QByteArray attesi;
  for (const char* inizio : {
           "0800 4974616c69616e6f 0700 496e676c657365 0900 416e6e61204e657269",
           "0100 31 0000 0000",
           "0b00 6573656d70696f2e747376 0000 0000",
           "0400 63617361 0500 686f757365 0000",
           "0400 63616e65 0300 646f67 0000",
           "0500 63697474e0 0400 63697479 1200 756e612072696761 0d0a 756e27616c747261",
       })
    attesi += QByteArray::fromHex(inizio).leftJustified(kDimensioneSlot, '\0');
  QTemporaryDir d;
  Fixture::Scrivi(d.filePath("esempio.tsv"), testo);
  Uscita u = Esegui({"build", "-o", d.filePath("esempio.dat"), d.filePath("esempio.tsv")});
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  QCOMPARE(Fixture::Leggi(d.filePath("esempio.dat")).toHex(' '), attesi.toHex(' '));
  u = Esegui({"dump", d.filePath("esempio.dat")});
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  QCOMPARE(u.out.toUtf8(), testo);
}

void TestStrumento::repair_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("numero");  // the damaged record
  QTest::addColumn<Voce>("riparato");
  QTest::addColumn<int>("record");  // records in the repaired copy
  QTest::addColumn<QString>("messaggio");
  const QByteArray buono = Fixture::File(Fixture::Dizionario(kVociPiccolo));
  const auto Danneggia = [&](int n, int campo, int lunghezza, const Voce& v) {
    QByteArray f = buono;
    f.replace((n - 1) * 128, 128, ConLunghezze(Fixture::Slot(v), campo, lunghezza));
    return f;
  };
  const Voce lunga{"abc", QString(100, u'z'), {}};
  QTest::newRow("first length past the slot: its text up to 122 bytes")
      << Danneggia(5, 0, 400, lunga)
      << 5
      // The length of Ing (100: "d", 0) is read as text too.
      << Voce{"abcd" + QString(1, QChar(0)) + QString(100, u'z') + QString(17, QChar(0)), {}, {}}
      << 7 << "Record 5 riparato: Ita";
  QTest::newRow("second length past the slot")
      << Danneggia(6, 1, 300, lunga) << 6
      << Voce{"abc", QString(100, u'z') + QString(19, QChar(0)), {}} << 7
      << "(119 byte dei 300 indicati)";
  QTest::newRow("header record 1 damaged keeps its place")
      << Danneggia(1, 2, 200, {"Italiano", "Inglese", "Autore di prova"}) << 1
      << Voce{"Italiano", "Inglese", "Autore di prova" + QString(92, QChar(0))} << 7
      << "Record 1 riparato";
  QTest::newRow("trailing partial slot dropped")
      << buono + QByteArray(40, 'q') << 7 << kVociPiccolo[3] << 7 << "40 byte finali";
}

void TestStrumento::repair() {
  QFETCH(QByteArray, file);
  QFETCH(int, numero);
  QFETCH(Voce, riparato);
  QFETCH(int, record);
  QFETCH(QString, messaggio);
  QTemporaryDir d;
  Fixture::Scrivi(d.filePath("rotto.dat"), file);
  Uscita u = Esegui({"repair", d.filePath("rotto.dat"), "-o", d.filePath("ok.dat")});
  QCOMPARE(u.codice, 0);
  QVERIFY2(u.err.contains(messaggio), qPrintable(u.err));
  QCOMPARE(Fixture::Leggi(d.filePath("rotto.dat")), file);
  const QList<Voce> r = Record(d.filePath("ok.dat"));
  QCOMPARE(r.size(), record);
  QCOMPARE(r[numero - 1], riparato);
  // Every other record stays at its number.
  const QList<Voce> attesi = Fixture::Dizionario(kVociPiccolo);
  for (int n = 1; n <= record; ++n)
    if (n != numero) QCOMPARE(r[n - 1], attesi[n - 1]);
  u = Esegui({"check", d.filePath("ok.dat")});
  QVERIFY2(u.codice == 0, qPrintable(u.out));
}

void TestStrumento::repairVociVuote_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("opzioni");
  QTest::addColumn<QList<Voce>>("attesi");  // the repaired copy's records
  QTest::addColumn<QString>("messaggio");
  const QList<Voce> pesce{{"pesce", "fish", {}}};
  const QList<Voce> diz = Fixture::Dizionario(kVociPiccolo);
  const QByteArray zeri(128, '\0');
  QTest::newRow("slot of zeros at the end left out")
      << Fixture::File(diz) + zeri << QStringList() << diz
      << "lasciate fuori: record 8 (1 in tutto). Per tenerle";
  QTest::newRow("empty entries in the middle: the entry after them moves up")
      << Fixture::File(Fixture::Dizionario(kVociPiccolo + QList<Voce>{{}, {}} + pesce, "A", 4))
      << QStringList() << Fixture::Dizionario(kVociPiccolo + pesce, "A", 4)
      << "record 8, 9 (2 in tutto). La voce che le seguiva sale di numero.";
  QTest::newRow("--tieni-vuote keeps them at their numbers")
      << Fixture::File(diz) + zeri + Fixture::File(pesce) << QStringList{"--tieni-vuote"}
      << diz + QList<Voce>{{}} + pesce << "tenute al loro numero, con --tieni-vuote: record 8";
  QTest::newRow("an empty shipped entry stays, the added one goes")
      << Fixture::File(Fixture::Dizionario({kVociPiccolo[0], {}, kVociPiccolo[1]}, "A", 3)) + zeri
      << QStringList() << Fixture::Dizionario({kVociPiccolo[0], {}, kVociPiccolo[1]}, "A", 3)
      << "record 7 (1 in tutto)";
  // Without a count the shipped entries cannot be told from the added ones.
  QTest::newRow("record 2 no count: nothing left out")
      << Fixture::File(Fixture::ConRecord2(kVociPiccolo, "-2")) + zeri << QStringList()
      << Fixture::ConRecord2(kVociPiccolo, "-2") + QList<Voce>{{}} << "Nessun danno trovato: «";
  // The trailing partial slot of a cut append follows the zeros of an earlier one.
  QTest::newRow("with a trailing partial slot")
      << Fixture::File(diz) + zeri + QByteArray(50, 'x') << QStringList() << diz
      << "50 byte finali dopo il record 8";
}

void TestStrumento::repairVociVuote() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, opzioni);
  QFETCH(QList<Voce>, attesi);
  QFETCH(QString, messaggio);
  QTemporaryDir d;
  Fixture::Scrivi(d.filePath("vuote.dat"), file);
  Uscita u = Esegui(QStringList{"repair"} + opzioni +
                    QStringList{d.filePath("vuote.dat"), "-o", d.filePath("ok.dat")});
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  QVERIFY2(u.err.contains(messaggio), qPrintable(u.err));
  QCOMPARE(Record(d.filePath("ok.dat")), attesi);
  QCOMPARE(Fixture::Leggi(d.filePath("vuote.dat")), file);
  // What check advised is what repair did: the copy it names is sound.
  u = Esegui({"check", d.filePath("vuote.dat")});
  QCOMPARE(u.codice, 1);
  if (opzioni.isEmpty() && !messaggio.startsWith("Nessun")) {
    QVERIFY2(u.err.contains("«quirlo-tool repair "), qPrintable(u.err));
    u = Esegui({"check", d.filePath("ok.dat")});
    QVERIFY2(u.codice == 0, qPrintable(u.out));
  }
}

void TestStrumento::merge() {
  QTemporaryDir d;
  // Shipped with 3 entries; the user added the 4th.
  Fixture::Scrivi(d.filePath("quirlo.dat"),
                  Fixture::File(Fixture::Dizionario(kVociPiccolo, "Autore di prova", 3)));
  Fixture::Scrivi(d.filePath("Export1.dat"),
                  Fixture::File({{"gatto", "cat", "again"}, {"uccello", "bird", {}}}));
  Fixture::Scrivi(d.filePath("Export2.dat"), Fixture::File({{"uccello", "bird", {}},
                                                            {"pesce", "fish", {}},
                                                            {"pesce", "fish", "twice"},
                                                            {"Pesce", "fish", {}}}));
  const QString nuovo = d.filePath("nuovo.dat");
  const Uscita u = Esegui({"merge", d.filePath("quirlo.dat"), d.filePath("Export1.dat"),
                           d.filePath("Export2.dat"), "-o", nuovo});
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  QVERIFY2(u.err.contains("Export1.dat: 1 voci aggiunte, 1 già presenti"), qPrintable(u.err));
  QVERIFY2(u.err.contains("Export2.dat: 2 voci aggiunte, 2 già presenti"), qPrintable(u.err));
  QList<Voce> attesi = Fixture::Dizionario(kVociPiccolo + QList<Voce>{{"uccello", "bird", {}},
                                                                      {"pesce", "fish", {}},
                                                                      {"Pesce", "fish", {}}});
  QCOMPARE(Record(nuovo), attesi);
  QCOMPARE(Record(nuovo)[1].Ita, QStringLiteral("7"));

  // The merged file is all shipped: its export finds nothing.
  ApriFile(1, nuovo);
  QCOMPARE(EsportaVociAggiunte(1, RecordNelFile(1), d.filePath("Export3.dat")), 0);
  ChiudiFile(1);
  QVERIFY(!QFile::exists(d.filePath("Export3.dat")));
}

void TestStrumento::mergeRifiutaDanni() {
  QTemporaryDir d;
  Fixture::Scrivi(d.filePath("quirlo.dat"), Fixture::File(Fixture::Dizionario(kVociPiccolo)));
  Fixture::Scrivi(d.filePath("Export.dat"), Fixture::File(kVociPiccolo) + "abc");
  const QStringList prima = Contenuto(d);
  const Uscita u = Esegui(
      {"merge", d.filePath("quirlo.dat"), d.filePath("Export.dat"), "-o", d.filePath("nuovo.dat")});
  QCOMPARE(u.codice, 1);
  QVERIFY2(u.err.contains("Export.dat") && u.err.contains("repair"), qPrintable(u.err));
  QCOMPARE(Contenuto(d), prima);
}

void TestStrumento::aiutoEVersione_data() {
  QTest::addColumn<QStringList>("argomenti");
  QTest::addColumn<int>("codice");
  QTest::addColumn<QString>("testo");  // in stdout when codice is 0, in stderr otherwise
  QTest::newRow("--help lists every command")
      << QStringList{"--help"} << 0 << "quirlo-tool merge DIZIONARIO.dat EXPORT.dat...";
  QTest::newRow("--help of a command")
      << QStringList{"repair", "--help"} << 0
      << "Uso: quirlo-tool repair [--tieni-vuote] FILE.dat -o RIPARATO.dat";
  QTest::newRow("--help of cerca")
      << QStringList{"cerca", "--help"} << 0
      << "Uso: quirlo-tool cerca [--ita-ing | --ing-ita] [--forme TABELLA] [--ipa] DIZIONARIO.dat "
         "[TERMINE...]";
  QTest::newRow("--help of cerca names --ipa")
      << QStringList{"cerca", "--help"} << 0
      << "  --ipa              in fondo a ogni riga la pronuncia IPA (serve espeak-ng)";
  QTest::newRow("--help of cerca names how a term was found")
      << QStringList{"cerca", "--help"} << 0
      << "(esatto, spazi, punteggiatura, accenti, to, elisione, contrazione, forma base,\n"
         "anche forma di, espressione; dopo forma base e anche forma di, quando la tabella lo\n"
         "sa, che cosa è la forma:\n"
         "«forma base: futuro»";
  QTest::newRow("--help of anki")
      << QStringList{"anki", "--help"} << 0
      << "Uso: quirlo-tool anki [--esportazione | --termini FILE] [--entrambe] FILE.dat [-o "
         "MAZZO.txt]";
  QTest::newRow("--version") << QStringList{"--version"} << 0 << "quirlo-tool 1.2.0";
  QTest::newRow("no command") << QStringList{} << 2 << "Manca il comando";
  QTest::newRow("unknown command") << QStringList{"ripara"} << 2 << "Comando sconosciuto: ripara";
  QTest::newRow("option of another command") << QStringList{"check", "--autore", "x", "y.dat"} << 2
                                             << "Opzione sconosciuta per check: --autore";
  QTest::newRow("two files for check")
      << QStringList{"check", "a.dat", "b.dat"} << 2 << "Troppi file";
}

void TestStrumento::aiutoEVersione() {
  QFETCH(QStringList, argomenti);
  QFETCH(int, codice);
  QFETCH(QString, testo);
  const Uscita u = Esegui(argomenti);
  QCOMPARE(u.codice, codice);
  QVERIFY2((codice == 0 ? u.out : u.err).contains(testo), qPrintable(u.out + u.err));
}

void TestStrumento::tipoSbagliato_data() {
  QTest::addColumn<QStringList>("argomenti");  // placeholders of FileDiProva
  QTest::addColumn<int>("codice");
  QTest::addColumn<QString>("messaggio");  // in stderr
  QTest::addColumn<QString>("assente");    // neither in stdout nor in stderr
  // cerca: "\t" stands for any line of results.
  QTest::newRow("cerca: both directions")
      << QStringList{"cerca", "--ita-ing", "--ing-ita", "DIZ", "dog"} << 2 << "Una sola direzione"
      << "\t";
  QTest::newRow("cerca: both directions, told before the missing file")
      << QStringList{"cerca", "--ita-ing", "--ing-ita", "MANCA"} << 2 << "Una sola direzione"
      << "\t";
  QTest::newRow("cerca: no dictionary") << QStringList{"cerca"} << 2 << "Mancano dei file per cerca"
                                        << "\t";
  QTest::newRow("cerca: no dictionary, a direction only")
      << QStringList{"cerca", "--ita-ing"} << 2 << "Mancano dei file per cerca"
      << "\t";
  QTest::newRow("cerca: unknown option")
      << QStringList{"cerca", "--italiano", "DIZ", "cane"} << 2 << "Opzione sconosciuta per cerca"
      << "\t";
  QTest::newRow("cerca: --forme without its table")
      << QStringList{"cerca", "DIZ", "--forme"} << 2 << "manca il valore"
      << "\t";
  QTest::newRow("cerca: a missing dictionary")
      << QStringList{"cerca", "MANCA", "dog"} << 1 << "il file non esiste"
      << "\t";
  QTest::newRow("cerca: a missing table given with --forme")
      << QStringList{"cerca", "--forme", "MANCA", "DIZ", "dog"} << 1 << "il file non esiste"
      << "\t";
  QTest::newRow("cerca: a word list given as the table")
      << QStringList{"cerca", "--forme", "TSV", "DIZ", "dog"} << 1
      << "non è una tabella delle forme"
      << "\t";
  QTest::newRow("cerca: an export in place of the dictionary")
      << QStringList{"cerca", "EXP", "dog"} << 1 << "quirlo-tool merge"
      << "\t";
  QTest::newRow("cerca: a plain text file in place of the dictionary")
      << QStringList{"cerca", "TESTO", "dog"} << 1 << "non è un dizionario"
      << "\t";
  QTest::newRow("merge: a whole dictionary in place of an export")
      << QStringList{"merge", "DIZ", "ALTRO", "-o", "OUT"} << 1 << "è un dizionario intero"
      << "voci aggiunte";
  QTest::newRow("merge: a word list in place of an export")
      << QStringList{"merge", "DIZ", "TSV", "-o", "OUT"} << 1 << "sembra un file di testo"
      << "repair";
  QTest::newRow("merge: a word list in place of the dictionary")
      << QStringList{"merge", "TSV", "EXP", "-o", "OUT"} << 1 << "sembra un file di testo"
      << "repair";
  QTest::newRow("merge: an export in place of the dictionary")
      << QStringList{"merge", "EXP", "DIZ", "-o", "OUT"} << 1 << "i record 1-3 sembrano voci"
      << "voci aggiunte";
  QTest::newRow("dump: an export without --esportazione")
      << QStringList{"dump", "EXP"} << 1 << "quirlo-tool dump --esportazione"
      << "#@record";
  QTest::newRow("dump -o: an export without --esportazione")
      << QStringList{"dump", "EXP", "-o", "OUT"} << 1 << "quirlo-tool dump --esportazione"
      << "voci scritte";
  QTest::newRow("check: an export without --esportazione")
      << QStringList{"check", "EXP"} << 1 << "quirlo-tool check --esportazione"
      << "repair";
  QTest::newRow("check: a plain text file")
      << QStringList{"check", "TESTO"} << 1 << "non è un dizionario"
      << "repair";
  QTest::newRow("check: a missing file")
      << QStringList{"check", "MANCA"} << 1 << "il file non esiste"
      << "Uso:";
  QTest::newRow("dump: a missing file")
      << QStringList{"dump", "MANCA", "-o", "OUT"} << 1 << "il file non esiste"
      << "Uso:";
  QTest::newRow("merge: a folder as an export")
      << QStringList{"merge", "DIZ", "CARTELLA", "-o", "OUT"} << 1 << "non è un file normale"
      << "Uso:";
  QTest::newRow("unknown option: one line and where the help is")
      << QStringList{"check", "--forza", "DIZ"} << 2 << "quirlo-tool check --help"
      << "Uso:";
  QTest::newRow("too many files: one line and where the help is")
      << QStringList{"check", "DIZ", "EXP"} << 2 << "quirlo-tool check --help"
      << "Uso:";
  QTest::newRow("anki: an export without --esportazione")
      << QStringList{"anki", "EXP"} << 1 << "quirlo-tool anki --esportazione"
      << "#separator";
  QTest::newRow("anki: a plain text file")
      << QStringList{"anki", "TESTO", "-o", "OUT"} << 1 << "non è un dizionario"
      << "voci scritte";
  QTest::newRow("anki: --termini in an export")
      << QStringList{"anki", "--esportazione", "--termini", "TSV", "EXP"} << 2
      << "quirlo-tool merge"
      << "#separator";
  QTest::newRow("anki: a direction without --termini")
      << QStringList{"anki", "--ita-ing", "DIZ"} << 2 << "--ita-ing vale solo con --termini"
      << "#separator";
  QTest::newRow("anki: both directions")
      << QStringList{"anki", "--ita-ing", "--ing-ita", "--termini", "TSV", "DIZ"} << 2
      << "Una sola direzione"
      << "#separator";
  QTest::newRow("anki: a missing terms file")
      << QStringList{"anki", "--termini", "MANCA", "DIZ"} << 1 << "il file non esiste"
      << "#separator";
  QTest::newRow("anki: a word list given as the table")
      << QStringList{"anki", "--termini", "TSV", "--forme", "TSV", "DIZ"} << 1
      << "non è una tabella delle forme"
      << "#separator";
  QTest::newRow("anki: an existing output without --force")
      << QStringList{"anki", "DIZ", "-o", "ALTRO"} << 2 << "non viene sostituito senza --force"
      << "voci scritte";
  QTest::newRow("build -o - refused")
      << QStringList{"build", "-o", "-", "TSV"} << 2 << "standard output"
      << "creato";
  QTest::newRow("repair -o - refused")
      << QStringList{"repair", "DIZ", "-o", "-"} << 2 << "standard output"
      << "Copia";
  QTest::newRow("merge -o - refused")
      << QStringList{"merge", "DIZ", "EXP", "-o", "-"} << 2 << "standard output"
      << "creato";
}

void TestStrumento::tipoSbagliato() {
  QFETCH(QStringList, argomenti);
  QFETCH(int, codice);
  QFETCH(QString, messaggio);
  QFETCH(QString, assente);
  QTemporaryDir d;
  const QHash<QString, QString> file = FileDiProva(d.path());
  const QStringList prima = Contenuto(d);
  Condizioni c;
  c.cartella = d.path();
  const Uscita u = Esegui(ConFile(argomenti, file), c);
  QCOMPARE(u.codice, codice);
  QVERIFY2(u.err.contains(messaggio), qPrintable(u.err));
  QVERIFY2(!(u.out + u.err).contains(assente), qPrintable(u.out + u.err));
  // One line that says what is wrong, and for a wrong use where the help is.
  QVERIFY2(u.err.trimmed().split(u'\n').size() <= 2, qPrintable(u.err));
  QCOMPARE(Contenuto(d), prima);
}

void TestStrumento::uscitaInUso_data() {
  QTest::addColumn<QStringList>("argomenti");  // OUT: the dictionary a running Quirlo holds
  QTest::newRow("build") << QStringList{"build", "--force", "-o", "OUT", "TSV"};
  QTest::newRow("merge") << QStringList{"merge", "--force", "DIZ", "EXP", "-o", "OUT"};
  QTest::newRow("repair") << QStringList{"repair", "--force", "DIZ", "-o", "OUT"};
  QTest::newRow("dump") << QStringList{"dump", "--force", "DIZ", "-o", "OUT"};
}

void TestStrumento::uscitaInUso() {
  QFETCH(QStringList, argomenti);
  QTemporaryDir d;
  const QHash<QString, QString> file = FileDiProva(d.path());
  Fixture::Scrivi(file["OUT"], Fixture::File(Fixture::Dizionario({{"mia", "mine", {}}})));
  const QByteArray prima = Fixture::Leggi(file["OUT"]);
  const QStringList nomi = Contenuto(d);
  // Locked as the running program locks its dictionary: flock on a descriptor
  // of another open of the file.
  const int fd = ::open(Nativo(file["OUT"]), O_RDONLY | O_CLOEXEC);
  QVERIFY(fd >= 0);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    QFAIL("flock");
  }
  Uscita u = Esegui(ConFile(argomenti, file));
  ::close(fd);
  QCOMPARE(u.codice, 1);
  QVERIFY2(u.err.contains("chiudete Quirlo"), qPrintable(u.err));
  QCOMPARE(Fixture::Leggi(file["OUT"]), prima);
  QCOMPARE(Contenuto(d), nomi);
  // Once Quirlo has closed, the same command works.
  u = Esegui(ConFile(argomenti, file));
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  QVERIFY(Fixture::Leggi(file["OUT"]) != prima);
}

void TestStrumento::stdoutNonScrivibile_data() {
  QTest::addColumn<QStringList>("argomenti");
  QTest::addColumn<int>("stdoutFile");
  QTest::addColumn<QString>("motivo");
  const int pieno = static_cast<int>(Condizioni::Stdout::DiscoPieno);
  const int chiuso = static_cast<int>(Condizioni::Stdout::Chiuso);
  // GRANDE dumps to more than the standard library's buffer holds.
  QTest::newRow("dump to a full disk")
      << QStringList{"dump", "GRANDE"} << pieno << "il disco è pieno";
  QTest::newRow("dump -o - to a full disk")
      << QStringList{"dump", "GRANDE", "-o", "-"} << pieno << "il disco è pieno";
  QTest::newRow("dump with standard output closed")
      << QStringList{"dump", "GRANDE"} << chiuso << "lo standard output è chiuso";
  QTest::newRow("check to a full disk")
      << QStringList{"check", "DIZ"} << pieno << "il disco è pieno";
  QTest::newRow("cerca to a full disk")
      << QStringList{"cerca", "GRANDE", "eng1"} << pieno << "il disco è pieno";
  QTest::newRow("help to a full disk") << QStringList{"--help"} << pieno << "il disco è pieno";
  QTest::newRow("help of a command, standard output closed")
      << QStringList{"dump", "--help"} << chiuso << "lo standard output è chiuso";
}

void TestStrumento::stdoutNonScrivibile() {
  QFETCH(QStringList, argomenti);
  QFETCH(int, stdoutFile);
  QFETCH(QString, motivo);
  QTemporaryDir d;
  QHash<QString, QString> file = FileDiProva(d.path());
  Fixture::Scrivi(file["GRANDE"], Fixture::File(Fixture::DizionarioNumerato(500)));
  Condizioni c;
  c.stdoutFile = static_cast<Condizioni::Stdout>(stdoutFile);
  c.cartella = d.path();
  const Uscita u = Esegui(ConFile(argomenti, file), c);
  QCOMPARE(u.codice, 1);
  QVERIFY2(u.err.contains("Impossibile scrivere sullo standard output: " + motivo),
           qPrintable(u.err));
}

void TestStrumento::troppiRecord_data() {
  QTest::addColumn<QStringList>("argomenti");  // GRANDE: a sparse file of 2 GiB
  QTest::newRow("repair") << QStringList{"repair", "GRANDE", "-o", "OUT"};
  QTest::newRow("merge, as the dictionary") << QStringList{"merge", "GRANDE", "EXP", "-o", "OUT"};
  QTest::newRow("merge, as an export") << QStringList{"merge", "DIZ", "GRANDE", "-o", "OUT"};
  QTest::newRow("dump") << QStringList{"dump", "GRANDE", "-o", "OUT"};
  QTest::newRow("dump of an export") << QStringList{"dump", "--esportazione", "GRANDE"};
  QTest::newRow("check") << QStringList{"check", "GRANDE"};
  QTest::newRow("cerca") << QStringList{"cerca", "GRANDE", "dog"};
}

void TestStrumento::troppiRecord() {
  QFETCH(QStringList, argomenti);
  QTemporaryDir d;
  QHash<QString, QString> file = FileDiProva(d.path());
  {
    QFile grande(file["GRANDE"]);
    QVERIFY(grande.open(QIODevice::WriteOnly) && grande.resize(qint64(2) << 30));
  }
  // Reading it whole would take gigabytes: the limit turns that into a crash.
  Condizioni c;
  c.attesaMs = 20000;
  c.memoria = rlim_t{512} << 20;
  const Uscita u = Esegui(ConFile(argomenti, file), c);
  QCOMPARE(u.codice, 1);
  QVERIFY2((u.out + u.err).contains("più dei 32766 record"), qPrintable(u.out + u.err));
  QVERIFY(!QFile::exists(file["OUT"]));
}

void TestStrumento::bombaGzip_data() {
  QTest::addColumn<int>("mebibyte");  // of zeros the .dict.dz expands to
  QTest::addColumn<int>("memoria");   // MiB of address space the tool may take; 0: no limit
  QTest::addColumn<QString>("messaggio");
  QTest::newRow("far past what a dictionary could hold") << 80 << 0 << "si espande oltre i 64 MiB";
  QTest::newRow("within the bound, memory runs out") << 60 << 100 << "memoria insufficiente";
}

// Of many bad lines in one input, the first 20 are told with their place and
// the rest only counted, whichever reader found them.
void TestStrumento::righeSbagliateContate_data() {
  QTest::addColumn<QString>("comando");  // build, errata or forme
  QTest::addColumn<QByteArray>("riga");  // a bad line, 25 times
  QTest::addColumn<QString>("ventesima");
  QTest::addColumn<QString>("ventunesima");
  QTest::newRow("entries of build") << "build" << QByteArray("\xff\tdog\t\n")
                                    << "elenco.tsv, riga 20: il testo non è in UTF-8"
                                    << "elenco.tsv, riga 21:";
  QTest::newRow("errata") << "errata" << QByteArray("togli\tparte\n") << "errata.tsv:20: servono"
                          << "errata.tsv:21:";
  QTest::newRow("list of forms") << "forme" << QByteArray("can\xe8\tcane\n")
                                 << "elenco.tsv, riga 20: il testo non è in UTF-8"
                                 << "elenco.tsv, riga 21:";
}

void TestStrumento::righeSbagliateContate() {
  QFETCH(QString, comando);
  QFETCH(QByteArray, riga);
  QFETCH(QString, ventesima);
  QFETCH(QString, ventunesima);
  QTemporaryDir d;
  const QString elenco = d.filePath("elenco.tsv"), errata = d.filePath("errata.tsv");
  Fixture::Scrivi(comando == "errata" ? errata : elenco, riga.repeated(25));
  if (comando == "errata") Fixture::Scrivi(elenco, "cane\tdog\t\n");
  QStringList argomenti;
  if (comando == "forme")
    argomenti = {"forme", "-o", d.filePath("f.dat"), elenco};
  else if (comando == "errata")
    argomenti = {"build", "--errata", errata, "-o", d.filePath("x.dat"), elenco};
  else
    argomenti = {"build", "-o", d.filePath("x.dat"), elenco};
  const Uscita u = Esegui(argomenti);
  QCOMPARE(u.codice, 1);
  QVERIFY2(u.err.contains(ventesima), qPrintable(u.err));
  QVERIFY2(!u.err.contains(ventunesima), qPrintable(u.err));
  QVERIFY2(u.err.contains("... e altre 5 righe con errori."), qPrintable(u.err));
}

void TestStrumento::bombaGzip() {
  QFETCH(int, mebibyte);
  QFETCH(int, memoria);
  QFETCH(QString, messaggio);
  if (memoria && kSenzaLimiteDiMemoria)
    QSKIP("Memory running out needs an address-space limit, which a sanitizer build cannot take");
  QTemporaryDir d;
  Fixture::Scrivi(d.filePath("bomba-ita-eng.dict.dz"), Fixture::Gzip(QByteArray(1 << 20, '\0'), mebibyte));
  Fixture::Scrivi(d.filePath("bomba-ita-eng.index"), "cane\tA\tJ\n");
  QVERIFY(QFileInfo(d.filePath("bomba-ita-eng.dict.dz")).size() < 1 << 20);
  Condizioni c;
  c.memoria = rlim_t(memoria) << 20;
  const Uscita u =
      Esegui({"build", "-o", d.filePath("q.dat"), d.filePath("bomba-ita-eng.index")}, c);
  QCOMPARE(u.codice, 1);
  QVERIFY2(u.err.contains(messaggio), qPrintable(u.err));
  QVERIFY(!QFile::exists(d.filePath("q.dat")));
}

void TestStrumento::ingressoNonNormale_data() {
  QTest::addColumn<QStringList>("argomenti");
  QTest::addColumn<QString>("messaggio");
  QTest::newRow("a FIFO as the .dict.dz beside an index")
      << QStringList{"build", "-o", "OUT", "fifo-ita-eng.index"} << "fifo-ita-eng.dict.dz";
  QTest::newRow("a .dict linked to /dev/zero")
      << QStringList{"build", "-o", "OUT", "zero-ita-eng.index"} << "zero-ita-eng.dict";
  QTest::newRow("a word list linked to /dev/zero")
      << QStringList{"build", "-o", "OUT", "zero.tsv"} << "zero.tsv";
  QTest::newRow("a FIFO to check") << QStringList{"check", "fifo.dat"} << "fifo.dat";
  QTest::newRow("a FIFO as an export to merge")
      << QStringList{"merge", "DIZ", "fifo.dat", "-o", "OUT"} << "fifo.dat";
  QTest::newRow("a FIFO as the dictionary to search")
      << QStringList{"cerca", "fifo.dat", "cane"} << "fifo.dat";
  QTest::newRow("a FIFO as the table of forms")
      << QStringList{"cerca", "--forme", "fifo.dat", "DIZ", "cane"} << "fifo.dat";
}

void TestStrumento::ingressoNonNormale() {
  QFETCH(QStringList, argomenti);
  QFETCH(QString, messaggio);
  QTemporaryDir d;
  QHash<QString, QString> file = FileDiProva(d.path());
  Fixture::Scrivi(d.filePath("fifo-ita-eng.index"), "cane\tA\tJ\n");
  Fixture::Scrivi(d.filePath("zero-ita-eng.index"), "cane\tA\tJ\n");
  QCOMPARE(::mkfifo(Nativo(d.filePath("fifo-ita-eng.dict.dz")), 0600), 0);
  QCOMPARE(::mkfifo(Nativo(d.filePath("fifo.dat")), 0600), 0);
  QVERIFY(QFile::link("/dev/zero", d.filePath("zero-ita-eng.dict")));
  QVERIFY(QFile::link("/dev/zero", d.filePath("zero.tsv")));
  // A watchdog for the hang, a limit for the endless read.
  Condizioni c;
  c.attesaMs = 15000;
  c.memoria = rlim_t{512} << 20;
  c.cartella = d.path();
  const Uscita u = Esegui(ConFile(argomenti, file), c);
  QCOMPARE(u.codice, 1);
  QVERIFY2(u.err.contains(messaggio) && u.err.contains("non è un file normale"), qPrintable(u.err));
  QVERIFY(!QFile::exists(file["OUT"]));
}

void TestStrumento::motivoVero_data() {
  QTest::addColumn<QStringList>("argomenti");  // OUT: a folder, or a file on a nearly full disk
  QTest::addColumn<bool>("discoPiccolo");
  QTest::addColumn<QString>("motivo");
  QTest::newRow("build -o names a folder")
      << QStringList{"build", "--force", "-o", "CARTELLA", "TSV"} << false
      << "al suo posto c'è una cartella";
  QTest::newRow("dump -o names a folder, without --force")
      << QStringList{"dump", "DIZ", "-o", "CARTELLA"} << false << "al suo posto c'è una cartella";
  QTest::newRow("repair -o names a folder")
      << QStringList{"repair", "--force", "DIZ", "-o", "CARTELLA"} << false
      << "al suo posto c'è una cartella";
  QTest::newRow("build on a disk with 16 KiB free")
      << QStringList{"build", "-o", "OUT", "LISTA"} << true << "il disco è pieno";
  QTest::newRow("dump -o on a disk with 16 KiB free")
      << QStringList{"dump", "GRANDE", "-o", "OUT"} << true << "il disco è pieno";
}

void TestStrumento::motivoVero() {
  QFETCH(QStringList, argomenti);
  QFETCH(bool, discoPiccolo);
  QFETCH(QString, motivo);
  QTemporaryDir d;
  QHash<QString, QString> file = FileDiProva(d.path());
  Fixture::Scrivi(file["GRANDE"], Fixture::File(Fixture::DizionarioNumerato(1000)));
  file["LISTA"] = d.filePath("lista.tsv");
  QByteArray lista;
  for (int i = 1; i <= 1000; ++i) lista += "ita" + QByteArray::number(i) + "\teng\n";
  Fixture::Scrivi(file["LISTA"], lista);
  Fixture::DiscoPiccolo disco(256 * 1024);
  if (discoPiccolo) {
    if (!disco.Montato()) QSKIP("a small disk needs root to mount it");
    disco.Riempi(16 * 1024);
    file["OUT"] = disco.Percorso("nuovo.dat");
  }
  const QStringList prima = Contenuto(d);
  const Uscita u = Esegui(ConFile(argomenti, file));
  QCOMPARE(u.codice, 1);
  QVERIFY2(u.err.contains(motivo), qPrintable(u.err));
  QCOMPARE(Contenuto(d), prima);
  if (discoPiccolo) QCOMPARE(Fixture::Contenuto(disco.Percorso({})), QStringList{"riempitivo"});
}

void TestStrumento::uscitaConGuasti_data() {
  QTest::addColumn<QList<Fixture::Guasto>>("guasti");
  QTest::addColumn<QString>("motivo");  // as the user reads it
  QTest::addColumn<ErroreArchivio::Causa>("causa");
  QTest::newRow("the write fails")
      << QList<Fixture::Guasto>{Fixture::ScritturaFallita(EIO)}
      << "errore di lettura o scrittura del disco" << ErroreArchivio::Causa::ErroreDisco;
  QTest::newRow("a short write, then the disk takes no more")
      << QList<Fixture::Guasto>{Fixture::ScritturaBreve(100), Fixture::ScritturaFallita(ENOSPC, 2)}
      << "il disco è pieno" << ErroreArchivio::Causa::DiscoPieno;
  QTest::newRow("the flush fails")
      << QList<Fixture::Guasto>{Fixture::SalvataggioFallito(EDQUOT)}
      << "lo spazio disponibile è esaurito" << ErroreArchivio::Causa::DiscoPieno;
  QTest::newRow("the rename fails") << QList<Fixture::Guasto>{{Guasti::Chiamata::Rinomina, EACCES}}
                                    << "accesso negato" << ErroreArchivio::Causa::AccessoNegato;
}

// The writer of the outputs, run in this process through the file layer's
// seam: the old output stays whole, no new file is left, the reason is named.
void TestStrumento::uscitaConGuasti() {
  QFETCH(QList<Fixture::Guasto>, guasti);
  QFETCH(QString, motivo);
  QFETCH(ErroreArchivio::Causa, causa);
  QTemporaryDir d;
  const QHash<QString, QString> file = FileDiProva(d.path());
  Fixture::Scrivi(file["OUT"], "il dizionario di prima");
  const QStringList prima = Contenuto(d);
  Guasti::Azzera();
  Fixture::Arma(guasti);
  const auto e = Fixture::ErroreDi([&] { Costruisci({file["TSV"]}, file["OUT"], {}); });
  const int pendenti = Guasti::Pendenti();
  Guasti::Azzera();
  QCOMPARE(pendenti, 0);
  QVERIFY(e);
  QCOMPARE(e->Motivo(), causa);
  const QString messaggio = e->Messaggio();
  QVERIFY2(messaggio.contains(motivo) && messaggio.contains("Nessun file"), qPrintable(messaggio));
  QCOMPARE(Fixture::Leggi(file["OUT"]), QByteArray("il dizionario di prima"));
  QCOMPARE(Contenuto(d), prima);
}

// The new output took the old one's place but the folder could not be
// flushed: the command fails (exit status 1) and says what became of the file.
void TestStrumento::uscitaCartellaNonSalvata() {
  QTemporaryDir d;
  const QHash<QString, QString> file = FileDiProva(d.path());
  Fixture::Scrivi(file["OUT"], "il dizionario di prima");
  Guasti::Azzera();
  Guasti::Programma(Guasti::Chiamata::SincronizzazioneCartella, EIO);
  const auto e = Fixture::ErroreDi([&] { Costruisci({file["TSV"]}, file["OUT"], {}); });
  const int pendenti = Guasti::Pendenti();
  Guasti::Azzera();
  QCOMPARE(pendenti, 0);
  QVERIFY(e);
  QCOMPARE(e->Motivo(), ErroreArchivio::Causa::ErroreDisco);
  const QString messaggio = e->Messaggio();
  QVERIFY2(messaggio.contains("Impossibile salvare su disco") &&
               messaggio.contains("errore di lettura o scrittura del disco") &&
               !messaggio.contains("Nessun file"),
           qPrintable(messaggio));
  QVERIFY(Fixture::Leggi(file["OUT"]) != QByteArray("il dizionario di prima"));
}

void TestStrumento::cerca_data() {
  QTest::addColumn<QStringList>("argomenti");  // after "cerca"; placeholders of FileDiCerca
  QTest::addColumn<QByteArray>("ingresso");    // standard input
  QTest::addColumn<int>("codice");
  QTest::addColumn<QStringList>("righe");  // standard output, line by line
  QTest::addColumn<QString>("errore");     // in standard error; empty: nothing there
  const QByteArray niente;
  QTest::newRow("found as typed, in the entry's spelling, the note's line break escaped")
      << QStringList{"DIZ", "DOG"} << niente << 0
      << QStringList{"DOG\tesatto\tdog\tcane\tanimale\\ndomestico"} << QString();
  QTest::newRow("found as typed, Italian to English")
      << QStringList{"--ita-ing", "DIZ", "casa"} << niente << 0
      << QStringList{"casa\tesatto\tcasa\thouse\t\\-"} << QString();
  QTest::newRow("spaces around, Italian")
      << QStringList{"--ita-ing", "DIZ", " casa "} << niente << 0
      << QStringList{"\\x20casa\\x20\tspazi\tcasa\thouse\t\\-"} << QString();
  QTest::newRow("spaces around, English")
      << QStringList{"DIZ", "house "} << niente << 0
      << QStringList{"house\\x20\tspazi\thouse\tcasa\t\\-"} << QString();
  QTest::newRow("accents, Italian")
      << QStringList{"--ita-ing", "DIZ", "perche"} << niente << 0
      << QStringList{"perche\taccenti\tperché\twhy\t\\-"} << QString();
  QTest::newRow("accents, English") << QStringList{"DIZ", "cafe"} << niente << 0
                                    << QStringList{"cafe\taccenti\tcafé\tcaffè\t\\-"} << QString();
  QTest::newRow("'to' put before an English verb")
      << QStringList{"DIZ", "eat"} << niente << 0 << QStringList{"eat\tto\tto eat\tmangiare\t\\-"}
      << QString();
  QTest::newRow("'to' taken off an English verb")
      << QStringList{"DIZ", "to run"} << niente << 0 << QStringList{"to run\tto\trun\tcorrere\t\\-"}
      << QString();
  QTest::newRow("Italian plural to its base")
      << QStringList{"--ita-ing", "DIZ", "cani"} << niente << 0
      << QStringList{"cani\tforma base\tcane\tdog\tanimale\\ndomestico"} << QString();
  QTest::newRow("English past to its base")
      << QStringList{"DIZ", "ran"} << niente << 0
      << QStringList{"ran\tforma base\trun\tcorrere\t\\-"} << QString();
  QTest::newRow("one form, several bases, itself in the other direction")
      << QStringList{"DIZ", "stato"} << niente << 0
      << QStringList{"stato\tesatto\tstato\tstate\t\\-", "stato\tforma base\tstare\tto stay\t\\-",
                     "stato\tforma base\tessere\tto be\t\\-"}
      << QString();
  QTest::newRow("nothing to find or suggest") << QStringList{"DIZ", "zzz"} << niente << 1
                                              << QStringList() << "Nessuna traduzione per «zzz»";
  QTest::newRow("several terms, all found")
      << QStringList{"DIZ", "dog", "eat"} << niente << 0
      << QStringList{"dog\tesatto\tdog\tcane\tanimale\\ndomestico",
                     "eat\tto\tto eat\tmangiare\t\\-"}
      << QString();
  QTest::newRow("several terms, one not found")
      << QStringList{"DIZ", "dog", "zzz", "eat"} << niente << 1
      << QStringList{"dog\tesatto\tdog\tcane\tanimale\\ndomestico",
                     "eat\tto\tto eat\tmangiare\t\\-"}
      << "Nessuna traduzione per «zzz»";
  QTest::newRow("terms given: standard input is not read")
      << QStringList{"DIZ", "dog"} << QByteArray("zzz\n") << 0
      << QStringList{"dog\tesatto\tdog\tcane\tanimale\\ndomestico"} << QString();
  QTest::newRow("standard input, every line found, CR LF too")
      << QStringList{"DIZ"} << QByteArray("dog\ncani\r\nto run") << 0
      << QStringList{"dog\tesatto\tdog\tcane\tanimale\\ndomestico",
                     "cani\tforma base\tcane\tdog\tanimale\\ndomestico",
                     "to run\tto\trun\tcorrere\t\\-"}
      << QString();
  QTest::newRow("standard input, an empty line is a term that finds nothing")
      << QStringList{"DIZ"} << QByteArray("dog\n\nhouse\n") << 1
      << QStringList{"dog\tesatto\tdog\tcane\tanimale\\ndomestico",
                     "house\tesatto\thouse\tcasa\t\\-"}
      << "Nessuna traduzione per «».";
  QTest::newRow("standard input, Italian to English, one not found")
      << QStringList{"--ita-ing", "DIZ"} << QByteArray("perche\nzzz\n") << 1
      << QStringList{"perche\taccenti\tperché\twhy\t\\-"} << "Nessuna traduzione per «zzz»";
  QTest::newRow("standard input, a line that is not UTF-8")
      << QStringList{"DIZ"} << QByteArray("dog\nperch\xe9\n") << 1
      << QStringList{"dog\tesatto\tdog\tcane\tanimale\\ndomestico"}
      << "La riga 2 dello standard input: non è testo UTF-8";
  QTest::newRow("standard input empty: no term")
      << QStringList{"DIZ"} << niente << 0 << QStringList() << QString();
  QTest::newRow("damaged record: the others searched, the damage told")
      << QStringList{"DANNI", "dog"} << niente << 1
      << QStringList{"dog\tesatto\tdog\tcane\tanimale\\ndomestico"} << "record danneggiati: 13";
}

void TestStrumento::cerca() {
  QFETCH(QStringList, argomenti);
  QFETCH(QByteArray, ingresso);
  QFETCH(int, codice);
  QFETCH(QStringList, righe);
  QFETCH(QString, errore);
  QTemporaryDir d;
  const QHash<QString, QString> file = FileDiCerca(d.path());
  const QByteArray prima = Fixture::Leggi(file["DIZ"]);
  Condizioni c;
  c.ingresso = ingresso;
  const Uscita u = Esegui(ConFile(QStringList{"cerca"} + argomenti, file), c);
  QCOMPARE(u.out, RigheDiCerca(righe));
  if (errore.isEmpty())
    QCOMPARE(u.err, QString());
  else
    QVERIFY2(u.err.contains(errore), qPrintable(u.err));
  QCOMPARE(u.codice, codice);
  QCOMPARE(Fixture::Leggi(file["DIZ"]), prima);
}

void TestStrumento::cercaPassi_data() {
  QTest::addColumn<QStringList>("argomenti");  // after "cerca DIZ"
  QTest::addColumn<QStringList>("righe");
  QTest::newRow("found, and a form of another verb: its rows after")
      << QStringList{"--ita-ing", "fatto"}
      << QStringList{"fatto\tesatto\tfatto\tfact\t\\-", "fatto\tanche forma di: participio\tfare\tto do\t\\-",
                     // then the phrases of it and of its base, the shortest first
                     "fatto\tespressione\tdi fatto\tin fact\t\\-",
                     "fatto\tespressione\tfare male\tto hurt\t\\-",
                     "fatto\tespressione\tfar finta di\tto pretend\t\\-"};
  QTest::newRow("found, and a form of another English verb")
      << QStringList{"saw"}
      << QStringList{"saw\tesatto\tsaw\tsega\t\\-", "saw\tanche forma di: passato\tto see\tvedere\t\\-",
                     // "to see" is the verb, no phrase
                     "saw\tespressione\tto wait and see\tstare a vedere\t\\-"};
  QTest::newRow("found: the phrases that hold it")
      << QStringList{"--ita-ing", "casa"}
      << QStringList{"casa\tesatto\tcasa\thouse\t\\-", "casa\tespressione\ta casa\tat home\t\\-"};
  QTest::newRow("found, no other lemma: its rows only")
      << QStringList{"--ita-ing", "gatto"} << QStringList{"gatto\tesatto\tgatto\tcat\t\\-"};
  QTest::newRow("found only in the other direction: the phrases of that direction")
      << QStringList{"casa"}
      << QStringList{"casa\tesatto\tcasa\thouse\t\\-", "casa\tespressione\ta casa\tat home\t\\-"};
  QTest::newRow("pasted with its punctuation")
      << QStringList{"--ita-ing", "«casa»,"}
      << QStringList{"«casa»,\tpunteggiatura\tcasa\thouse\t\\-"};
  QTest::newRow("elided article, from the other direction")
      << QStringList{"l'acqua"} << QStringList{"l'acqua\telisione\tacqua\twater\t\\-"};
  QTest::newRow("c'è") << QStringList{"--ita-ing", "c'è"}
                       << QStringList{"c'è\tforma base\tesserci\tto be there\t\\-",
                                      "c'è\tforma base: presente\tessere\tto be\t\\-"};
  QTest::newRow("English contraction")
      << QStringList{"I'm"}
      << QStringList{"I'm\tcontrazione\tI\tio\t\\-", "I'm\tcontrazione\tto be\tessere\t\\-"};
  QTest::newRow("English phrase, inflected")
      << QStringList{"picked up"}
      << QStringList{"picked up\tforma base\tto pick up\traccogliere\t\\-"};
  QTest::newRow("Italian phrase, inflected")
      << QStringList{"--ita-ing", "ha paura di"}
      << QStringList{"ha paura di\tforma base\tavere paura di\tto be afraid of\t\\-"};
  QTest::newRow("the base of what was typed before another accent")
      << QStringList{"--ita-ing", "farò"}
      << QStringList{"farò\tforma base: futuro\tfare\tto do\t\\-", "farò\taccenti\tfaro\tlighthouse\t\\-",
                     // not found: the phrases of the base form offered
                     "farò\tespressione\tfare male\tto hurt\t\\-",
                     "farò\tespressione\tfar finta di\tto pretend\t\\-"};
}

void TestStrumento::cercaPassi() {
  QFETCH(QStringList, argomenti);
  QFETCH(QStringList, righe);
  QTemporaryDir d;
  const QString dizionario = d.filePath("quirlo.dat");
  // Where two rows could come in the wrong order, the second's entry comes first.
  Fixture::Scrivi(dizionario, Fixture::File(Fixture::Dizionario({{"faro", "lighthouse", {}},
                                                                 {"fare", "to do", {}},
                                                                 {"fatto", "fact", {}},
                                                                 {"sega", "saw", {}},
                                                                 {"vedere", "to see", {}},
                                                                 {"acqua", "water", {}},
                                                                 {"essere", "to be", {}},
                                                                 {"esserci", "to be there", {}},
                                                                 {"io", "I", {}},
                                                                 {"raccogliere", "to pick up", {}},
                                                                 {"casa", "house", {}},
                                                                 {"gatto", "cat", {}},
                                                                 {"avere paura di", "to be afraid of", {}},
                                                                 {"far finta di", "to pretend", {}},
                                                                 {"fare male", "to hurt", {}},
                                                                 {"di fatto", "in fact", {}},
                                                                 {"stare a vedere", "to wait and see", {}},
                                                                 {"a casa", "at home", {}}})));
  Fixture::Scrivi(d.filePath("quirlo-forme.dat"),
                  TestoTabella({"i\tfatto\tfatto\tfare|part", "e\tsaw\tsaw\tsee|pass",
                                "e\tpicked\tpick|pass", "i\tè\tessere|pres", "i\tha\tavere|pres",
                                "i\tfarò\tfare|fut"}));
  QStringList opzioni, termini;
  for (const QString& a : argomenti) (a.startsWith("--") ? opzioni : termini) << a;
  const Uscita u = Esegui(QStringList{"cerca"} + opzioni + QStringList{dizionario} + termini);
  QCOMPARE(u.out, RigheDiCerca(righe));
  QCOMPARE(u.err, QString());
  QCOMPARE(u.codice, 0);
}

void TestStrumento::cercaTabella_data() {
  // Each table's text, empty where there is none.
  QTest::addColumn<QByteArray>("accanto");    // quirlo-forme.dat beside the dictionary
  QTest::addColumn<QByteArray>("programma");  // quirlo-forme.dat beside quirlo-tool
  QTest::addColumn<QByteArray>("opzione");    // given with --forme, from another folder
  QTest::addColumn<QString>("riga");          // found for "cani"; empty: nothing
  const QByteArray buona = TestoTabella({"i\tcani\tcane"});
  const QByteArray altra = TestoTabella({"i\tcani\tcasa"});
  const QByteArray rotta = "i\tcani\tcane\n";
  const QByteArray niente;
  const QString cane = "cani\tforma base\tcane\tdog\tanimale\\ndomestico";
  const QString casa = "cani\tforma base\tcasa\thouse\t\\-";
  QTest::newRow("beside the dictionary") << buona << niente << niente << cane;
  QTest::newRow("beside the tool") << niente << buona << niente << cane;
  QTest::newRow("beside the dictionary before the tool's") << buona << altra << niente << cane;
  QTest::newRow("given with --forme, before the others") << buona << buona << altra << casa;
  QTest::newRow("not a table beside the dictionary: the tool's")
      << rotta << buona << niente << cane;
  QTest::newRow("none: no base forms, nothing said") << niente << niente << niente << QString();
  QTest::newRow("not a table beside the dictionary and none beside the tool")
      << rotta << niente << niente << QString();
}

void TestStrumento::cercaTabella() {
  QFETCH(QByteArray, accanto);
  QFETCH(QByteArray, programma);
  QFETCH(QByteArray, opzione);
  QFETCH(QString, riga);
  QTemporaryDir d;
  const QDir cartella(d.path());
  QVERIFY(cartella.mkpath("dati") && cartella.mkpath("bin") && cartella.mkpath("altrove"));
  const QString dizionario = d.filePath("dati/quirlo.dat");
  Fixture::Scrivi(dizionario, Fixture::File(Fixture::Dizionario(kVociCerca)));
  // A copy of the tool, so that no table beside the built one can take part.
  const QString strumento = d.filePath("bin/quirlo-tool");
  QVERIFY(QFile::copy(QStringLiteral(QUIRLO_TOOL), strumento));
  const QList<std::pair<QByteArray, QString>> tabelle{
      {accanto, d.filePath("dati/quirlo-forme.dat")},
      {programma, d.filePath("bin/quirlo-forme.dat")},
      {opzione, d.filePath("altrove/forme.dat")}};
  for (const auto& [testo, percorso] : tabelle)
    if (!testo.isEmpty()) Fixture::Scrivi(percorso, testo);
  QStringList argomenti{"cerca", "--ita-ing"};
  if (!opzione.isEmpty()) argomenti << "--forme" << d.filePath("altrove/forme.dat");
  Condizioni c;
  c.programma = strumento;
  const Uscita u = Esegui(argomenti + QStringList{dizionario, "cani"}, c);
  QCOMPARE(u.out, riga.isEmpty() ? QString() : riga + u'\n');
  // A missing or unreadable table goes unmentioned, as in the window.
  QCOMPARE(u.err, riga.isEmpty() ? QStringLiteral("Nessuna traduzione per «cani».\n") : QString());
  QCOMPARE(u.codice, riga.isEmpty() ? 1 : 0);
}

void TestStrumento::cercaConQuirloAperto() {
  QTemporaryDir d;
  const QHash<QString, QString> file = FileDiCerca(d.path());
  // Locked as the running program locks its dictionary.
  const int fd = ::open(Nativo(file["DIZ"]), O_RDONLY | O_CLOEXEC);
  QVERIFY(fd >= 0);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    QFAIL("flock");
  }
  const Uscita u = Esegui({"cerca", file["DIZ"], "cani", "why"});
  ::close(fd);
  QCOMPARE(u.out, RigheDiCerca({"cani\tforma base\tcane\tdog\tanimale\\ndomestico",
                                "why\tesatto\twhy\tperché\t\\-"}));
  QCOMPARE(u.codice, 0);
}

void TestStrumento::cercaRispondeSubito_data() {
  QTest::addColumn<QByteArray>("prima");
  QTest::addColumn<QString>("outPrima");  // standard output once it has been written
  QTest::addColumn<QString>("errPrima");  // standard error
  QTest::addColumn<QByteArray>("seconda");
  QTest::addColumn<QString>("outSeconda");
  QTest::addColumn<QString>("errSeconda");
  QTest::addColumn<int>("codice");
  const QString cane = "dog\tesatto\tdog\tcane\tanimale\\ndomestico\n";
  const QString casa = "house\tesatto\thouse\tcasa\t\\-\n";
  QTest::newRow("a term found, then another") << QByteArray("dog\n") << cane << QString()
                                              << QByteArray("house\r\n") << casa << QString() << 0;
  QTest::newRow("a term that finds nothing, told at once")
      << QByteArray("zzz\n") << QString() << "Nessuna traduzione per «zzz».\n"
      << QByteArray("dog\n") << cane << QString() << 1;
  QTest::newRow("a line that is not UTF-8, told at once")
      << QByteArray("perch\xe9\n") << QString()
      << "La riga 1 dello standard input: non è testo UTF-8, non è stata cercata.\n"
      << QByteArray("dog\n") << cane << QString() << 1;
  QTest::newRow("a line past the bound, told at once")
      << QByteArray(5000, 'x') + '\n'
      << QString()
      << "La riga 1 dello standard input: è più lunga di 4096 byte, non è stata cercata.\n"
      << QByteArray("house\n") << casa << QString() << 1;
}

// A program that writes a term and waits for its answer gets it: each line is
// answered, on both outputs, before the next is read, not when input ends.
void TestStrumento::cercaRispondeSubito() {
  QFETCH(QByteArray, prima);
  QFETCH(QString, outPrima);
  QFETCH(QString, errPrima);
  QFETCH(QByteArray, seconda);
  QFETCH(QString, outSeconda);
  QFETCH(QString, errSeconda);
  QFETCH(int, codice);
  QTemporaryDir d;
  const QHash<QString, QString> file = FileDiCerca(d.path());
  QProcess p;
  p.start(QStringLiteral(QUIRLO_TOOL), {"cerca", file["DIZ"]});
  QVERIFY(p.waitForStarted());
  QByteArray out, err;
  // Waits, stdin still open, until both outputs are what they should be by now.
  const auto Attendi = [&](const QString& attesoOut, const QString& attesoErr) {
    QDeadlineTimer scadenza(10000);
    while (!scadenza.hasExpired() &&
           (out.size() < attesoOut.toUtf8().size() || err.size() < attesoErr.toUtf8().size())) {
      p.waitForReadyRead(100);
      out += p.readAllStandardOutput();
      err += p.readAllStandardError();
    }
    // Anything more would come at once.
    p.waitForReadyRead(200);
    out += p.readAllStandardOutput();
    err += p.readAllStandardError();
  };
  p.write(prima);
  Attendi(outPrima, errPrima);
  QCOMPARE(p.state(), QProcess::Running);
  QCOMPARE(QString::fromUtf8(out), outPrima);
  QCOMPARE(QString::fromUtf8(err), errPrima);
  p.write(seconda);
  Attendi(outPrima + outSeconda, errPrima + errSeconda);
  QCOMPARE(QString::fromUtf8(out), outPrima + outSeconda);
  QCOMPARE(QString::fromUtf8(err), errPrima + errSeconda);
  p.closeWriteChannel();
  QVERIFY(p.waitForFinished(10000));
  QCOMPARE(p.readAllStandardOutput(), QByteArray());
  QCOMPARE(p.readAllStandardError(), QByteArray());
  QCOMPARE(p.exitCode(), codice);
}

void TestStrumento::cercaIngresso_data() {
  QTest::addColumn<QByteArray>("ingresso");
  QTest::addColumn<bool>("cartella");  // a folder as standard input, instead
  QTest::addColumn<int>("memoria");    // MiB of address space the tool may take; 0: no limit
  QTest::addColumn<int>("codice");
  QTest::addColumn<QStringList>("righe");
  QTest::addColumn<QString>("errore");  // all of standard error
  const QString cane = "dog\tesatto\tdog\tcane\tanimale\\ndomestico";
  const QString casa = "house\tesatto\thouse\tcasa\t\\-";
  const QString lunga =
      "La riga %1 dello standard input: è più lunga di 4096 byte, non è stata cercata.\n";
  QTest::newRow("a line of 10 MiB between two terms")
      << "dog\n" + QByteArray(10 << 20, 'x') + "\nhouse\n"
      << false << 0 << 1 << QStringList{cane, casa} << lunga.arg(2);
  // Held whole, as once, a line this long took gigabytes; held at all, it would
  // not fit beside the tool's own libraries in 96 MiB.
  QTest::newRow("a line of 64 MiB, read in bounded memory")
      << "dog\n" + QByteArray(64 << 20, 'x') + "\nhouse\n"
      << false << 96 << 1 << QStringList{cane, casa} << lunga.arg(2);
  QTest::newRow("a line at the bound is searched")
      << QByteArray(4096, 'x') + "\ndog\n"
      << false << 0 << 1 << QStringList{cane}
      << "Nessuna traduzione per «" + QString(4096, 'x') + "».\n";
  QTest::newRow("a line one byte past the bound")
      << QByteArray(4097, 'x') + "\ndog\n"
      << false << 0 << 1 << QStringList{cane} << lunga.arg(1);
  QTest::newRow("an over-long last line without its line feed")
      << "dog\n" + QByteArray(70000, 'x') << false << 0 << 1 << QStringList{cane} << lunga.arg(2);
  QTest::newRow("two over-long lines, each told")
      << QByteArray(5000, 'x') + '\n' + QByteArray(70000, 'y') + "\nhouse\n"
      << false << 0 << 1 << QStringList{casa} << lunga.arg(1) + lunga.arg(2);
  QTest::newRow("a folder as standard input")
      << QByteArray() << true << 0 << 1 << QStringList()
      << "Impossibile leggere lo standard input: al suo posto c'è una cartella.\n";
}

void TestStrumento::cercaIngresso() {
  QFETCH(QByteArray, ingresso);
  QFETCH(bool, cartella);
  QFETCH(int, memoria);
  QFETCH(int, codice);
  QFETCH(QStringList, righe);
  QFETCH(QString, errore);
  QTemporaryDir d;
  const QHash<QString, QString> file = FileDiCerca(d.path());
  Condizioni c;
  c.ingresso = ingresso;
  if (cartella) c.fileIngresso = d.path();
  c.memoria = rlim_t(memoria) << 20;
  const Uscita u = Esegui({"cerca", file["DIZ"]}, c);
  QCOMPARE(u.err, errore);
  QCOMPARE(u.out, RigheDiCerca(righe));
  QCOMPARE(u.codice, codice);
}

void TestStrumento::cercaIpa_data() {
  QTest::addColumn<QStringList>("argomenti");  // after "cerca --ipa DIZ"
  QTest::addColumn<QStringList>("righe");
  // The stress, which Italian spelling does not show, is what a learner looks for.
  QTest::newRow("Italian, with its stress")
      << QStringList{"--ita-ing", "mangiare", "perché"}
      << QStringList{"mangiare\tesatto\tmangiare\tto eat\t\\-\tmandʒˈare",
                     "perché\tesatto\tperché\twhy\t\\-\tperkˈe"};
  QTest::newRow("English, in the English voice")
      << QStringList{"house", "why"}
      << QStringList{"house\tesatto\thouse\tcasa\t\\-\thˈaʊs",
                     "why\tesatto\twhy\tperché\t\\-\twˈaɪ"};
  QTest::newRow("a form: the pronunciation of the term found, not of the one typed")
      << QStringList{"--ita-ing", "cani"}
      << QStringList{"cani\tforma base\tcane\tdog\tanimale\\ndomestico\tkˈane"};
}

void TestStrumento::cercaIpa() {
  QFETCH(QStringList, argomenti);
  QFETCH(QStringList, righe);
  if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty())
    QSKIP("espeak-ng is not installed (tools/installa-dipendenze)");
  QTemporaryDir d;
  const QHash<QString, QString> file = FileDiCerca(d.path());
  const Uscita u = Esegui(QStringList{"cerca", "--ipa", file["DIZ"]} + argomenti);
  QCOMPARE(u.err, QString());
  QCOMPARE(u.out, RigheDiCerca(righe));
  QCOMPARE(u.codice, 0);
}

void TestStrumento::cercaIpaUnaChiamataPerTermine_data() {
  QTest::addColumn<QString>("lingua1");        // in the header
  QTest::addColumn<QStringList>("argomenti");  // after "cerca --ipa DIZ"
  QTest::addColumn<QStringList>("righe");
  QTest::addColumn<QStringList>("chiamate");  // of espeak-ng, its arguments each
  QTest::addColumn<QString>("avviso");        // in stderr, once; empty: nothing there
  QTest::newRow("each term once, whatever found it")
      << "Italiano" << QStringList{"--ita-ing", "cane", "cani", "cane"}
      << QStringList{"cane\tesatto\tcane\tdog\tanimale\\ndomestico\t[cane] riga",
                     "cani\tforma base\tcane\tdog\tanimale\\ndomestico\t[cane] riga",
                     "cane\tesatto\tcane\tdog\tanimale\\ndomestico\t[cane] riga"}
      << QStringList{"--ipa -q -v it -- cane"} << "";
  QTest::newRow("the second language, English")
      << "Italiano" << QStringList{"dog", "to eat"}
      << QStringList{"dog\tesatto\tdog\tcane\tanimale\\ndomestico\t[dog] riga",
                     "to eat\tesatto\tto eat\tmangiare\t\\-\t[to eat] riga"}
      << QStringList{"--ipa -q -v en -- dog", "--ipa -q -v en -- to eat"} << "";
  QTest::newRow("a language without a voice: the default one, said once")
      << "Klingon" << QStringList{"--ita-ing", "cane", "casa"}
      << QStringList{"cane\tesatto\tcane\tdog\tanimale\\ndomestico\t[cane] riga",
                     "casa\tesatto\tcasa\thouse\t\\-\t\\-"}
      << QStringList{"--ipa -q -- cane", "--ipa -q -- casa"}
      << "La lingua «Klingon» non ha una voce nota";
}

void TestStrumento::cercaIpaUnaChiamataPerTermine() {
  QFETCH(QString, lingua1);
  QFETCH(QStringList, argomenti);
  QFETCH(QStringList, righe);
  QFETCH(QStringList, chiamate);
  QFETCH(QString, avviso);
  QTemporaryDir d;
  const QHash<QString, QString> file = FileDiCerca(d.path());
  QList<Voce> dizionario = Fixture::Dizionario(kVociCerca);
  dizionario[0].Ita = lingua1;
  Fixture::Scrivi(file["DIZ"], Fixture::File(dizionario));
  // An espeak-ng that notes each call and answers in two lines; "casa" it cannot say.
  QDir(d.path()).mkdir(QStringLiteral("bin"));
  const QString registro = d.filePath("chiamate");
  const QString espeak = d.filePath("bin/espeak-ng");
  Fixture::Scrivi(espeak, QByteArrayLiteral("#!/bin/sh\necho \"$*\" >> '") + registro.toUtf8() +
                              "'\nfor t; do :; done\n[ \"$t\" = casa ] && exit 1\n"
                              "printf ' [%s]\\n riga \\n' \"$t\"\n");
  QFile::setPermissions(espeak, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  Condizioni c;
  c.path = d.filePath("bin");
  const Uscita u = Esegui(QStringList{"cerca", "--ipa", file["DIZ"]} + argomenti, c);
  QCOMPARE(u.out, RigheDiCerca(righe));
  QCOMPARE(QString::fromUtf8(Fixture::Leggi(registro)), RigheDiCerca(chiamate));
  if (avviso.isEmpty()) {
    QCOMPARE(u.err, QString());
  } else {
    QCOMPARE(u.err.count(avviso), 1);
    QCOMPARE(u.err.count(u'\n'), 1);
  }
  QCOMPARE(u.codice, 0);
}

void TestStrumento::cercaIpaSenzaEspeak() {
  QTemporaryDir d;
  const QHash<QString, QString> file = FileDiCerca(d.path());
  QDir(d.path()).mkdir(QStringLiteral("bin"));
  Condizioni c;
  c.path = d.filePath("bin");
  const Uscita u = Esegui({"cerca", "--ipa", "--ita-ing", file["DIZ"], "cane"}, c);
  QCOMPARE(u.codice, 1);
  QCOMPARE(u.out, QString());
  QVERIFY2(u.err.startsWith(QStringLiteral("--ipa ha bisogno di espeak-ng")), qPrintable(u.err));
  QVERIFY2(u.err.contains(QStringLiteral("apt install espeak-ng")), qPrintable(u.err));
  QCOMPARE(u.err.count(u'\n'), 1);
  // Without --ipa the same search needs no espeak-ng.
  const Uscita senza = Esegui({"cerca", "--ita-ing", file["DIZ"], "cane"}, c);
  QCOMPARE(senza.codice, 0);
  QCOMPARE(senza.out, QStringLiteral("cane\tesatto\tcane\tdog\tanimale\\ndomestico\n"));
}

void TestStrumento::dizionarioSpedito() {
  QTemporaryDir d;
  const Uscita u =
      Esegui({"build", "-o", d.filePath("q.dat"), QStringLiteral(QUIRLO_DIZIONARIO_SPEDITO)});
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  // The hand-written list is stored whole: nothing skipped, nothing repeated.
  QVERIFY2(!u.err.contains("saltate") && !u.err.contains("ripetute"), qPrintable(u.err));
  const QList<Voce> r = Record(d.filePath("q.dat"));
  QCOMPARE(r[1].Ita, QString::number(r.size() - 3));
}

// The data of Debian's FreeDict packages, searched as the program searches.
void TestStrumento::pacchettiDebian() {
  const QString ita = QStringLiteral("/usr/share/dictd/freedict-ita-eng.index");
  const QString eng = QStringLiteral("/usr/share/dictd/freedict-eng-ita.index");
  if (!QFile::exists(ita) || !QFile::exists(eng))
    QSKIP("dict-freedict-ita-eng and dict-freedict-eng-ita are not installed");
  Fixture::Cartella c;
  const Uscita u = Esegui({"build", "-o", c.Percorso(), ita, eng});
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  qInfo().noquote() << u.err;
  ApriFile(1, c.Percorso());
  const int numRecord = ContaArchivio(1).record;
  QVERIFY2(numRecord > 5000, qPrintable(QString::number(numRecord)));
  // Rows of headwords cut at their first space are gone; the whole pairs stay.
  const struct {
    const char* termine;
    Direzione direzione;
    const char* traduzione;
    bool presente;
  } kCasi[] = {
      {"cane", Direzione::ItaIng, "dog", true},
      {"casa", Direzione::ItaIng, "house", true},
      {"libro", Direzione::ItaIng, "book", true},
      {"acqua", Direzione::ItaIng, "water", true},
      {"dog", Direzione::IngIta, "cane", true},
      {"house", Direzione::IngIta, "casa", true},
      {"book", Direzione::IngIta, "libro", true},
      {"water", Direzione::IngIta, "acqua", true},
      {"Roma", Direzione::ItaIng, "Rome", true},
      {"thanks", Direzione::IngIta, "grazie", true},
      {"house", Direzione::IngIta, "chiesa", false},
      {"house of worship", Direzione::IngIta, "chiesa", true},
      {"go", Direzione::IngIta, "sparare", false},
      {"go", Direzione::IngIta, "coricarsi", false},
      {"good", Direzione::IngIta, "buonasera", false},
      {"città", Direzione::ItaIng, "Cape Town", false},
      {"città", Direzione::ItaIng, "city", true},
      {"Città del Capo", Direzione::ItaIng, "Cape Town", true},
      {"di", Direzione::ItaIng, "in the evening", false},
  };
  for (const auto& caso : kCasi) {
    QStringList trovate;
    for (const RigaRisultati& riga :
         CercaTermine(1, numRecord, QString::fromUtf8(caso.termine), caso.direzione).righe)
      trovate << riga.Testo;
    QVERIFY2(trovate.contains(QString::fromUtf8(caso.traduzione)) == caso.presente,
             qPrintable(QStringLiteral("%1: %2").arg(caso.termine, trovate.join(", "))));
  }
}

// dictd sources with the faults the corrections are for: headwords cut at the
// first space in both directions, a misspelling, a wrong translation. Beside
// them, pairs the rules must leave: casa/house beside casa/household, which
// begins with the term but is not a longer term of it.
void ScriviFixtureCorrezioni(const QString& cartella) {
  ScriviDictd(cartella + "/corr-ita-eng",
              {{"00databaseshort", "Italian-English FreeDict Dictionary ver. 0.2\n"},
               {"casa", "casa /k/\nhousehold\n"},
               {"chiesa", "chiesa /k/\nchurch, house of worship\n"},
               {"citt\xc3\xa0", "Citt\xc3\xa0 /c/\nCape Town\n"},
               {"ogetto", "ogetto /o/ <n>\nobject\n"},
               {"di", "di /d/\nin the evening, in fact\n"},
               {"parte", "parte /p/\npart, Parthian\n"},
               {"sole", "sole /s/\nsun\n"},
               {"stati", "Stati /s/\nUnited States\n"}});
  ScriviDictd(cartella + "/corr-eng-ita",
              {{"00databaseshort", "English-Italian FreeDict Dictionary ver. 0.1\n"},
               {"cape", "Cape Town /c/\nCitt\xc3\xa0 del Capo\n"},
               {"church", "church /c/\nchiesa\n"},
               {"go", "go /g/\nsparare\n"},
               {"house", "house /h/\ncasa\n"},
               {"house", "house /h/\nchiesa\n"},
               {"in", "in /i/\ndi sera, di fatto\n"},
               {"object", "object /o/\nogetto\n"},
               {"sun", "sun /s/\nsole, Sole\n"},
               {"united", "United /u/\nStati Uniti\n"}});
}

const QByteArray kErrataIntestazione = "# azione\tita\ting\tnuovo_ita\tnuovo_ing\tnota\tmotivo\n";

void TestStrumento::correzioniDictd_data() {
  QTest::addColumn<Voce>("coppia");  // Nota: the note expected
  QTest::addColumn<bool>("presente");
  QTest::newRow("errata togli: the pair goes") << Voce{"parte", "Parthian", {}} << false;
  QTest::newRow("errata togli: a pair both files give goes from both")
      << Voce{"sole", "sun", {}} << false;
  QTest::newRow("errata togli leaves the other translations") << Voce{"parte", "part", {}} << true;
  QTest::newRow("errata correggi: the corrected pair, the note before the old one")
      << Voce{"oggetto", "object", "sostantivo; n"} << true;
  QTest::newRow("errata correggi: the misspelt pair from the other file too")
      << Voce{"ogetto", "object", {}} << false;
  QTest::newRow("English term cut: one word where the Italian word has the longer one")
      << Voce{"chiesa", "house", {}} << false;
  QTest::newRow("English term cut: the whole term stays")
      << Voce{"chiesa", "house of worship", {}} << true;
  QTest::newRow("Italian term cut: one word where the English has the longer one")
      << Voce{"Città", "Cape Town", {}} << false;
  QTest::newRow("Italian term cut: the whole term stays")
      << Voce{"Città del Capo", "Cape Town", {}} << true;
  QTest::newRow("halves cut both ways, put together again")
      << Voce{"Stati Uniti", "United States", {}} << true;
  QTest::newRow("the half cut on the Italian side goes")
      << Voce{"Stati", "United States", {}} << false;
  QTest::newRow("the half cut on the English side goes")
      << Voce{"Stati Uniti", "United", {}} << false;
  QTest::newRow("halves that fit two ways: no guess")
      << Voce{"di sera", "in the evening", {}} << false;
  QTest::newRow("halves that fit two ways: the Italian-side one goes")
      << Voce{"di", "in the evening", {}} << false;
  QTest::newRow("halves that fit two ways: the English-side one goes")
      << Voce{"di fatto", "in", {}} << false;
  QTest::newRow("a one-word term with no longer one is kept") << Voce{"sparare", "go", {}} << true;
  QTest::newRow("a pair both files give is kept") << Voce{"chiesa", "church", {}} << true;
  QTest::newRow("a term in another pair and at the start of a longer word (household) is kept")
      << Voce{"casa", "house", {}} << true;
  QTest::newRow("a case different pair is not the errata's") << Voce{"Sole", "sun", {}} << true;
}

void TestStrumento::correzioniDictd() {
  QFETCH(Voce, coppia);
  QFETCH(bool, presente);
  QTemporaryDir d;
  ScriviFixtureCorrezioni(d.path());
  Fixture::Scrivi(d.filePath("errata.tsv"),
                  kErrataIntestazione +
                      "togli\tparte\tParthian\t\t\t\twrong: a proper name\n"
                      "correggi\togetto\tobject\toggetto\t\tsostantivo\tspelling: oggetto\n"
                      "togli\tsole\tsun\t\t\t\tother: the lower-case pair only\n");
  const Uscita u = Esegui({"build", "--errata", d.filePath("errata.tsv"), "-o", d.filePath("x.dat"),
                           d.filePath("corr-ita-eng.index"), d.filePath("corr-eng-ita.index")});
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  const QList<Voce> r = Record(d.filePath("x.dat"));
  QStringList coppie;
  for (const Voce& v : r.mid(3)) coppie << v.Ita + " / " + v.Ing + " / " + v.Nota;
  const auto it = std::find_if(r.begin() + 3, r.end(), [&](const Voce& v) {
    return v.Ita == coppia.Ita && v.Ing == coppia.Ing;
  });
  QVERIFY2((it != r.end()) == presente, qPrintable(coppie.join(", ")));
  if (presente && !coppia.Nota.isEmpty()) QCOMPARE(it->Nota, coppia.Nota);
}

void TestStrumento::correzioniDictdResoconto() {
  QTemporaryDir d;
  ScriviFixtureCorrezioni(d.path());
  Fixture::Scrivi(d.filePath("errata.tsv"),
                  kErrataIntestazione + "togli\tparte\tParthian\t\t\t\twrong: a name\n");
  const QString ita = d.filePath("corr-ita-eng.index"), eng = d.filePath("corr-eng-ita.index");
  Uscita u =
      Esegui({"build", "--errata", d.filePath("errata.tsv"), "-o", d.filePath("x.dat"), ita, eng});
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  for (const char* riga :
       {"Errata, coppie FreeDict tolte: 1, per esempio:\n  «parte» / «Parthian»",
        "Errata, coppie FreeDict corrette: 0.",
        "inglesi troncati alla prima parola, coppie tolte: 1, per esempio:\n  «chiesa» / «house» "
        "(c'è «house of worship»)",
        "italiani troncati alla prima parola, coppie tolte: 1, per esempio:\n  «Città» / «Cape "
        "Town» (c'è «Città del Capo»)",
        "troncate dalle due parti, coppie ricomposte: 1, per esempio:\n  «Stati» / «United States» "
        "+ "
        "«Stati Uniti» / «United» → «Stati Uniti» / «United States»",
        "troncate dalle due parti, metà tolte: 5, per esempio:\n  «di» / «in the evening» + "
        "«di sera» / «in»"})
    QVERIFY2(u.err.contains(QString::fromUtf8(riga)), qPrintable(u.err));
  // Errata first, then the rules.
  QVERIFY2(u.err.indexOf("Errata") < u.err.indexOf("Regola"), qPrintable(u.err));
  QCOMPARE(Record(d.filePath("x.dat"))[2].Ita,
           QStringLiteral("FreeDict ita-eng 0.2 + FreeDict eng-ita 0.1 + errata.tsv"));
  // The rules alone, without errata; a text list is never touched by them.
  Fixture::Scrivi(d.filePath("mie.tsv"), "Città\tCape Town\n");
  u = Esegui({"build", "-o", d.filePath("y.dat"), d.filePath("mie.tsv"), ita, eng});
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  QVERIFY2(!u.err.contains("Errata") && u.err.contains("coppie tolte: 1"), qPrintable(u.err));
  QCOMPARE(Record(d.filePath("y.dat"))[3], (Voce{"Città", "Cape Town", {}}));
}

void TestStrumento::errataSbagliate_data() {
  QTest::addColumn<QByteArray>("errata");
  QTest::addColumn<QString>("messaggio");
  QTest::newRow("a row whose pair the sources lack: file, line and row named")
      << kErrataIntestazione +
             "togli\tparte\tpart\t\t\t\twrong: x\n"
             "togli\tcasa\tchurch\t\t\t\ttruncated: house of worship\n"
      << "errata.tsv:3: la riga «togli» delle errata non trova la coppia «casa» / «church»";
  QTest::newRow("a corrected pair the sources lack")
      << kErrataIntestazione + "correggi\toggetto\tobject\toggetto\tthing\t\twrong: x\n"
      << "errata.tsv:2: la riga «correggi» delle errata non trova la coppia «oggetto» / «object»";
  QTest::newRow("six fields") << QByteArray("togli\tparte\tpart\t\t\twrong: x\n")
                              << "errata.tsv:1: servono 7 campi separati da tabulazioni, ce ne "
                                 "sono 6";
  QTest::newRow("unknown action") << QByteArray("cancella\tparte\tpart\t\t\t\twrong: x\n")
                                  << "errata.tsv:1: l'azione «cancella»";
  QTest::newRow("togli with a new text") << QByteArray("togli\tparte\tpart\tparti\t\t\twrong: x\n")
                                         << "errata.tsv:1: «togli» non vuole testi nuovi";
  QTest::newRow("correggi with nothing new")
      << QByteArray("correggi\tparte\tpart\t\t\t\twrong: x\n")
      << "errata.tsv:1: «correggi» vuole un testo nuovo";
  QTest::newRow("reason without its keyword")
      << QByteArray("togli\tparte\tpart\t\t\t\tnot needed\n")
      << "errata.tsv:1: il motivo deve iniziare";
  QTest::newRow("the same pair twice")
      << QByteArray(
             "togli\tparte\tpart\t\t\t\twrong: x\n"
             "correggi\tparte\tpart\tparti\t\t\twrong: x\n")
      << "errata.tsv:2: la coppia «parte» / «part» è già alla riga errata.tsv:1";
}

void TestStrumento::errataSbagliate() {
  QFETCH(QByteArray, errata);
  QFETCH(QString, messaggio);
  QTemporaryDir d;
  ScriviFixtureCorrezioni(d.path());
  Fixture::Scrivi(d.filePath("errata.tsv"), errata);
  const Uscita u = Esegui({"build", "--errata", d.filePath("errata.tsv"), "-o", d.filePath("x.dat"),
                           d.filePath("corr-ita-eng.index"), d.filePath("corr-eng-ita.index")});
  QCOMPARE(u.codice, 1);
  QVERIFY2(u.err.contains(messaggio), qPrintable(u.err));
  QVERIFY(!QFile::exists(d.filePath("x.dat")));
}

// The entries the deck's escapes are for: HTML's special characters, line
// breaks of every kind, a tab, a # where a row begins, an entry without an
// English term.
const QList<Voce> kVociAnki{{"cane", "dog", "animale\r\ndomestico"},
                            {"a & b", "<b>bold</b>", "\"tra virgolette\""},
                            {"tab\tqui", "#hashtag", "CR solo\rLF solo\nfine"},
                            {"vuota", "", "senza inglese"},
                            {"#numero", "number", "a # in mezzo"}};

void TestStrumento::anki_data() {
  QTest::addColumn<QStringList>("argomenti");  // after "anki"; DIZ, EXP, TERMINI, CERCA, DANNI
  QTest::addColumn<QByteArray>("termini");     // TERMINI's text
  QTest::addColumn<int>("codice");
  QTest::addColumn<QByteArray>("mazzo");   // standard output, exactly
  QTest::addColumn<QString>("errore");     // in standard error; empty: nothing there
  // The rows as written, less each one's id (ankiIdNote looks at those).
  const QByteArray intestazione =
      "#separator:tab\n#html:true\n#guid column:4\n#columns:Italiano\tInglese\tNota\tId\n";
  const QByteArray dueVersi =
      "#separator:tab\n#html:true\n#guid column:4\n#columns:Fronte\tRetro\tNota\tId\n";
  const QByteArray voci =
      "cane\tdog\tanimale<br>domestico\n"
      "a &amp; b\t&lt;b&gt;bold&lt;/b&gt;\t&quot;tra virgolette&quot;\n"
      "tab&#9;qui\t&#35;hashtag\tCR solo<br>LF solo<br>fine\n"
      "&#35;numero\tnumber\ta # in mezzo\n";
  const QString senzaInglese = "1 voci senza uno dei due termini non sono nel mazzo.";
  QTest::newRow("dictionary: the header records left out, every field escaped")
      << QStringList{"DIZ"} << QByteArray() << 0 << intestazione + voci << senzaInglese;
  QTest::newRow("export: every record an entry")
      << QStringList{"--esportazione", "EXP"} << QByteArray() << 0 << intestazione + voci
      << senzaInglese;
  QTest::newRow("both ways: each entry's second row swapped, right after it")
      << QStringList{"--entrambe", "DIZ"} << QByteArray() << 0
      << dueVersi + "cane\tdog\tanimale<br>domestico\n"
                    "dog\tcane\tanimale<br>domestico\n"
                    "a &amp; b\t&lt;b&gt;bold&lt;/b&gt;\t&quot;tra virgolette&quot;\n"
                    "&lt;b&gt;bold&lt;/b&gt;\ta &amp; b\t&quot;tra virgolette&quot;\n"
                    "tab&#9;qui\t&#35;hashtag\tCR solo<br>LF solo<br>fine\n"
                    "&#35;hashtag\ttab&#9;qui\tCR solo<br>LF solo<br>fine\n"
                    "&#35;numero\tnumber\ta # in mezzo\n"
                    "number\t&#35;numero\ta # in mezzo\n"
      << senzaInglese;
  QTest::newRow("terms: base forms and the other forms, as cerca finds them, each entry once")
      << QStringList{"--ita-ing", "--termini", "TERMINI", "CERCA"}
      << QByteArray("cani\r\nstato\n\ncane\nperche") << 0
      << intestazione + "cane\tdog\tanimale<br>domestico\n"
                        "stato\tstate\t\n"
                        "stare\tto stay\t\n"
                        "essere\tto be\t\n"
                        "perché\twhy\t\n"
      << QString();
  QTest::newRow("terms, English to Italian by default, a term that finds nothing")
      << QStringList{"--termini", "TERMINI", "CERCA"} << QByteArray("ran\nzzz\neat\n") << 1
      << intestazione + "correre\trun\t\nmangiare\tto eat\t\n"
      << "Nessuna traduzione per «zzz».";
  QTest::newRow("terms, both ways")
      << QStringList{"--entrambe", "--termini", "TERMINI", "CERCA"} << QByteArray("house\n") << 0
      << dueVersi + "casa\thouse\t\nhouse\tcasa\t\n" << QString();
  QTest::newRow("terms not UTF-8: refused, no deck")
      << QStringList{"--termini", "TERMINI", "CERCA"} << QByteArray("dog\nperch\xe9\n") << 1
      << QByteArray() << "La riga 2 del file";
  QTest::newRow("damaged record: refused, pointing to repair")
      << QStringList{"DANNI"} << QByteArray() << 1 << QByteArray() << "quirlo-tool repair";
}

// A note's id: the same for the same pair in every deck, whatever its note
// or its place; another for another sense of the term, and for the other side.
void TestStrumento::ankiIdNote() {
  QTemporaryDir d;
  const QString primo = d.filePath("primo.dat"), secondo = d.filePath("secondo.dat");
  Fixture::Scrivi(primo, Fixture::File(Fixture::Dizionario(
                             {{"casa", "house", ""}, {"casa", "home", ""}, {"cane", "dog", ""}})));
  Fixture::Scrivi(secondo, Fixture::File(Fixture::Dizionario(
                               {{"cane", "dog", "corretta"}, {"casa", "house", "edificio"}})));
  const auto Id = [](const QString& mazzo) {
    QHash<QString, QString> id;  // "Ita\tIng" -> id, both sides
    for (const QString& riga : mazzo.split(u'\n', Qt::SkipEmptyParts))
      if (!riga.startsWith(u'#')) {
        const QStringList c = riga.split(u'\t');
        id.insert(c[0] + u'\t' + c[1], c.value(3));
      }
    return id;
  };
  const Uscita a = Esegui({"anki", "--entrambe", primo});
  const Uscita b = Esegui({"anki", "--entrambe", secondo});
  QCOMPARE(a.codice, 0);
  QCOMPARE(b.codice, 0);
  const QHash<QString, QString> idA = Id(a.out), idB = Id(b.out);
  QCOMPARE(idA.size(), 6);
  QCOMPARE(QSet<QString>(idA.cbegin(), idA.cend()).size(), 6);
  QCOMPARE(idB["cane\tdog"], idA["cane\tdog"]);
  QCOMPARE(idB["casa\thouse"], idA["casa\thouse"]);
  QCOMPARE(idB["dog\tcane"], idA["dog\tcane"]);
  QVERIFY(idA["casa\thouse"] != idA["casa\thome"]);
  QVERIFY(idA["casa\thouse"] != idA["house\tcasa"]);
}

void TestStrumento::anki() {
  QFETCH(QStringList, argomenti);
  QFETCH(QByteArray, termini);
  QFETCH(int, codice);
  QFETCH(QByteArray, mazzo);
  QFETCH(QString, errore);
  QTemporaryDir d;
  QVERIFY(QDir().mkpath(d.filePath("cerca")));
  const QHash<QString, QString> cerca = FileDiCerca(d.filePath("cerca"));
  const QHash<QString, QString> file{{"DIZ", d.filePath("anki.dat")},
                                     {"EXP", d.filePath("Export.dat")},
                                     {"TERMINI", d.filePath("termini.txt")},
                                     {"CERCA", cerca["DIZ"]},
                                     {"DANNI", cerca["DANNI"]}};
  Fixture::Scrivi(file["DIZ"], Fixture::File(Fixture::Dizionario(kVociAnki)));
  Fixture::Scrivi(file["EXP"], Fixture::File(kVociAnki));
  Fixture::Scrivi(file["TERMINI"], termini);
  QProcess p;
  p.start(QStringLiteral(QUIRLO_TOOL), ConFile(QStringList{"anki"} + argomenti, file));
  QVERIFY(p.waitForFinished(60000));
  QByteArray out = p.readAllStandardOutput();
  const QString err = QString::fromUtf8(p.readAllStandardError());
  // Every row ends with its id; the rows are compared without it.
  const QRegularExpression id(QStringLiteral("\tquirlo-[0-9a-f]{20}$"),
                              QRegularExpression::MultilineOption);
  QString testo = QString::fromUtf8(out);
  for (const QString& riga : testo.split(u'\n', Qt::SkipEmptyParts))
    if (!riga.startsWith(u'#')) QVERIFY2(id.match(riga).hasMatch(), qPrintable(riga));
  out = testo.remove(id).toUtf8();
  QCOMPARE(out, mazzo);
  if (errore.isEmpty())
    QCOMPARE(err, QString());
  else
    QVERIFY2(err.contains(errore), qPrintable(err));
  QCOMPARE(p.exitCode(), codice);
}

// -o writes the same bytes, whole, and replaces a file only with --force.
void TestStrumento::ankiSuFile() {
  QTemporaryDir d;
  const QString dizionario = d.filePath("anki.dat"), mazzo = d.filePath("mazzo.txt");
  Fixture::Scrivi(dizionario, Fixture::File(Fixture::Dizionario(kVociAnki)));
  const Uscita s = Esegui({"anki", dizionario});
  QCOMPARE(s.codice, 0);
  Uscita u = Esegui({"anki", dizionario, "-o", mazzo});
  QCOMPARE(u.codice, 0);
  QCOMPARE(Fixture::Leggi(mazzo), s.out.toUtf8());
  QVERIFY2(u.err.contains("4 voci scritte in"), qPrintable(u.err));
  Fixture::Scrivi(mazzo, "vecchio");
  u = Esegui({"anki", dizionario, "-o", mazzo});
  QCOMPARE(u.codice, 2);
  QCOMPARE(Fixture::Leggi(mazzo), QByteArray("vecchio"));
  u = Esegui({"anki", "--entrambe", dizionario, "-o", mazzo, "--force"});
  QCOMPARE(u.codice, 0);
  QVERIFY(Fixture::Leggi(mazzo).startsWith("#separator:tab\n#html:true\n#guid column:4\n#columns:Fronte\t"));
  // "-o -" is standard output.
  Condizioni c;
  c.cartella = d.path();
  u = Esegui({"anki", dizionario, "-o", "-"}, c);
  QCOMPARE(u.codice, 0);
  QCOMPARE(u.out, s.out);
  QVERIFY(!QFile::exists(d.filePath("-")));
}

void TestStrumento::ankiFormatoDocumentato_data() {
  QTest::addColumn<bool>("entrambe");
  QTest::newRow("one row per entry") << false;
  QTest::newRow("both ways") << true;
}

// A deck of the shipped dictionary read by the rules of Anki's documented
// text import, as an importer that knows nothing of this tool would: header
// lines "#key:value" first, then rows of exactly the declared columns,
// tab-separated, one a line, in UTF-8; read back, every field is its entry's
// text.
void TestStrumento::ankiFormatoDocumentato() {
#ifndef QUIRLO_DISTRIBUITO
  QSKIP("this build makes no shipped dictionary");
#else
  QFETCH(bool, entrambe);
  const QString dizionario = QStringLiteral(QUIRLO_DISTRIBUITO);
  QStringList argomenti{"anki", dizionario};
  if (entrambe) argomenti << "--entrambe";
  const Uscita u = Esegui(argomenti);
  QVERIFY2(u.codice == 0, qPrintable(u.err));
  const QByteArray byte = u.out.toUtf8();
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString testo = utf8.decode(byte);
  QVERIFY(!utf8.hasError());
  // A CR is a line break to Anki's reader, wherever it stands.
  QVERIFY(!byte.contains('\r'));
  QVERIFY(byte.endsWith('\n'));
  const QStringList righe = testo.chopped(1).split(u'\n');

  QHash<QString, QString> intestazione;
  qsizetype prima = 0;
  for (; prima < righe.size() && righe[prima].startsWith(u'#'); ++prima) {
    const qsizetype dueP = righe[prima].indexOf(u':');
    QVERIFY2(dueP > 1, qPrintable(righe[prima]));
    intestazione.insert(righe[prima].mid(1, dueP - 1), righe[prima].mid(dueP + 1));
  }
  QCOMPARE(intestazione.value("separator"), QString("tab"));
  QCOMPARE(intestazione.value("html"), QString("true"));
  const QStringList colonne = intestazione.value("columns").split(u'\t');
  QCOMPARE(colonne.size(), 4);
  QCOMPARE(intestazione.value("guid column"), QString("4"));
  QHash<QString, QString> idDi;  // a note's id, and the pair and side it stands for

  auto leggiCampo = [](QString campo) {
    campo.replace("<br>", "\n").replace("&lt;", "<").replace("&gt;", ">");
    campo.replace("&quot;", "\"").replace("&#9;", "\t").replace("&#35;", "#");
    return campo.replace("&amp;", "&");
  };
  QList<Voce> attese;
  const QList<Voce> record = Record(dizionario);
  for (qsizetype i = kRecordIntestazione; i < record.size(); ++i) {
    const Voce& v = record[i];
    if (v.Ita.isEmpty() || v.Ing.isEmpty()) continue;
    QString nota = v.Nota;
    nota.replace("\r\n", "\n").replace(u'\r', u'\n');
    attese << Voce{v.Ita, v.Ing, nota};
    if (entrambe) attese << Voce{v.Ing, v.Ita, nota};
  }
  QCOMPARE(righe.size() - prima, attese.size());
  int conAcapo = 0;
  for (qsizetype r = prima; r < righe.size(); ++r) {
    const QString& riga = righe[r];
    const QStringList campi = riga.split(u'\t');
    QVERIFY2(campi.size() == colonne.size(), qPrintable(QString::number(r + 1) + ": " + riga));
    // A quote that begins a field would open a quoted field to the reader.
    QVERIFY2(!riga.contains(u'"'), qPrintable(riga));
    QVERIFY2(!campi[0].isEmpty(), qPrintable(riga));
    const Voce& attesa = attese[r - prima];
    QCOMPARE(leggiCampo(campi[0]), attesa.Ita);
    QCOMPARE(leggiCampo(campi[1]), attesa.Ing);
    QCOMPARE(leggiCampo(campi[2]), attesa.Nota);
    conAcapo += campi[2].contains("<br>");
    // One id for one pair on one side: the same pair twice in the file is the
    // same note, two senses of one term are two notes.
    const QString coppia = campi[0] + u'\t' + campi[1];
    QVERIFY2(!idDi.contains(campi[3]) || idDi[campi[3]] == coppia, qPrintable(riga));
    idDi.insert(campi[3], coppia);
  }
  // The shipped notes do have line breaks: the rule was exercised.
  QVERIFY(conAcapo > 0);
#endif
}

QTEST_GUILESS_MAIN(TestStrumento)
#include "tst_strumento.moc"
