#include <QCryptographicHash>
#include <QtTest>

#include "dictionary/Archivio.h"
#include "dictionary/FileArchivio.h"
#include "supporto/Fixture.h"

// The shipped dictionary and the forms table as the build makes them from the
// committed inputs, against the values in dati-spediti-attesi.txt: a change
// to a rule of the builders or to an input shows here, and is either a fault
// or a change to write down there.

namespace {

// The records shown by their texts: the header, the first entries, a few
// spread through the file, and the last.
const QList<int> kRecordCampione = {1, 2, 3, 4, 5, 1000, 2500, 5000, 7500, 10000};

QString Sha256(const QString& percorso) {
  QFile f(percorso);
  if (!f.open(QIODevice::ReadOnly))
    return QStringLiteral("(non leggibile: %1)").arg(f.errorString());
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(&f);
  return QString::fromLatin1(h.result().toHex());
}

// A record's texts between tabs, an empty one as \- (as the dump writes it),
// so that no line of the file ends in white space.
QString Record(int n, const Voce& v) {
  const auto Testo = [](const QString& t) { return t.isEmpty() ? QStringLiteral("\\-") : t; };
  return QStringLiteral("record %1\t%2\t%3\t%4")
      .arg(n)
      .arg(Testo(v.Ita), Testo(v.Ing), Testo(v.Nota));
}

// The rules every entry of the shipped dictionary keeps. Each returns the
// entries that break it, as "ita / ing [nota]".
using Regola = QStringList (*)(const QList<Voce>&);

QString Descrivi(const Voce& v) {
  return QStringLiteral("%1 / %2 [%3]").arg(v.Ita, v.Ing, v.Nota);
}

// The entries for which `sbagliata` holds.
template <typename Condizione>
QStringList Errate(const QList<Voce>& voci, Condizione sbagliata) {
  QStringList errate;
  for (const Voce& v : voci)
    if (sbagliata(v)) errate << Descrivi(v);
  return errate;
}

// One term for one grammar point: "invariabile", never "invariato".
QStringList UnSoloTermine(const QList<Voce>& voci) {
  static const QRegularExpression kInvariato(QStringLiteral("\\binvariat[oaie]\\b"));
  return Errate(voci, [](const Voce& v) { return kInvariato.match(v.Nota).hasMatch(); });
}

// A register label says which of the two words it is about: "inglese
// informale", "italiano letterario", "volgare in entrambe le lingue", or the
// word itself named before it ("seldom è formale", "bosom: letterario").
QStringList RegistriConLaLingua(const QList<Voce>& voci) {
  static const QRegularExpression kRegistro(
      QStringLiteral("\\b(formale|informale|colloquiale|letterario|volgare|antiquato|gergale|"
                     "poetico|spregiativo|scherzoso|infantile)\\b"),
      QRegularExpression::UseUnicodePropertiesOption);
  return Errate(voci, [](const Voce& v) {
    for (auto m = kRegistro.globalMatch(v.Nota); m.hasNext();) {
      const QRegularExpressionMatch r = m.next();
      const QString prima = v.Nota.left(r.capturedStart());
      const QString dopo = v.Nota.mid(r.capturedEnd());
      const bool lingua = prima.endsWith(QStringLiteral("italiano ")) ||
                          prima.endsWith(QStringLiteral("inglese ")) ||
                          dopo.startsWith(QStringLiteral(" in entrambe le lingue"));
      const bool parola = [&] {
        for (const QString& t : {v.Ita, v.Ing})
          for (const QString& legame : {QStringLiteral(" è "), QStringLiteral(": ")})
            if (prima.endsWith(t + legame, Qt::CaseInsensitive)) return true;
        return false;
      }();
      if (!lingua && !parola) return true;
    }
    return false;
  });
}

// No pair twice with only capitals between them (Antartico and antartico).
QStringList NessunaCoppiaDoppia(const QList<Voce>& voci) {
  QHash<QString, const Voce*> viste;
  QStringList errate;
  for (const Voce& v : voci) {
    const QString chiave = v.Ita.toLower() + u'\t' + v.Ing.toLower();
    if (const auto it = viste.constFind(chiave); it != viste.constEnd())
      errate << Descrivi(**it) + QStringLiteral(" = ") + Descrivi(v);
    else
      viste.insert(chiave, &v);
  }
  return errate;
}

// A contraction is never a translation of its own ("non" / "won't"): the
// learner would take it for a word. In a phrase ("you're welcome") it is
// fine, and a possessive ("chemist's") is no contraction.
QStringList NessunaContrazione(const QList<Voce>& voci) {
  static const QRegularExpression kContrazione(
      QStringLiteral("(n['\u2019]t|['\u2019](re|m|ll|ve|d))\\b|"
                     "\\b(it|that|what|he|she|there|here|who|where|how|let)['\u2019]s\\b"),
      QRegularExpression::CaseInsensitiveOption);
  return Errate(voci, [](const Voce& v) {
    return !v.Ing.contains(u' ') && kContrazione.match(v.Ing).hasMatch();
  });
}

const QList<std::pair<const char*, Regola>> kRegole{
    {"one grammar term", UnSoloTermine},
    {"register labels name the language", RegistriConLaLingua},
    {"no pair twice up to capitals", NessunaCoppiaDoppia},
    {"no contraction for a single word", NessunaContrazione}};

}  // namespace

class TestDatiSpediti : public QObject {
  Q_OBJECT

 private slots:
  void init() { Fixture::InizioProva(); }
  void cleanup() { Fixture::FineProva(); }
  void datiSpediti();
  void regoleSuEsempi_data();
  void regoleSuEsempi();
  void regoleDelleVoci_data();
  void regoleDelleVoci();
};

