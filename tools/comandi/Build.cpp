#include "tools/comandi/Build.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <array>
#include <optional>

#include "dictionary/ErroreArchivio.h"
#include "tools/Errata.h"
#include "tools/Generi.h"
#include "tools/Sorgenti.h"
#include "tools/comandi/Comune.h"

namespace {

const QString kAutore = QStringLiteral("autore");
const QString kFonte = QStringLiteral("fonte");
const QString kLicenza = QStringLiteral("licenza");
const QString kErrata = QStringLiteral("errata");
const QString kGeneri = QStringLiteral("generi");
const QString kWordNetBuild = QStringLiteral("wordnet");

Voce Intestazione1(const QString& autore) {
  return {QStringLiteral("Italiano"), QStringLiteral("Inglese"), autore};
}

void ControllaIntestazione(const Voce& v, int numero) {
  Slot s{};
  try {
    CodificaVoce(v, s);
  } catch (const ErroreArchivio& e) {
    throw ErroreArchivio(QStringLiteral("Il record %1 d'intestazione non si può scrivere: %2 "
                                        "Usate testi più brevi (--autore, --fonte, --licenza).")
                             .arg(numero)
                             .arg(e.Messaggio()),
                         e.Motivo());
  }
}

// Reads each source: a text source into `testi`, a dictd one as an empty slot
// there and its pairs, made plain and storable, into `righe` (repeats kept, for
// the corrections); what the reading left out is counted in `raccolta`.
// Returns whether there was a dictd source.
bool LeggiSorgenti(const QStringList& sorgenti, QList<DescrizioneFonte>& fonti,
                   QList<std::optional<SorgenteTesto>>& testi, QList<RigaDictd>& righe,
                   RaccoltaVoci& raccolta) {
  RaccoltaVoci lette;
  lette.senzaDoppioni = false;
  bool conDictd = false;
  for (int n = 0; n < sorgenti.size(); ++n) {
    if (!sorgenti[n].endsWith(QStringLiteral(".index"))) {
      testi << LeggiTesto(sorgenti[n]);
      fonti << testi.back()->fonte;
      continue;
    }
    conDictd = true;
    testi << std::nullopt;
    const qsizetype primo = lette.voci.size();
    fonti << LeggiDictd(sorgenti[n], lette);
    for (qsizetype i = primo; i < lette.voci.size(); ++i)
      righe << RigaDictd{lette.voci[i], fonti.back().lemmaItaliano, lette.luoghi[i], n};
  }
  raccolta.sostituite += lette.sostituite;
  raccolta.esempiSostituite += lette.esempiSostituite;
  for (auto it = lette.scartate.cbegin(); it != lette.scartate.cend(); ++it) {
    raccolta.scartate[it.key()] += it.value();
    raccolta.esempi[it.key()] += lette.esempi.value(it.key());
  }
  return conDictd;
}

}  // namespace

