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
          (campi[2] != u"solo" && campi[2] != u"anche")) {
        errori.Aggiungi(dove, QStringLiteral("servono nome, forma breve (o «-») e «solo» o "
                                             "«anche», separati da tabulazioni"));
        continue;
      }
      generi.insert(campi[0], {campi[1] == u"-" ? QString() : campi[1], campi[2] == u"solo"});
    }
    errori.Fine();
  }
  return generi;
}

QString NotaConGenere(const QString& ita, const QString& nota, const GeneriItaliani& generi) {
  const auto it = generi.constFind(ita);
  if (it == generi.constEnd() || it->forma.isEmpty()) return {};
  // A word that is also an adjective or a verb form gets it only on the rows
  // that say they are the noun.
  static const QRegularExpression kSostantivo(QStringLiteral("\\bsostantivo\\b"),
                                              QRegularExpression::UseUnicodePropertiesOption);
  if (!it->solo && !kSostantivo.match(nota).hasMatch()) return {};
  // A note that already speaks of the gender or the plural keeps its own words.
  static const QRegularExpression kGiaDetto(
      QStringLiteral("\\b(maschile|femminile|plurale(?! inglese)|invariabile|m\\.|f\\.|pl\\.)"),
      QRegularExpression::UseUnicodePropertiesOption);
  if (kGiaDetto.match(nota).hasMatch()) return {};
  return nota.isEmpty() ? it->forma : it->forma + QStringLiteral("; ") + nota;
}

ResocontoGeneri AggiungiGeneri(QList<Voce>& voci, const GeneriItaliani& generi) {
  ResocontoGeneri resoconto;
  for (Voce& v : voci) {
    const QString nota = NotaConGenere(v.Ita, v.Nota, generi);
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
