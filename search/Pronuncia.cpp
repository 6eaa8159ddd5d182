/*
 * Prepares espeak-ng calls and runs the ones that write IPA. A language name is mapped to a voice,
 * the voice and text become an argument list, and the output is joined into one line. Trascrivi
 * goes through these steps for each new pair of voice and text, blocking until the process ends,
 * and answers repeats from memory.
 */
#include "search/Pronuncia.h"

#include <QProcess>
#include <QStandardPaths>

QString TrovaProgrammaPronuncia() { return QStandardPaths::findExecutable(kProgrammaPronuncia); }

std::optional<QString> CodiceVoce(const QString& lingua) {
  struct Nome {
    const char* nome;
    const char* voce;
  };
  static constexpr Nome kNomi[] = {
      {"Italiano", "it"}, {"Italian", "it"}, {"Inglese", "en"}, {"English", "en"}};
  const QString nome = lingua.trimmed();
  for (const Nome& n : kNomi)
    if (nome.compare(QLatin1String(n.nome), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(n.voce);
  return std::nullopt;
}

QString LinguaDelTesto(const QString& lingua1, const QString& lingua2, Direzione direzione,
                       bool traduzione) {
  // A translation flips the side: for ItaIng a typed term gives lingua1 and its translation
  // lingua2; for IngIta it is the reverse.
  const bool primaLingua = (direzione == Direzione::ItaIng) != traduzione;
  return primaLingua ? lingua1 : lingua2;
}

namespace {

QStringList ConVoce(QStringList argomenti, const QString& testo,
                    const std::optional<QString>& voce) {
  if (voce) argomenti << QStringLiteral("-v") << *voce;
  argomenti << QStringLiteral("--") << testo;
  return argomenti;
}

}  // namespace

QStringList ArgomentiPronuncia(const QString& testo, const std::optional<QString>& voce) {
  return ConVoce({}, testo, voce);
}

QStringList ArgomentiIpa(const QString& testo, const std::optional<QString>& voce) {
  return ConVoce({QStringLiteral("--ipa"), QStringLiteral("-q")}, testo, voce);
}

QString LeggiIpa(const QByteArray& uscita) {
  QStringList righe;
  for (const QString& riga : QString::fromUtf8(uscita).split(u'\n'))
    if (const QString r = riga.trimmed(); !r.isEmpty()) righe << r;
  return righe.join(u' ');
}

QString TrascrizioniIpa::Trascrivi(const QString& testo, const QString& lingua, QString* avviso) {
  const std::optional<QString> voce = CodiceVoce(lingua);
  // This comes before the lookup of kept answers, so a new language name is reported even when its
  // text is already transcribed. The name counts as met even if `avviso` is null.
  if (!voce && !lingueSenzaVoce_.contains(lingua)) {
    lingueSenzaVoce_.insert(lingua);
    if (avviso)
      *avviso = lingua.trimmed().isEmpty()
                    ? QStringLiteral(
                          "Il dizionario non dice in che lingua sono i termini: la "
                          "pronuncia IPA usa la voce predefinita di espeak-ng.")
                    : QStringLiteral(
                          "La lingua «%1» non ha una voce nota: la pronuncia IPA usa "
                          "la voce predefinita di espeak-ng.")
                          .arg(lingua);
  }
  // Keyed by voice, not by name: "Italian" and "Italiano" share answers, as do all languages
  // without a voice, whose calls would be identical.
  const QString chiave = voce.value_or(QString()) + u'\t' + testo;
  if (const auto fatta = fatte_.constFind(chiave); fatta != fatte_.constEnd()) return *fatta;
  QProcess espeak;
  espeak.setStandardInputFile(QProcess::nullDevice());
  espeak.setStandardErrorFile(QProcess::nullDevice());
  espeak.start(programma_, ArgomentiIpa(testo, voce));
  QString ipa;
  // A term is a few words: a program that takes longer has hung.
  if (!espeak.waitForFinished(30000)) {
    // A program that failed to start also lands here, and the result stays empty. The second wait
    // lets the killed process end before `espeak` is destroyed.
    espeak.kill();
    espeak.waitForFinished();
  } else if (espeak.exitStatus() == QProcess::NormalExit && espeak.exitCode() == 0) {
    ipa = LeggiIpa(espeak.readAllStandardOutput());
  }
  // Failures are kept too, as an empty text, so a failing term does not cost another call or
  // timeout.
  fatte_.insert(chiave, ipa);
  return ipa;
}
