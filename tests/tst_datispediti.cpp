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

}  // namespace

class TestDatiSpediti : public QObject {
  Q_OBJECT

 private slots:
  void init() { Fixture::InizioProva(); }
  void cleanup() { Fixture::FineProva(); }
  void datiSpediti();
};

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
