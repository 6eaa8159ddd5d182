/*
 * Finds the dictionary terms that begin with the text typed so far and ranks them. One pass over
 * the records folds candidate fields byte by byte until they cover the folded prefix, and collects
 * the matches of the two language sides separately. After the scan each side is sorted by
 * frequency place, then length, and the searched side is listed first. The frequency lists load at
 * the first lookup and are shared from then on.
 */
#include "search/Completamenti.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cstring>

#include "dictionary/FileArchivio.h"
#include "search/Piegatura.h"

namespace {

// A frequency list as the program carries it: one lemma a line, most
// frequent first, '#' lines of comment. Lower case keys, the first place of each.
QHash<QString, int> LeggiFrequenze(const QString& risorsa) {
  QHash<QString, int> ranghi;
  QFile file(risorsa);
  // Without the list every lemma ranks -1, so completions fall back to shortest first.
  if (!file.open(QIODevice::ReadOnly)) return ranghi;
  int rango = 0;
  while (!file.atEnd()) {
    const QString riga = QString::fromUtf8(file.readLine()).trimmed();
    if (riga.isEmpty() || riga.startsWith(u'#')) continue;
    ranghi.insert(riga.toLower(), rango++);  // a later duplicate keeps the first place
  }
  return ranghi;
}

// The first call loads both lists, whichever language it asks for; the references stay valid
// afterwards.
const QHash<QString, int>& Frequenze(LinguaForme lingua) {
  static const QHash<QString, int> italiane =
      LeggiFrequenze(QStringLiteral(":/lessico/frequenti-it.txt"));
  static const QHash<QString, int> inglesi =
      LeggiFrequenze(QStringLiteral(":/lessico/frequenti-en.txt"));
  return lingua == LinguaForme::Italiano ? italiane : inglesi;
}

struct Completamento {
  QString termine;
  QString maiuscolo;
  int rango;  // -1: not in the frequency list
};

}  // namespace

int RangoFrequenza(LinguaForme lingua, const QString& lemma) {
  return Frequenze(lingua).value(lemma.toLower(), -1);
}

QList<Suggerimento> CercaCompletamenti(int handle, int ultimo, const QString& testo,
                                       Direzione direzione) {
  qsizetype inizio = 0;
  while (inizio < testo.size() && testo[inizio].isSpace()) ++inizio;
  const QString scritto = testo.mid(inizio);
  if (scritto.size() < kCaratteriPerCompletare || ultimo < kPrimaVoce) return {};
  const QString prefisso = Piegato(scritto);
  // A text made only of combining marks folds to nothing, and front() below needs a character.
  if (prefisso.isEmpty()) return {};
  const qsizetype n = prefisso.size();
  const char16_t primo = prefisso.front().unicode();
  const std::array<Piega, 256>& piegati = PiegatiPerByte();

  std::array<QList<Completamento>, 2> trovati;
  std::array<QHash<QString, int>, 2> visti;  // upper case: place in trovati
  std::array<char16_t, kTestoMassimo * kPiegaMassima> campoPiegato;
  ScorriRecord(handle, kPrimaVoce, [&](const RecordGrezzo& r) {
    if (r.numero > ultimo) return false;
    if (r.danneggiato) return true;
    for (int lato : {0, 1}) {
      const CampoGrezzo& campo = r.campi[lato];
      // The first character rules out nearly every field.
      if (campo.lunghezza == 0 || piegati[campo.byte[0]].c[0] != primo) continue;
      // Folding stops once n characters are there. The last byte may add several, so m can pass n:
      // with n = 3, "aß" gives "ASS", but "abß" gives "ABSS" and m = 4.
      qsizetype m = 0;
      for (int i = 0; i < campo.lunghezza && m < n; ++i) {
        const Piega& p = piegati[campo.byte[i]];
        for (int k = 0; k < p.n; ++k) campoPiegato[m++] = p.c[k];
      }
      // The length test must come first: past m the buffer still holds characters of an earlier
      // field.
      if (m < n || std::memcmp(campoPiegato.data(), prefisso.utf16(), n * sizeof(char16_t)) != 0)
        continue;
      const QString termine = campo.Testo();
      const QString maiuscolo = termine.toUpper();
      // The key keeps accents although the match ignores them, so "perché" and "perche" are two
      // completions, while "Casa" and "casa" are one.
      if (visti[lato].contains(maiuscolo)) continue;
      visti[lato].insert(maiuscolo, static_cast<int>(trovati[lato].size()));
      const LinguaForme lingua = lato == 0 ? LinguaForme::Italiano : LinguaForme::Inglese;
      trovati[lato].append({termine, maiuscolo, RangoFrequenza(lingua, termine)});
    }
    return true;
  });

  const int cercato = direzione == Direzione::ItaIng ? 0 : 1;
  QList<Suggerimento> completamenti;
  for (int lato : {cercato, 1 - cercato}) {
    QList<Completamento>& lista = trovati[lato];
    // Known terms are told apart first, because a raw comparison would put -1 ahead of place 0.
    const auto Prima = [](const Completamento& a, const Completamento& b) {
      const bool notoA = a.rango >= 0;
      const bool notoB = b.rango >= 0;
      if (notoA != notoB) return notoA;
      if (notoA && a.rango != b.rango) return a.rango < b.rango;
      if (a.termine.size() != b.termine.size()) return a.termine.size() < b.termine.size();
      return a.maiuscolo < b.maiuscolo;
    };
    // The other side gets only the places left: after 9 completions, at most 3 more; after 12,
    // none.
    const qsizetype posti =
        qMin<qsizetype>(lista.size(), kCompletamentiMassimi - completamenti.size());
    std::partial_sort(lista.begin(), lista.begin() + posti, lista.end(), Prima);
    const Direzione suaDirezione = lato == 0 ? Direzione::ItaIng : Direzione::IngIta;
    for (qsizetype i = 0; i < posti; ++i)
      completamenti.append({lista[i].termine, suaDirezione, ModoTrovato::Completamento, scritto});
  }
  return completamenti;
}
