#include "tools/Errata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include "dictionary/ErroreArchivio.h"
#include "tools/Sorgenti.h"

namespace {

constexpr int kCampiErrata = 7;
constexpr int kEsempi = 3;
QString Coppia(const QString& ita, const QString& ing) {
  return Citato(ita) + QStringLiteral(" / ") + Citato(ing);
}
QString Chiave(const QString& ita, const QString& ing) { return ita + u'\t' + ing; }

void Conta(ResocontoCorrezioni::Conto& conto, const QString& esempio) {
  ++conto.coppie;
  if (conto.esempi.size() < kEsempi) conto.esempi << esempio;
}

// Why the fields are not an errata row, or empty when `riga` now holds it.
QString LeggiCampi(const QStringList& campi, RigaErrata& riga) {
  if (campi.size() != kCampiErrata)
    return QStringLiteral("servono %1 campi separati da tabulazioni, ce ne sono %2")
        .arg(kCampiErrata)
        .arg(campi.size());
  riga.ita = campi[1];
  riga.ing = campi[2];
  riga.nuovoIta = campi[3];
  riga.nuovoIng = campi[4];
  riga.nota = campi[5];
  riga.motivo = campi[6].trimmed();
  if (riga.ita.isEmpty() || riga.ing.isEmpty())
    return QStringLiteral("manca la coppia da cambiare");
  const bool nuovi = !riga.nuovoIta.isEmpty() || !riga.nuovoIng.isEmpty() || !riga.nota.isEmpty();
  if (campi[0] == u"togli") {
    riga.azione = RigaErrata::Azione::Togli;
    if (nuovi) return QStringLiteral("«togli» non vuole testi nuovi né nota");
  } else if (campi[0] == u"correggi") {
    riga.azione = RigaErrata::Azione::Correggi;
    if (!nuovi) return QStringLiteral("«correggi» vuole un testo nuovo o una nota");
  } else {
    return QStringLiteral("l'azione %1 non è «togli» né «correggi»").arg(Citato(campi[0]));
  }
  static const QRegularExpression kMotivo(
      QStringLiteral("^(truncated|wrong|spelling|archaic|capital|copied|duplicate|other):"));
  if (!kMotivo.match(riga.motivo).hasMatch())
    return QStringLiteral(
        "il motivo deve iniziare con truncated:, wrong:, spelling:, archaic:, capital:, "
        "copied:, duplicate: o other:");
  return {};
}

}  // namespace

QList<RigaErrata> LeggiErrata(const QString& percorso) {
  QList<RigaErrata> errata;
  QHash<QString, QString> viste;  // pair -> where first
  ErroriRighe errori;
  for (const auto& [dove, testo] : RigheElenco(percorso, errori)) {
    RigaErrata riga;
    riga.dove = dove;
    QString problema = LeggiCampi(testo.split(u'\t'), riga);
    if (problema.isEmpty()) {
      const QString chiave = Chiave(riga.ita, riga.ing);
      if (viste.contains(chiave))
        problema = QStringLiteral("la coppia %1 è già alla riga %2")
                       .arg(Coppia(riga.ita, riga.ing), viste.value(chiave));
      else
        viste.insert(chiave, riga.dove);
    }
    if (problema.isEmpty()) {
      errata << riga;
      continue;
    }
    errori.Aggiungi(riga.dove, problema);
  }
  errori.Fine();
  return errata;
}

