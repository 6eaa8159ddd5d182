// What the windows keep of a search: the results table and its lookups, the
// shared record buffer, and what the user is told about the scan.

#include <QtTest>

#include "dictionary/FileArchivio.h"
#include "supporto/Fixture.h"
#include "windows/Modulo1.h"

using namespace Modulo1;

namespace {

void ApriDizionario(const Fixture::Cartella& c, const QList<Voce>& voci) {
  c.ScriviDizionario(voci);
  PercorsoArchivio = c.Percorso();
  ApriFile(kArchivio, c.Percorso());
  NumRecord = ContaRecord(kArchivio);
}

// Searches as the search window does. The window lists the returned rows and
// its lookups go through the table, so the two must agree row for row.
EsitoRicerca Cerca(const QString& testo, Direzione direzione) {
  const EsitoRicerca esito = CercaNelDizionario(testo, direzione);
  if (NumRisultati != esito.righe.size())
    qFatal("NumRisultati %d for %d listed rows", int(NumRisultati), int(esito.righe.size()));
  for (int i = 0; i < NumRisultati; ++i)
    if (Risultati[i].Testo != esito.righe[i].Testo || Risultati[i].Record != esito.righe[i].Record)
      qFatal("table row %d differs from the listed row", i + 1);
  return esito;
}

QList<int> RecordTrovati(const QString& testo) {
  QList<int> record;
  TrovaRisultati(testo, [&](int n) { record.append(n); });
  return record;
}

}  // namespace

class TestRisultati : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void soloIntestazione();
  void tabellaPiena_data();
  void tabellaPiena();
  void ricercaPiuCortaDopoPiuLunga();
  void trovaRisultati_data();
  void trovaRisultati();
  void trovaPrimaDiOgniRicerca();
  void descriviEsito_data();
  void descriviEsito();
};

// The fixture resets the windows' state only for the window tests.
void TestRisultati::init() { Modulo1::Reimposta(); }

void TestRisultati::cleanup() { Fixture::FineProva(); }

