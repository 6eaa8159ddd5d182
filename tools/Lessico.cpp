#include "tools/Lessico.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Voce.h"
#include "search/Forme.h"
#include "tools/Sorgenti.h"

QByteArray LeggiFileLessico(const QString& percorso) {
  return LeggiIngresso(percorso, percorso.endsWith(QStringLiteral(".gz")));
}

namespace {

// Every line of a list, its closing carriage return taken off. A list is
// refused with the lines that are not UTF-8 or hold a NUL byte: read as they
// are, their forms would hold characters no search ever types, and never match.
QStringList RigheValide(const QString& percorso) {
  const QByteArray byte = LeggiFileLessico(percorso);
  QStringList righe;
  ErroriRighe errori;
  // Line by line in place: a copy of each as bytes would double what a long
  // list takes.
  for (qsizetype inizio = 0, i = 0; inizio <= byte.size(); ++i) {
    qsizetype fine = byte.indexOf('\n', inizio);
    if (fine < 0) fine = byte.size();
    QByteArrayView riga(byte.constData() + inizio, fine - inizio);
    inizio = fine + 1;
    if (riga.endsWith('\r')) riga.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    righe << utf8.decode(riga);
    QString problema;
    if (utf8.hasError())
      problema = QStringLiteral("il testo non è in UTF-8");
    else if (riga.contains('\0'))
      problema = QStringLiteral("c'è un byte nullo");
    if (!problema.isEmpty())
      errori.Aggiungi(QStringLiteral("%1, riga %2").arg(PercorsoNativo(percorso)).arg(i + 1),
                      problema);
  }
  errori.Fine();
  return righe;
}

}  // namespace

QStringList RigheLessico(const QString& percorso) {
  QStringList righe;
  for (const QString& riga : RigheValide(percorso))
    if (!riga.isEmpty() && !riga.startsWith(u'#')) righe << riga;
  return righe;
}