ResocontoCorrezioni CorreggiDictd(QList<RigaDictd>& righe, const QList<RigaErrata>& errata) {
  ResocontoCorrezioni resoconto;
  resoconto.errate = static_cast<int>(errata.size());

  // --- The reviewed errata: each row must still find its pair. --------------
  QHash<QString, QList<qsizetype>> posizioni;
  for (qsizetype i = 0; i < righe.size(); ++i)
    posizioni[Chiave(righe[i].voce.Ita, righe[i].voce.Ing)] << i;
  QList<bool> tolta(righe.size(), false);
  QStringList senzaCoppia;
  for (const RigaErrata& e : errata) {
    const auto it = posizioni.constFind(Chiave(e.ita, e.ing));
    if (it == posizioni.constEnd()) {
      senzaCoppia << QStringLiteral(
                         "%1: la riga «%2» delle errata non trova la coppia %3 nelle sorgenti "
                         "dictd: la sorgente è cambiata, rivedete la riga.")
                         .arg(e.dove,
                              e.azione == RigaErrata::Azione::Togli ? QStringLiteral("togli")
                                                                    : QStringLiteral("correggi"),
                              Coppia(e.ita, e.ing));
      continue;
    }
    if (e.azione == RigaErrata::Azione::Togli) {
      for (qsizetype i : *it) tolta[i] = true;
      Conta(resoconto.tolteErrata, Coppia(e.ita, e.ing));
      continue;
    }
    for (qsizetype i : *it) {
      Voce& v = righe[i].voce;
      if (!e.nuovoIta.isEmpty()) v.Ita = e.nuovoIta;
      if (!e.nuovoIng.isEmpty()) v.Ing = e.nuovoIng;
      if (!e.nota.isEmpty())
        v.Nota = v.Nota.isEmpty() ? e.nota : e.nota + QStringLiteral("; ") + v.Nota;
    }
    Conta(resoconto.corretteErrata,
          Coppia(e.ita, e.ing) + QStringLiteral(" → ") +
              Coppia(righe[it->front()].voce.Ita, righe[it->front()].voce.Ing));
  }
  if (!senzaCoppia.isEmpty())
    throw ErroreArchivio(senzaCoppia.join(u'\n'), ErroreArchivio::Causa::DatiNonValidi);

  // --- Headwords cut at their first space. ----------------------------------
  // This edition lost every word after the first space of many headwords:
  // "house of worship → chiesa" became "house → chiesa", "di sera → in the
  // evening" became "di → in the evening". The translations kept every word,
  // so the other file often shows the whole term. A pair that only one file
  // gives, whose headword side is one word, is a cut one:
  // - when the other file pairs the same translation with a longer term that
  //   begins with that word: the longer pair is there already, the cut one goes;
  // - when the other file has the other half, cut the other way: "Città →
  //   Cape Town" beside "Cape → Città del Capo". Both go; when each half finds
  //   only the other, they are put together again as "Città del Capo → Cape
  //   Town" (unless that pair is there already).
  QHash<QString, QStringList> daIta;  // Italian headword -> English, Italian file
  QHash<QString, QStringList> daIng;  // English headword -> Italian, English file
  QSet<QString> inIta, inIng;
  for (qsizetype i = 0; i < righe.size(); ++i) {
    if (tolta[i]) continue;
    const Voce& v = righe[i].voce;
    if (righe[i].lemmaItaliano) {
      daIta[v.Ita] << v.Ing;
      inIta.insert(Chiave(v.Ita, v.Ing));
    } else {
      daIng[v.Ing] << v.Ita;
      inIng.insert(Chiave(v.Ita, v.Ing));
    }
  }
  const auto Prolunga = [](const QString& lungo, const QString& parola) {
    return lungo.size() > parola.size() + 1 && lungo.startsWith(parola) &&
           lungo[parola.size()] == u' ';
  };
  const auto Intero = [&](const QStringList& altri, const QString& parola) -> QString {
    if (parola.contains(u' ')) return {};
    for (const QString& a : altri)
      if (Prolunga(a, parola)) return a;
    return {};
  };
  QSet<QString> tronche;
  // The two halves: Italian-file pair -> English-file pairs, and back.
  QHash<QString, QStringList> altreMeta;
  QStringList conMeta;  // the keys of altreMeta in the order of the rows
  for (qsizetype i = 0; i < righe.size(); ++i) {
    if (tolta[i]) continue;
    const Voce& v = righe[i].voce;
    const QString chiave = Chiave(v.Ita, v.Ing);
    if (tronche.contains(chiave) || altreMeta.contains(chiave)) continue;
    if (!righe[i].lemmaItaliano && !inIta.contains(chiave)) {
      const QString intero = Intero(daIta.value(v.Ita), v.Ing);
      if (!intero.isEmpty()) {
        tronche.insert(chiave);
        Conta(resoconto.troncatiInglesi,
              Coppia(v.Ita, v.Ing) + QStringLiteral(" (c'è %1)").arg(Citato(intero)));
      }
    } else if (righe[i].lemmaItaliano && !inIng.contains(chiave) && !v.Ita.contains(u' ')) {
      const QString intero = Intero(daIng.value(v.Ing), v.Ita);
      if (!intero.isEmpty()) {
        tronche.insert(chiave);
        Conta(resoconto.troncatiItaliani,
              Coppia(v.Ita, v.Ing) + QStringLiteral(" (c'è %1)").arg(Citato(intero)));
        continue;
      }
      const QString primaParola = v.Ing.section(u' ', 0, 0);
      if (primaParola == v.Ing) continue;
      // One pair may stand in several rows of its file.
      for (const QString& ita : daIng.value(primaParola))
        if (const QString meta = Chiave(ita, primaParola);
            Prolunga(ita, v.Ita) && !inIta.contains(meta) && !altreMeta[chiave].contains(meta)) {
          altreMeta[chiave] << meta;
        }
      if (altreMeta[chiave].isEmpty())
        altreMeta.remove(chiave);
      else
        conMeta << chiave;
    }
  }
  // A half that finds one other half is put together with it; the other
  // half goes either way, as it may be the other half of several.
  QHash<QString, QString> ricomposte;  // Italian-file half -> whole Italian term
  const auto Togli = [&](const QString& chiave) {
    if (tronche.contains(chiave)) return;
    tronche.insert(chiave);
    ++resoconto.meta.coppie;
  };
  for (const QString& chiave : conMeta) {
    const QStringList& altre = altreMeta[chiave];
    const QString ita = altre.front().section(u'\t', 0, 0), ing = chiave.section(u'\t', 1);
    const QString esempio = Coppia(chiave.section(u'\t', 0, 0), ing) + QStringLiteral(" + ") +
                            Coppia(ita, altre.front().section(u'\t', 1));
    if (altre.size() == 1 && !inIta.contains(Chiave(ita, ing)) &&
        !inIng.contains(Chiave(ita, ing))) {
      ricomposte.insert(chiave, ita);
      Conta(resoconto.ricomposte, esempio + QStringLiteral(" → ") + Coppia(ita, ing));
    } else {
      Togli(chiave);
      if (resoconto.meta.esempi.size() < kEsempi) resoconto.meta.esempi << esempio;
    }
    for (const QString& m : altre) Togli(m);
  }

  QList<RigaDictd> rimaste;
  rimaste.reserve(righe.size());
  for (qsizetype i = 0; i < righe.size(); ++i) {
    const QString chiave = Chiave(righe[i].voce.Ita, righe[i].voce.Ing);
    if (tolta[i] || tronche.contains(chiave)) continue;
    if (const auto it = ricomposte.constFind(chiave); it != ricomposte.constEnd())
      righe[i].voce.Ita = *it;
    rimaste << righe[i];
  }
  righe = std::move(rimaste);
  return resoconto;
}

QStringList ResocontoCorrezioni::Messaggi() const {
  QStringList m;
  const auto Riga = [&m](const QString& cosa, const Conto& c) {
    m << (c.esempi.isEmpty() ? QStringLiteral("%1: %2.") : QStringLiteral("%1: %2, per esempio:"))
             .arg(cosa)
             .arg(c.coppie);
    for (const QString& e : c.esempi) m << QStringLiteral("  ") + e;
  };
  if (errate) {
    Riga(QStringLiteral("Errata, coppie FreeDict tolte"), tolteErrata);
    Riga(QStringLiteral("Errata, coppie FreeDict corrette"), corretteErrata);
  }
  Riga(QStringLiteral("Regola dei termini inglesi troncati alla prima parola, coppie tolte"),
       troncatiInglesi);
  Riga(QStringLiteral("Regola dei termini italiani troncati alla prima parola, coppie tolte"),
       troncatiItaliani);
  Riga(QStringLiteral("Regola delle coppie troncate dalle due parti, coppie ricomposte"),
       ricomposte);
  Riga(QStringLiteral("Regola delle coppie troncate dalle due parti, metà tolte"), meta);
  return m;
}
