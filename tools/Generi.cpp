#include "tools/Generi.h"

#include <QRegularExpression>

#include "dictionary/ErroreArchivio.h"
#include "tools/Sorgenti.h"

GeneriItaliani LeggiGeneri(const QStringList& file) {
  GeneriItaliani generi;
  for (const QString& percorso : file) {
    ErroriRighe errori;
    for (const auto& [dove, testo] : RigheElenco(percorso, errori)) {
      const QStringList campi = testo.split(u'\t');
      if (campi.size() != 3 || campi[0].isEmpty() || campi[1].isEmpty() ||
          (campi[2] != u"solo" && campi[2] != u"anche" && campi[2] != u"verbo")) {
        errori.Aggiungi(dove, QStringLiteral("servono nome, forma breve (o «-») e «solo», "
                                             "«anche» o «verbo», separati da tabulazioni"));
        continue;
      }
      const UsoNome uso = campi[2] == u"solo"    ? UsoNome::Solo
                          : campi[2] == u"verbo" ? UsoNome::Verbo
                                                 : UsoNome::Anche;
      generi.insert(campi[0], {campi[1] == u"-" ? QString() : campi[1], uso});
    }
    errori.Fine();
  }
  return generi;
}

namespace {

// Whether WordNet takes an English term for a noun and no adjective: the
// whole term, or else its head (the word before "of", or the last one) in a
// term that starts with no preposition.
bool NomeInglese(const QString& ing, const Lessico& inglese) {
  QString t = ing.toLower().trimmed();
  for (const QString& articolo : {QStringLiteral("the "), QStringLiteral("a "), QStringLiteral("an ")})
    if (t.startsWith(articolo)) t = t.mid(articolo.size());
  const auto Nome = [&](const QString& p) {
    return inglese.lemmiEn[0].contains(p) && !inglese.lemmiEn[2].contains(p);
  };
  // WordNet lists some function words as nouns too (as: arsenic, it:
  // vermouth, so: the note sol): no row of theirs is a noun's.
  static const QStringList kParoleGrammaticali{
      "as", "so", "if", "or", "and", "but", "it", "yet", "no", "not", "all", "any", "some",
      "each", "how", "why", "when", "while", "then", "than", "very", "too", "also", "still"};
  if (kParoleGrammaticali.contains(t)) return false;
  QString intero = t;
  intero.replace(u' ', u'_');
  if (inglese.lemmiEn[0].contains(intero)) return Nome(intero);
  const QStringList parole = t.split(u' ', Qt::SkipEmptyParts);
  static const QStringList kPreposizioni{"in", "on", "at", "by", "for", "to", "with", "from",
                                          "of", "out", "off", "up", "into", "under", "over"};
  if (parole.size() < 2 || kPreposizioni.contains(parole.front())) return false;
  const qsizetype di = parole.indexOf(QStringLiteral("of"));
  return Nome(di > 0 ? parole[di - 1] : parole.back());
}

}  // namespace

QString NotaConGenere(const Voce& v, const GeneriItaliani& generi, const Lessico* inglese) {
  const QString& nota = v.Nota;
  // A term of several words is a noun's when its first word is one and its
  // English is a noun: "scala a pioli", "punto di vista".
  const qsizetype spazio = v.Ita.indexOf(u' ');
  const bool piuParole = spazio > 0;
  // A term of several words the table names itself (fine settimana, whose
  // first word changes gender with its sense) is taken as it stands.
  const auto intero = generi.constFind(v.Ita);
  const bool datoIntero = piuParole && intero != generi.constEnd();
  const auto it = datoIntero || !piuParole ? intero : generi.constFind(v.Ita.left(spazio));
  if (it == generi.constEnd() || it->forma.isEmpty()) return {};
  // A word that is also an adjective or a participle gets it only on the rows
  // that are the noun: they say so, or their English is a noun; a word that is
  // also an infinitive (il potere), whose rows are mostly the verb's, only on
  // the rows that say so. A row that says it is the adjective gets none.
  static const QRegularExpression kSostantivo(QStringLiteral("\\bsostantivo\\b"),
                                              QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression kAggettivo(QStringLiteral("\\baggettivo\\b"),
                                             QRegularExpression::UseUnicodePropertiesOption);
  const bool sostantivo = kSostantivo.match(nota).hasMatch();
  if (!sostantivo && kAggettivo.match(nota).hasMatch()) return {};
  const bool nomeInglese = inglese && NomeInglese(v.Ing, *inglese);
  const bool nome = datoIntero                  ? true
                    : piuParole                 ? it->uso == UsoNome::Solo && nomeInglese
                    : it->uso == UsoNome::Solo  ? true
                    : sostantivo                ? true
                    : it->uso == UsoNome::Anche ? nomeInglese
                                                : false;
  if (!nome) return {};
  // A note that already speaks of the gender or the plural keeps its own words;
  // a bare "invariabile" is said by the short form, when it says "inv.".
  static const QRegularExpression kGiaDetto(
      QStringLiteral("\\b(maschile|femminile|plurale(?! inglese)|m\\.|f\\.|pl\\.)"),
      QRegularExpression::UseUnicodePropertiesOption);
  if (kGiaDetto.match(nota).hasMatch()) return {};
  QString resto = nota;
  static const QRegularExpression kInvariabile(QStringLiteral("\\binvariabile\\b"),
                                               QRegularExpression::UseUnicodePropertiesOption);
  if (kInvariabile.match(resto).hasMatch()) {
    if (!it->forma.contains(QStringLiteral("inv."))) return {};
    static const QRegularExpression kSolo(
        QStringLiteral("(,\\s*|\\s+)?\\binvariabile\\b"),
        QRegularExpression::UseUnicodePropertiesOption);
    resto.remove(kSolo);
    resto = resto.trimmed();
    while (resto.startsWith(u',') || resto.startsWith(u';')) resto = resto.mid(1).trimmed();
  }
  return resto.isEmpty() ? it->forma : it->forma + QStringLiteral("; ") + resto;
}

ResocontoGeneri AggiungiGeneri(QList<Voce>& voci, const GeneriItaliani& generi,
                               const Lessico* inglese) {
  ResocontoGeneri resoconto;
  for (Voce& v : voci) {
    const QString nota = NotaConGenere(v, generi, inglese);
    if (nota.isEmpty()) continue;
    Voce nuova{v.Ita, v.Ing, nota};
    Slot prova{};
    try {
      CodificaVoce(nuova, prova);
    } catch (const ErroreArchivio&) {
      ++resoconto.troppoLunghe;
      continue;
    }
    v = nuova;
    ++resoconto.date;
  }
  return resoconto;
}
