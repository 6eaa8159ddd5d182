#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The pictures that the user's guide and the README show: the picture program
// makes them all again from the real windows, and each one the documents link
// is there, in docs/ and in a fresh run, as a palette PNG of the same size.

namespace {

const QString kSorgenti = QStringLiteral(QUIRLO_SORGENTI);
const QStringList kDocumenti{QStringLiteral("docs/guida.md"), QStringLiteral("README.md")};

// The pictures a Markdown file shows, as paths in the source tree.
QStringList ImmaginiCollegate(const QString& documento) {
  QFile file(kSorgenti + u'/' + documento);
  if (!file.open(QIODevice::ReadOnly)) return {};
  static const QRegularExpression immagine(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));
  const QString cartella = QFileInfo(documento).path();
  QStringList percorsi;
  for (const QRegularExpressionMatch& m : immagine.globalMatch(QString::fromUtf8(file.readAll())))
    percorsi << QDir::cleanPath(cartella + u'/' + m.captured(1));
  return percorsi;
}

QStringList NomiPng(const QString& cartella) {
  QStringList nomi = QDir(cartella).entryList({QStringLiteral("*.png")}, QDir::Files);
  nomi.sort();
  return nomi;
}

// The picture at `percorso`, or a null one when it is not a readable PNG;
// `errore` then says why.
QImage LeggiPng(const QString& percorso, QString& errore) {
  QImageReader lettore(percorso);
  if (lettore.format() != "png") {
    errore = percorso + QStringLiteral(": missing or not a PNG");
    return {};
  }
  const QImage immagine = lettore.read();
  if (immagine.isNull()) errore = percorso + QStringLiteral(": ") + lettore.errorString();
  return immagine;
}

}  // namespace

class TstFotografie : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void immagineCollegata_data();
  void immagineCollegata();
  void ogniImmagineCollegata();
  void immaginiLeggere();
  void fotografoSiFerma_data();
  void fotografoSiFerma();

 private:
  QTemporaryDir uscita_;
};

void TstFotografie::initTestCase() {
  QVERIFY(uscita_.isValid());
  QProcess fotografo;
  fotografo.setProcessChannelMode(QProcess::SeparateChannels);
  // The project's own list stands in for the shipped dictionary: it holds the
  // README's lookup, and the picture's size does not depend on the rest.
  fotografo.start(
      QStringLiteral(QUIRLO_FOTOGRAFO),
      {QStringLiteral("--esempio"), kSorgenti + "/resources/dizionario-esempio.tsv",
       QStringLiteral("--distribuito"), kSorgenti + "/resources/dizionario.tsv",
       QStringLiteral("--forme"), QStringLiteral(QUIRLO_FORME), uscita_.path()});
  QVERIFY(fotografo.waitForFinished(120000));
  const QByteArray errori = fotografo.readAllStandardError();
  // A missing font, for one, is told there and changes the size of the messages.
  if (!errori.isEmpty()) qInfo("quirlo-fotografo: %s", errori.constData());
  QVERIFY2(fotografo.exitStatus() == QProcess::NormalExit && fotografo.exitCode() == 0,
           errori.constData());
}

void TstFotografie::immagineCollegata_data() {
  QTest::addColumn<QString>("percorso");
  for (const QString& documento : kDocumenti)
    for (const QString& percorso : ImmaginiCollegate(documento))
      QTest::addRow("%s shows %s", qPrintable(documento), qPrintable(percorso)) << percorso;
}

void TstFotografie::immagineCollegata() {
  QFETCH(QString, percorso);
  QVERIFY2(percorso.startsWith(QStringLiteral("docs/immagini/")) && percorso.endsWith(".png"),
           "the documents show only the pictures in docs/immagini");
  QString errore;
  const QImage distribuita = LeggiPng(kSorgenti + u'/' + percorso, errore);
  QVERIFY2(!distribuita.isNull(), qPrintable(errore));
  const QImage rifatta = LeggiPng(uscita_.filePath(QFileInfo(percorso).fileName()), errore);
  QVERIFY2(!rifatta.isNull(), qPrintable(errore));
  QCOMPARE(rifatta.size(), distribuita.size());
  // An 8-bit palette keeps the pictures small.
  QCOMPARE(distribuita.format(), QImage::Format_Indexed8);
  // A grab of a window that drew nothing is one flat colour below the caption bar.
  QSet<QRgb> colori;
  for (int y = 30; y < rifatta.height(); y += 3)
    for (int x = 0; x < rifatta.width(); x += 3) colori.insert(rifatta.pixel(x, y));
  QVERIFY2(colori.size() > 3, "the window under the caption bar is blank");
}

void TstFotografie::ogniImmagineCollegata() {
  QStringList collegate;
  for (const QString& documento : kDocumenti)
    for (const QString& percorso : ImmaginiCollegate(documento))
      collegate << QFileInfo(percorso).fileName();
  collegate.removeDuplicates();
  collegate.sort();
  // Every picture made is shown somewhere, and nothing else lies in docs/immagini.
  QCOMPARE(NomiPng(uscita_.path()), collegate);
  QCOMPARE(NomiPng(kSorgenti + "/docs/immagini"), collegate);
}

void TstFotografie::immaginiLeggere() {
  qint64 totale = 0;
  for (const QString& nome : NomiPng(kSorgenti + "/docs/immagini"))
    totale += QFileInfo(kSorgenti + "/docs/immagini/" + nome).size();
  QVERIFY2(totale < 1024 * 1024,
           qPrintable(QStringLiteral("the pictures take %1 bytes, more than 1 MiB").arg(totale)));
}

void TstFotografie::fotografoSiFerma_data() {
  QTest::addColumn<QString>("esempio");  // the sample's text, or none when empty
  QTest::addColumn<int>("stato");
  QTest::addColumn<QString>("motivo");  // what the program says on standard error

  QTest::newRow("no sample dictionary given") << QString() << 2 << "--esempio";
  // The guide's lookup of "casa" would show one translation where it tells of three.
  QTest::newRow("sample without the entries the guide shows")
      << "casa\thouse\n"
      << 1 << QStringLiteral("«casa» non ha 3 traduzioni");
  QTest::newRow("sample that is no dictionary source") << "una riga senza tabulazioni\n"
                                                       << 1 << "esempio.tsv";
}

void TstFotografie::fotografoSiFerma() {
  QFETCH(QString, esempio);
  QFETCH(int, stato);
  QFETCH(QString, motivo);
  QTemporaryDir cartella;
  QVERIFY(cartella.isValid());
  QStringList argomenti{cartella.filePath(QStringLiteral("immagini"))};
  if (!esempio.isEmpty()) {
    QFile file(cartella.filePath(QStringLiteral("esempio.tsv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(esempio.toUtf8());
    file.close();
    argomenti.prepend(file.fileName());
    argomenti.prepend(QStringLiteral("--esempio"));
  }
  QProcess fotografo;
  fotografo.start(QStringLiteral(QUIRLO_FOTOGRAFO), argomenti);
  QVERIFY(fotografo.waitForFinished(60000));
  const QString errori = QString::fromUtf8(fotografo.readAllStandardError());
  QCOMPARE(fotografo.exitStatus(), QProcess::NormalExit);
  QCOMPARE(fotografo.exitCode(), stato);
  QVERIFY2(errori.contains(motivo), qPrintable(errori));
}

QTEST_GUILESS_MAIN(TstFotografie)
#include "tst_fotografie.moc"