void TestDatiSpediti::regoleSuEsempi_data() {
  QTest::addColumn<int>("regola");  // in kRegole
  QTest::addColumn<QList<Voce>>("voci");
  QTest::addColumn<int>("errate");
  const auto Riga = [](const char* nome, int regola, QList<Voce> voci, int errate) {
    QTest::newRow(nome) << regola << voci << errate;
  };
  Riga("invariato", 0, {{"bar", "bar", "sostantivo maschile invariato"}}, 1);
  Riga("invariabile", 0, {{"bar", "bar", "m. inv."}, {"blu", "blue", "invariabile"}}, 0);
  Riga("bare label", 1, {{"piangere", "weep", "letterario"}}, 1);
  Riga("bare label after another", 1, {{"giungere", "arrive", "verbo; formale"}}, 1);
  Riga("label of one language", 1,
       {{"giungere", "arrive", "italiano formale"}, {"bambino", "kid", "inglese informale"}}, 0);
  Riga("label of both", 1, {{"merda", "shit", "volgare in entrambe le lingue"}}, 0);
  Riga("label after the word", 1,
       {{"di rado", "seldom", "seldom è formale"}, {"seno", "bosom", "bosom: letterario"}}, 0);
  Riga("label after another word", 1, {{"seno", "bosom", "breast: letterario"}}, 1);
  Riga("a label's word in another sense", 1, {{"generico", "informal", "informalità"}}, 0);
  Riga("capitals only", 2, {{"Antartico", "Antarctic", {}}, {"antartico", "Antarctic", {}}}, 1);
  Riga("capitals on both sides", 2, {{"signorina", "Miss", {}}, {"Signorina", "miss", {}}}, 1);
  Riga("different pairs", 2, {{"terra", "earth", {}}, {"terra", "ground", {}}}, 0);
  Riga("contraction", 3, {{"non", "won't", {}}, {"non", "isn\u2019t", {}}}, 2);
  Riga("contraction of is", 3, {{"è", "it's", {}}}, 1);
  Riga("contraction in a phrase", 3,
       {{"basta!", "that's enough", {}}, {"prego", "you're welcome", {}}}, 0);
  Riga("possessive", 3, {{"farmacia", "chemist's", {}}, {"macelleria", "butcher's shop", {}}},
       0);
  Riga("phrase on both sides", 3, {{"non me ne frega niente", "I don't care", {}}}, 0);
}

void TestDatiSpediti::regoleSuEsempi() {
  QFETCH(int, regola);
  QFETCH(QList<Voce>, voci);
  QFETCH(int, errate);
  const QStringList trovate = kRegole[regola].second(voci);
  QVERIFY2(trovate.size() == errate, qPrintable(trovate.join(u'\n')));
}

void TestDatiSpediti::regoleDelleVoci_data() {
  QTest::addColumn<int>("regola");
  for (int i = 0; i < kRegole.size(); ++i) QTest::newRow(kRegole[i].first) << i;
}

void TestDatiSpediti::regoleDelleVoci() {
  QFETCH(int, regola);
#ifndef QUIRLO_DATI_COMPLETI
  QSKIP("the shipped data were built without the FreeDict or WordNet files");
#endif
  ApriFileInLettura(1, QStringLiteral(QUIRLO_DISTRIBUITO));
  const auto chiusura = qScopeGuard([] { ChiudiFile(1); });
  const Conteggio conteggio = ContaArchivio(1);
  QList<Voce> voci;
  for (int n = kPrimaVoce; n <= conteggio.record; ++n) {
    Voce v;
    LeggiRecord(1, n, v);
    voci << v;
  }
  const QStringList errate = kRegole[regola].second(voci);
  QVERIFY2(errate.isEmpty(), qPrintable(QStringLiteral("%1 entries break the rule, among them:\n%2")
                                            .arg(errate.size())
                                            .arg(errate.mid(0, 30).join(u'\n'))));
}

void TestDatiSpediti::datiSpediti() {
#ifndef QUIRLO_DATI_COMPLETI
  QSKIP(
      "the shipped data were built without the FreeDict or WordNet files "
      "(tools/installa-dipendenze installs them): the values written down hold for them");
#endif
  const QString dizionario = QStringLiteral(QUIRLO_DISTRIBUITO);
  ApriFileInLettura(1, dizionario);
  const auto chiusura = qScopeGuard([] { ChiudiFile(1); });
  const Conteggio conteggio = ContaArchivio(1);
  QVERIFY(conteggio.Nessuna());
  QStringList reali{
      QStringLiteral("record totali %1").arg(conteggio.record),
      QStringLiteral("sha256 quirlo-distribuito.dat %1").arg(Sha256(dizionario)),
      QStringLiteral("sha256 quirlo-forme.dat %1").arg(Sha256(QStringLiteral(QUIRLO_FORME)))};
  QList<int> campione = kRecordCampione;
  campione.removeIf([&](int n) { return n >= conteggio.record; });
  campione << conteggio.record;
  for (int n : campione) {
    Voce v;
    LeggiRecord(1, n, v);
    reali << Record(n, v);
  }

  QStringList attesi;
  for (const QString& riga : QString::fromUtf8(Fixture::Leggi(QStringLiteral(QUIRLO_ATTESI)))
                                 .split(u'\n', Qt::SkipEmptyParts))
    if (!riga.startsWith(u'#')) attesi << riga;
  QVERIFY2(reali == attesi,
           qPrintable(QStringLiteral("The shipped data are not the ones written down in %1. If "
                                     "the change is meant, put these lines there in place of "
                                     "the ones after its comments:\n%2\n")
                          .arg(QStringLiteral(QUIRLO_ATTESI), reali.join(u'\n'))));
}

QTEST_GUILESS_MAIN(TestDatiSpediti)
#include "tst_datispediti.moc"