void TestRisultati::soloIntestazione() {
  Fixture::Cartella c;
  ApriDizionario(c, Fixture::Dizionario({}));
  QCOMPARE(int(NumRecord), 3);
  const Voce prima{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
  VoceCorrente = prima;
  NumRisultati = 5;
  QVERIFY(Cerca(QString(), Direzione::ItaIng).righe.isEmpty());
  QCOMPARE(int(NumRisultati), 0);
  QCOMPARE(VoceCorrente, prima);  // no record was read
}

void TestRisultati::tabellaPiena_data() {
  QTest::addColumn<int>("uguali");
  QTest::newRow("99 matches") << 99;
  QTest::newRow("exactly 100 matches") << 100;
  QTest::newRow("101 matches") << 101;
  QTest::newRow("250 matches") << 250;
}

void TestRisultati::tabellaPiena() {
  QFETCH(int, uguali);
  Fixture::Cartella c;
  QList<Voce> voci;
  for (int k = 1; k <= uguali; ++k)
    voci.append({QStringLiteral("uguale"), QStringLiteral("eng%1").arg(k), {}});
  voci.append({QStringLiteral("altro"), QStringLiteral("x"), {}});
  voci = Fixture::Dizionario(voci);
  ApriDizionario(c, voci);

  Cerca(QStringLiteral("UGUALE"), Direzione::ItaIng);
  const int attesi = qMin(uguali, kRisultatiMassimi);
  QCOMPARE(int(NumRisultati), attesi);
  // Every listed row reaches its record through the table.
  for (int k = 1; k <= attesi; ++k)
    QCOMPARE(RecordTrovati(QStringLiteral("eng%1").arg(k)), QList<int>{k + 3});
  QCOMPARE(RecordTrovati(QStringLiteral("eng%1").arg(kRisultatiMassimi + 1)), QList<int>{});
  QCOMPARE(VoceCorrente, voci.last());
}

void TestRisultati::ricercaPiuCortaDopoPiuLunga() {
  Fixture::Cartella c;
  QList<Voce> voci;
  for (int k = 1; k <= 5; ++k)
    voci.append({QStringLiteral("cinque"), QStringLiteral("five%1").arg(k), {}});
  for (int k = 1; k <= 2; ++k)
    voci.append({QStringLiteral("due"), QStringLiteral("two%1").arg(k), {}});
  ApriDizionario(c, Fixture::Dizionario(voci));

  Cerca(QStringLiteral("cinque"), Direzione::ItaIng);
  QCOMPARE(int(NumRisultati), 5);
  Cerca(QStringLiteral("due"), Direzione::ItaIng);
  QCOMPARE(int(NumRisultati), 2);
  QCOMPARE(Risultati[0].Testo, QStringLiteral("two1"));
  QCOMPARE(Risultati[1].Record, 10);
  // Older rows stay in the table, but the lookup no longer reaches them.
  QCOMPARE(Risultati[4].Testo, QStringLiteral("five5"));
  QCOMPARE(RecordTrovati(QStringLiteral("five5")), QList<int>{});
  QCOMPARE(RecordTrovati(QStringLiteral("two2")), QList<int>{10});
}

void TestRisultati::trovaRisultati_data() {
  QTest::addColumn<QString>("testo");
  QTest::addColumn<QList<int>>("record");
  QTest::newRow("the searched text is not a listed text") << "porta" << QList<int>{};
  QTest::newRow("same text twice: lower record first") << "door" << QList<int>{4, 6};
  QTest::newRow("letter case matters") << "Door" << QList<int>{};
  QTest::newRow("trailing space matters") << "door " << QList<int>{};
  QTest::newRow("empty text") << "" << QList<int>{};
}

void TestRisultati::trovaRisultati() {
  QFETCH(QString, testo);
  QFETCH(QList<int>, record);
  Fixture::Cartella c;
  ApriDizionario(c,
                 Fixture::Dizionario({
                     {QStringLiteral("porta"), QStringLiteral("door"), QStringLiteral("prima")},
                     {QStringLiteral("cane"), QStringLiteral("dog"), {}},
                     {QStringLiteral("porta"), QStringLiteral("door"), QStringLiteral("seconda")},
                 }));
  Cerca(QStringLiteral("porta"), Direzione::ItaIng);
  QCOMPARE(RecordTrovati(testo), record);
}

void TestRisultati::trovaPrimaDiOgniRicerca() {
  Risultati[0] = {QStringLiteral("rimasto"), 4};
  QCOMPARE(RecordTrovati(QStringLiteral("rimasto")), QList<int>{});
}

void TestRisultati::descriviEsito_data() {
  QTest::addColumn<bool>("troncata");
  QTest::addColumn<QList<int>>("danneggiati");
  QTest::addColumn<QStringList>("frasi");
  QTest::newRow("nothing to say") << false << QList<int>{} << QStringList{};
  QTest::newRow("one damaged record")
      << false << QList<int>{57}
      << QStringList{"Il record 57 del file", "è danneggiato", "quirlo.dat"};
  QTest::newRow("many damaged records")
      << false << QList<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}
      << QStringList{"I record 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 e altri 2 del file",
                     "sono danneggiati"};
  QTest::newRow("more than 100 matches")
      << true << QList<int>{} << QStringList{"solo le prime 100"};
}

void TestRisultati::descriviEsito() {
  QFETCH(bool, troncata);
  QFETCH(QList<int>, danneggiati);
  QFETCH(QStringList, frasi);
  PercorsoArchivio = QStringLiteral("cartella/quirlo.dat");
  EsitoRicerca esito;
  esito.troncata = troncata;
  esito.recordDanneggiati = danneggiati;
  const QString testo = DescriviEsito(esito);
  QCOMPARE(testo.isEmpty(), frasi.isEmpty());
  for (const QString& frase : frasi) QVERIFY2(testo.contains(frase), qPrintable(testo));
  // Damage is told once a run; a cut-off table every time.
  const QString ancora = DescriviEsito(esito);
  QVERIFY2(!ancora.contains(QStringLiteral("danneggiat")), qPrintable(ancora));
  QCOMPARE(ancora.contains(QStringLiteral("solo le prime")), troncata);
}

QTEST_GUILESS_MAIN(TestRisultati)
#include "tst_risultati.moc"