Esito Costruisci(const QStringList& sorgenti, const QString& uscita,
                 const OpzioniCostruzione& opzioni) {
  Esito esito;
  RaccoltaVoci raccolta;
  QList<DescrizioneFonte> fonti;
  std::optional<std::array<std::optional<Voce>, 3>> ripristino;
  // Every dictd source is read before any is merged: their corrections look at
  // both directions together. The sources are then merged in the order given.
  QList<std::optional<SorgenteTesto>> testi;
  QList<RigaDictd> righeDictd;
  const bool conDictd = LeggiSorgenti(sorgenti, fonti, testi, righeDictd, raccolta);
  QList<RigaErrata> errata;
  for (const QString& f : opzioni.errata) errata += LeggiErrata(f);
  const ResocontoCorrezioni correzioni = CorreggiDictd(righeDictd, errata);
  const GeneriItaliani generi = LeggiGeneri(opzioni.generi);
  QList<qsizetype> date;  // entries each source gave, after the repeats
  for (qsizetype n = 0, r = 0; n < testi.size(); ++n) {
    const qsizetype prima = raccolta.voci.size();
    const auto contaDate = qScopeGuard([&] { date << raccolta.voci.size() - prima; });
    if (!testi[n]) {
      for (; r < righeDictd.size() && righeDictd[r].sorgente == n; ++r)
        raccolta.Aggiungi(righeDictd[r].voce, righeDictd[r].dove);
      continue;
    }
    const SorgenteTesto& testo = *testi[n];
    // A dump alone is given back as it was, its repeated pairs included.
    if (sorgenti.size() == 1 && testo.fonte.HaIntestazione()) {
      raccolta.senzaDoppioni = false;
      ripristino = testo.fonte.intestazione;
    }
    for (qsizetype i = 0; i < testo.voci.size(); ++i)
      raccolta.Aggiungi(testo.voci[i], testo.righe[i]);
  }
  std::optional<Lessico> inglese;
  if (!opzioni.wordnet.isEmpty()) CaricaWordNet(inglese.emplace(), opzioni.wordnet);
  const ResocontoGeneri conGenere =
      AggiungiGeneri(raccolta.voci, generi, inglese ? &*inglese : nullptr);
  ControllaDimensione(raccolta.voci.size(), QStringLiteral("Il dizionario"));
  const int voci = static_cast<int>(raccolta.voci.size());

  QStringList etichette, licenze;
  for (const DescrizioneFonte& f : fonti) {
    etichette << f.etichetta;
    if (!f.licenza.isEmpty() && !licenze.contains(f.licenza)) licenze << f.licenza;
  }
  for (const QString& f : opzioni.errata) etichette << QFileInfo(f).fileName();
  Voce record1 = Intestazione1(opzioni.autore.isEmpty() ? kAutorePredefinito : opzioni.autore);
  Voce record2{QString::number(voci), {}, {}};
  Voce record3{opzioni.fonte.isEmpty() ? etichette.join(QStringLiteral(" + ")) : opzioni.fonte,
               opzioni.licenza.isEmpty() ? licenze.join(QStringLiteral(" / ")) : opzioni.licenza,
               {}};
  if (ripristino) {
    const auto& [r1, r2, r3] = *ripristino;
    if (r1) record1 = *r1;
    if (!opzioni.autore.isEmpty()) record1.Nota = opzioni.autore;
    if (r3 && opzioni.fonte.isEmpty() && opzioni.licenza.isEmpty()) record3 = *r3;
    const std::optional<int> spedite = r2 ? VociSpedite(*r2) : std::nullopt;
    if (spedite && *spedite <= voci)
      record2 = *r2;
    else
      esito.messaggi << QStringLiteral(
                            "Il record 2 del testo non indica un numero di voci "
                            "distribuite tra 0 e %1: vale %1.")
                            .arg(voci);
  }
  ControllaIntestazione(record1, 1);
  ControllaIntestazione(record3, 3);

  QList<Voce> record{record1, record2, record3};
  record += raccolta.voci;
  ScriviUscita(uscita, Slot128(record));

  esito.messaggi << QStringLiteral("Dizionario %1 creato: %2 voci.")
                        .arg(Citato(PercorsoNativo(uscita)))
                        .arg(voci);
  if (sorgenti.size() > 1)
    for (qsizetype n = 0; n < sorgenti.size(); ++n)
      esito.messaggi << QStringLiteral("  %1 voci da %2")
                            .arg(date[n])
                            .arg(Citato(QFileInfo(sorgenti[n]).fileName()));
  if (!opzioni.generi.isEmpty()) {
    esito.messaggi << QStringLiteral("Note con il genere dei nomi italiani: %1.").arg(conGenere.date);
    if (conGenere.troppoLunghe)
      esito.messaggi << QStringLiteral(
                            "Voci rimaste senza il genere perché la nota non entrerebbe nel "
                            "record: %1.")
                            .arg(conGenere.troppoLunghe);
  }
  if (conDictd) esito.messaggi << correzioni.Messaggi();
  if (raccolta.doppioni)
    esito.messaggi
        << QStringLiteral("Coppie ripetute, tenute una volta sola: %1.").arg(raccolta.doppioni);
  if (raccolta.sostituite) {
    esito.messaggi << QStringLiteral(
                          "Coppie con caratteri tipografici resi semplici: %1, per "
                          "esempio:")
                          .arg(raccolta.sostituite);
    for (const QString& e : raccolta.esempiSostituite) esito.messaggi << QStringLiteral("  ") + e;
  }
  for (auto it = raccolta.scartate.cbegin(); it != raccolta.scartate.cend(); ++it) {
    esito.messaggi
        << QStringLiteral("Coppie saltate per %1: %2, per esempio:").arg(it.key()).arg(it.value());
    for (const QString& e : raccolta.esempi.value(it.key()))
      esito.messaggi << QStringLiteral("  ") + e;
  }
  return esito;
}