namespace {

// WordNet's detachment rules (morphy): an inflected ending and the base's.
struct Regola {
  int categoria;
  const char* fine;
  const char* base;
};
constexpr Regola kRegole[] = {
    {0, "s", ""},      {0, "ses", "s"},   {0, "xes", "x"}, {0, "zes", "z"}, {0, "ches", "ch"},
    {0, "shes", "sh"}, {0, "men", "man"}, {0, "ies", "y"}, {1, "s", ""},    {1, "ies", "y"},
    {1, "es", "e"},    {1, "es", ""},     {1, "ed", "e"},  {1, "ed", ""},   {1, "ing", "e"},
    {1, "ing", ""},    {2, "er", ""},     {2, "est", ""},  {2, "er", "e"},  {2, "est", "e"},
};

bool LemmaInglese(const Lessico& l, const QString& parola) {
  for (const QSet<QString>& lemmi : l.lemmiEn)
    if (lemmi.contains(parola)) return true;
  return false;
}

bool InglesePerParola(const Lessico& l, const QString& parola) {
  if (l.chiuseEn.contains(parola) || LemmaInglese(l, parola) || l.flesseEn.contains(parola))
    return true;
  for (const Regola& r : kRegole) {
    const QString fine = QString::fromLatin1(r.fine);
    if (parola.size() > fine.size() && parola.endsWith(fine) &&
        l.lemmiEn[r.categoria].contains(parola.chopped(fine.size()) + QLatin1String(r.base)))
      return true;
  }
  return false;
}

bool ParolaInglese(const Lessico& l, const QString& scritta) {
  const QString parola = scritta.toLower();
  if (InglesePerParola(l, parola)) return true;
  // The possessive: one's, God's, the boys'.
  if (parola.endsWith(QStringLiteral("'s"))) return InglesePerParola(l, parola.chopped(2));
  if (parola.endsWith(u'\'')) return InglesePerParola(l, parola.chopped(1));
  return false;
}

bool FormaItaliana(const Lessico& l, const QString& parola) {
  return l.formeIt.contains(parola) || l.formeIt.contains(parola.toLower());
}

// "l'acqua": the whole word, or an elided form ("l'", or "l" alone) and the rest.
bool ParolaItaliana(const Lessico& l, const QString& parola) {
  if (parola.isEmpty() || FormaItaliana(l, parola)) return true;
  const qsizetype apostrofo = parola.indexOf(u'\'');
  if (apostrofo <= 0) return false;
  const QString elisa = parola.left(apostrofo + 1);
  return (FormaItaliana(l, elisa) || FormaItaliana(l, elisa.chopped(1))) &&
         ParolaItaliana(l, parola.mid(apostrofo + 1));
}

// The words of a term: split where `separatori` says, punctuation around them
// dropped, typographic apostrophes made plain; numbers and dots are no words.
QStringList Parole(QString termine, const QRegularExpression& separatori) {
  termine.replace(u'\u2019', u'\'');
  static const QRegularExpression kBordi(QStringLiteral("^[^\\w']+|[^\\w']+$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  QStringList parole;
  for (QString p : termine.split(separatori, Qt::SkipEmptyParts)) {
    p.remove(kBordi);
    if (p.isEmpty() || p.front().isDigit()) continue;
    parole << p;
  }
  return parole;
}

}  // namespace

void CaricaFormeIt(Lessico& lessico, const QString& percorso) {
  for (const QString& riga : RigheLessico(percorso))
    lessico.formeIt.insert(riga.section(u'\t', 0, 0));
}

void CaricaWordNet(Lessico& lessico, const QString& cartella) {
  for (int c = 0; c < 4; ++c) {
    const QString nome = QString::fromLatin1(kCategorieWordNet[c]);
    // The license text at the top of an index starts with spaces.
    for (const QString& riga : RigheValide(cartella + QStringLiteral("/index.") + nome))
      if (!riga.isEmpty() && riga[0] != u' ') lessico.lemmiEn[c].insert(riga.section(u' ', 0, 0));
    for (const QString& riga : RigheValide(cartella + u'/' + nome + QStringLiteral(".exc")))
      if (!riga.isEmpty()) lessico.flesseEn.insert(riga.section(u' ', 0, 0));
  }
}

void CaricaChiuseEn(Lessico& lessico, const QString& percorso) {
  for (const QString& riga : RigheLessico(percorso)) {
    const QString parola = riga.section(u'#', 0, 0).trimmed();
    if (!parola.isEmpty()) lessico.chiuseEn.insert(parola.toLower());
  }
}

QStringList ParoleItalianeIgnote(const Lessico& lessico, const QString& termine) {
  static const QRegularExpression kSeparatori(QStringLiteral("[\\s\\-/]+"));
  QStringList ignote;
  for (const QString& p : Parole(termine, kSeparatori))
    if (!ParolaItaliana(lessico, p)) ignote << p;
  return ignote;
}

QStringList ParoleIngleseIgnote(const Lessico& lessico, const QString& termine) {
  QString intero = termine.toLower().trimmed();
  intero.replace(u' ', u'_');
  if (LemmaInglese(lessico, intero) || lessico.flesseEn.contains(intero)) return {};
  static const QRegularExpression kSeparatori(QStringLiteral("[\\s\\-/]+"));
  QStringList ignote;
  for (const QString& p : Parole(termine, kSeparatori))
    if (!ParolaInglese(lessico, p)) ignote << p;
  return ignote;
}

QList<ProblemaLessico> ControllaAggiunteIt(const QString& percorso) {
  static const QStringList kCategorie{"V",    "N",    "A",   "AVV",   "PRON", "ART",
                                      "PREP", "CONG", "NUM", "INTER", "ALTRO"};
  QList<ProblemaLessico> problemi;
  const QList<QByteArray> righe = LeggiFileLessico(percorso).split('\n');
  for (qsizetype i = 0; i < righe.size(); ++i) {
    if (righe[i].trimmed().isEmpty() || righe[i].startsWith('#')) continue;
    const QStringList campi = QString::fromUtf8(righe[i]).split(u'\t');
    // The fourth field: what the form is of its lemma, a code of the table of forms.
    if (campi.size() < 3 || campi.size() > 4 || campi[0].isEmpty() || campi[1].isEmpty() ||
        !kCategorie.contains(campi[2]) ||
        (campi.size() == 4 && TipoDaCodice(campi[3].toStdString()) == TipoForma::Nessuno))
      problemi << ProblemaLessico{
          QStringLiteral("%1:%2").arg(QFileInfo(percorso).fileName()).arg(i + 1),
          QStringLiteral("servono forma, lemma, una categoria tra %1 e, facoltativo, un tipo "
                         "di forma (pl, fut, cong...)")
              .arg(kCategorie.join(QStringLiteral(" ")))};
  }
  return problemi;
}

QList<ProblemaLessico> ControllaVocabolario(const Lessico& lessico, const QStringList& file) {
  QList<ProblemaLessico> problemi;
  QHash<QString, QString> coppie;  // "ita\ting" -> where first
  static const QRegularExpression kVerboConTo(QStringLiteral("^to\\s+\\S"));
  for (const QString& percorso : file) {
    const QList<QByteArray> righe = LeggiFileLessico(percorso).split('\n');
    const QString nome = QFileInfo(percorso).fileName();
    for (qsizetype i = 0; i < righe.size(); ++i) {
      QByteArray byte = righe[i];
      if (byte.endsWith('\r')) byte.chop(1);
      if (byte.trimmed().isEmpty() || byte.startsWith('#')) continue;
      const QString dove = QStringLiteral("%1:%2").arg(nome).arg(i + 1);
      const auto Problema = [&](const QString& testo) { problemi << ProblemaLessico{dove, testo}; };
      const QStringList campi = QString::fromUtf8(byte).split(u'\t');
      if (campi.size() < 2 || campi.size() > 3) {
        Problema(QStringLiteral("servono 2 o 3 campi separati da tabulazioni, ce ne sono %1")
                     .arg(campi.size()));
        continue;
      }
      const QString& ita = campi[0];
      const QString& ing = campi[1];
      QString nota = campi.value(2);
      nota.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
      if (ita.trimmed().isEmpty() || ing.trimmed().isEmpty() || ita != ita.trimmed() ||
          ing != ing.trimmed()) {
        Problema(QStringLiteral("termine vuoto o con spazi ai bordi: %1 / %2")
                     .arg(Citato(ita), Citato(ing)));
        continue;
      }
      if (const std::optional<char32_t> c = CarattereNonRappresentabile(ita + ing + nota))
        Problema(QStringLiteral("carattere fuori da Windows-1252: %1").arg(DescriviCarattere(*c)));
      else if (const qsizetype byteRecord = ita.size() + ing.size() + nota.size();
               byteRecord > kTestoMassimo)
        Problema(QStringLiteral("%1 byte, più dei %2 di un record: %3 / %4")
                     .arg(byteRecord)
                     .arg(kTestoMassimo)
                     .arg(Citato(ita), Citato(ing)));
      const QString chiave = ita + u'\t' + ing;
      if (const auto it = coppie.constFind(chiave); it != coppie.constEnd())
        Problema(QStringLiteral("coppia ripetuta, già in %1: %2 / %3")
                     .arg(*it, Citato(ita), Citato(ing)));
      else
        coppie.insert(chiave, dove);
      // "to" before a verb, not before the rest of a phrase ("to some extent").
      if (kVerboConTo.match(ing).hasMatch() &&
          lessico.lemmiEn[1].contains(ing.section(u' ', 1, 1, QString::SectionSkipEmpty).toLower()))
        Problema(QStringLiteral("verbo inglese scritto con «to»: %1 (si scrive la forma base)")
                     .arg(Citato(ing)));
      for (const QString& p : ParoleItalianeIgnote(lessico, ita))
        Problema(
            QStringLiteral("parola italiana sconosciuta %1 in %2").arg(Citato(p), Citato(ita)));
      for (const QString& p : ParoleIngleseIgnote(lessico, ing))
        Problema(QStringLiteral("parola inglese sconosciuta %1 in %2").arg(Citato(p), Citato(ing)));
    }
  }
  return problemi;
}