namespace {

QList<QCommandLineOption> Opzioni() {
  return {{kAutore, {}, QStringLiteral("NOME")},
          {kFonte, {}, QStringLiteral("TESTO")},
          {kLicenza, {}, QStringLiteral("TESTO")},
          {kErrata, {}, QStringLiteral("FILE")},
          {kGeneri, {}, QStringLiteral("FILE")},
          {kWordNetBuild, {}, QStringLiteral("CARTELLA")}};
}

QString Aiuto() {
  return QStringLiteral(
             "  --autore NOME      autore nel record 1 (predefinito: %1)\n"
             "  --fonte TESTO      fonte dei dati nel record 3 (predefinita: i nomi delle "
             "sorgenti)\n"
             "  --licenza TESTO    licenza dei dati nel record 3 (predefinita: quella delle "
             "sorgenti dictd)\n"
             "  --errata FILE.tsv  errata delle coppie dictd, righe «togli» o «correggi» "
             "di 7 campi\n"
             "  --generi FILE.tsv  genere e plurale dei nomi italiani, da mettere nelle note "
             "(nome, forma breve, solo o anche)\n"
             "  --wordnet CARTELLA i lemmi di WordNet: con --generi, anche le voci di una parola\n"
             "                     che è pure un aggettivo e quelle di più parole, quando\n"
             "                     l'inglese è un nome («codardo» / «coward», «scala a pioli» /\n"
             "                     «ladder»)\n")
      .arg(kAutorePredefinito);
}

QStringList Errata(const QCommandLineParser& parser) {
  return parser.values(kErrata) + parser.values(kGeneri);
}

Esito EseguiBuild(const ChiamataComando& c) {
  return Costruisci(c.file, c.uscita,
                    {c.parser.value(kAutore), c.parser.value(kFonte), c.parser.value(kLicenza),
                     c.parser.values(kErrata), c.parser.values(kGeneri),
                     c.parser.value(kWordNetBuild)});
}

}  // namespace

const Comando kBuild{
    .nome = "build",
    .sintassi =
        "build [--autore NOME] [--fonte TESTO] [--licenza TESTO] [--errata FILE.tsv] "
        "[--generi FILE.tsv] -o NUOVO.dat "
        "SORGENTE...",
    .breve = "crea un dizionario da file di testo e da dizionari dictd",
    .descrizione =
        "Crea un nuovo dizionario dalle sorgenti, unite nell'ordine dato senza voci doppie.\n"
        "SORGENTE è un file di testo UTF-8 (italiano, tabulazione, inglese, tabulazione, nota)\n"
        "oppure l'indice .index di un dizionario dictd, con il suo .dict.dz accanto.\n\n"
        "Le coppie dei dizionari dictd, e solo quelle, vengono corrette senza cambiare i file:\n"
        "prima le errata (--errata), poi, su ciò che resta, le regole dei termini troncati\n"
        "alla prima parola: una coppia data da un solo file, con un termine di una parola che\n"
        "l'altro file dà per intero con la stessa traduzione, viene tolta; due metà tagliate\n"
        "dalle due parti («Città» / «Cape Town» e «Città del Capo» / «Cape») vengono\n"
        "ricomposte in una coppia sola, o tolte se si possono unire in più modi. Sullo\n"
        "standard error build dice quante coppie ogni passo ha tolto o corretto.",
    .minimi = 1,
    .massimi = -1,
    .uscita = UscitaComando::File,
    .opzioni = Opzioni,
    .aiutoOpzioni = Aiuto,
    .altriIngressi = Errata,
    .letti = FileLetti,
    .esegui = EseguiBuild,
};
