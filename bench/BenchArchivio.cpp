// Reading a full dictionary: the count and the search against a plain read of
// the same file, which is the least any of them can cost.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dictionary/Archivio.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Voce.h"
#include "search/CercaTermine.h"
#include "search/Completamenti.h"
#include "search/Forme.h"
#include "search/Suggerimenti.h"

namespace {

constexpr int kRecord = kRecordMassimi;
constexpr int kLetturaBlocco = 64 * 1024;
constexpr int kCorrispondenze = 5;  // entries of the searched term, spread over the file

QString percorsoArchivio;

// Word-like texts from syllables, so that lengths and first letters vary as in
// a real dictionary; none of them spells the searched "tempo".
QString Parola(std::mt19937& caso) {
  static const char* const sillabe[] = {"ca", "ne", "to", "ri", "me",  "la",  "so",  "pe",
                                        "te", "mo", "va", "di", "gno", "sta", "tre", "chi",
                                        "pa", "lu", "bo", "ze", "tem", "pi"};
  std::uniform_int_distribution<int> quante(3, 5);
  std::uniform_int_distribution<int> quale(0, std::size(sillabe) - 1);
  QString p;
  for (int i = quante(caso); i > 0; --i) p += QLatin1String(sillabe[quale(caso)]);
  return p;
}

QString Termine(std::mt19937& caso) {
  QString t = Parola(caso);
  if (caso() % 4 == 0) t += u' ' + Parola(caso);
  return t;
}

// A 32766-record dictionary: the usual header, then entries of about 28 bytes
// of text (16 to 42 for most), a few of them "tempo"/"time".
QByteArray CostruisciArchivio() {
  std::mt19937 caso(1234);
  QByteArray file;
  file.reserve(kRecord * kDimensioneSlot);
  auto Aggiungi = [&](const Voce& v) {
    Slot slot{};
    CodificaVoce(v, slot);
    file.append(reinterpret_cast<const char*>(slot.data()), kDimensioneSlot);
  };
  Aggiungi(
      {QStringLiteral("Italiano"), QStringLiteral("Inglese"), QStringLiteral("Progetto Quirlo")});
  Aggiungi({QString::number(kRecord - 3), {}, {}});
  Aggiungi({});
  const int passo = (kRecord - 3) / kCorrispondenze;
  for (int r = 4; r <= kRecord; ++r) {
    if ((r - 4) % passo == passo / 2) {
      Aggiungi({QStringLiteral("tempo"), QStringLiteral("time"), QStringLiteral("anche: weather")});
      continue;
    }
    Voce v{Termine(caso), Termine(caso), {}};
    if (caso() % 3 == 0) v.Nota = QStringLiteral("nota: ") + Parola(caso);
    Aggiungi(v);
  }
  return file;
}

void LetturaSemplice(benchmark::State& stato) {
  std::vector<unsigned char> blocco(kLetturaBlocco);
  const QByteArray nome = QFile::encodeName(percorsoArchivio);
  for (auto _ : stato) {
    const int fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
    unsigned long somma = 0;
    ssize_t n;
    // One byte per slot is touched, as little as any use of the records can.
    while ((n = ::read(fd, blocco.data(), blocco.size())) > 0)
      for (ssize_t i = 0; i < n; i += kDimensioneSlot) somma += blocco[i];
    ::close(fd);
    benchmark::DoNotOptimize(somma);
  }
  stato.SetBytesProcessed(stato.iterations() * kRecord * kDimensioneSlot);
}

void LetturaPerRecord(benchmark::State& stato) {
  unsigned char slot[kDimensioneSlot];
  const QByteArray nome = QFile::encodeName(percorsoArchivio);
  for (auto _ : stato) {
    const int fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
    unsigned long somma = 0;
    for (int r = 1; r <= kRecord; ++r) {
      if (::pread(fd, slot, kDimensioneSlot, static_cast<off_t>(r - 1) * kDimensioneSlot) !=
          kDimensioneSlot)
        break;
      somma += slot[0];
    }
    ::close(fd);
    benchmark::DoNotOptimize(somma);
  }
  stato.SetBytesProcessed(stato.iterations() * kRecord * kDimensioneSlot);
}

void Conteggio(benchmark::State& stato) {
  for (auto _ : stato) {
    ApriFile(1, percorsoArchivio);
    const int n = ContaArchivio(1).record;
    ChiudiFile(1);
    if (n != kRecord) stato.SkipWithError("conteggio sbagliato");
    benchmark::DoNotOptimize(n);
  }
  stato.SetBytesProcessed(stato.iterations() * kRecord * kDimensioneSlot);
}

void Ricerca(benchmark::State& stato, Direzione direzione, const QString& cercato) {
  ApriFile(1, percorsoArchivio);
  for (auto _ : stato) {
    const EsitoRicerca esito = CercaTermine(1, kRecord, cercato, direzione);
    if (esito.righe.size() != kCorrispondenze) stato.SkipWithError("risultati sbagliati");
    benchmark::DoNotOptimize(esito.righe.size());
  }
  ChiudiFile(1);
  stato.SetBytesProcessed(stato.iterations() * kRecord * kDimensioneSlot);
}

// What a search that found nothing offers instead, with the whole table of
// word forms: for a term that nothing in the file is near, and for the plural
// of the searched term, whose base form the file holds kCorrispondenze times.
void Suggerimenti(benchmark::State& stato, const QString& cercato, int attesi) {
  const auto forme = TabellaForme::Apri(QStringLiteral(QUIRLO_FORME));
  if (!forme) {
    stato.SkipWithError("manca la tabella delle forme");
    return;
  }
  ApriFile(1, percorsoArchivio);
  for (auto _ : stato) {
    const QList<Suggerimento> s = CercaSuggerimenti(1, kRecord, cercato, Direzione::ItaIng, forme.get());
    if (s.size() != attesi) stato.SkipWithError("suggerimenti sbagliati");
    benchmark::DoNotOptimize(s.size());
  }
  ChiudiFile(1);
  stato.SetBytesProcessed(stato.iterations() * kRecord * kDimensioneSlot);
}

// The search of a term it finds, with the check for the other terms it is a
// form of: with the whole table, where "tempo" is no form of another term (one
// lookup, no second look at the records), and with a table that gives it another base.
void RicercaConAltreForme(benchmark::State& stato, const QString& tabella, int altre) {
  const auto forme = TabellaForme::Apri(tabella);
  if (!forme) {
    stato.SkipWithError("manca la tabella delle forme");
    return;
  }
  ApriFile(1, percorsoArchivio);
  for (auto _ : stato) {
    const EsitoConAltreForme e =
        CercaTermineEAltreForme(1, kRecord, QStringLiteral("Tempo"), Direzione::ItaIng, forme.get());
    if (e.esito.righe.size() != kCorrispondenze || e.altreForme.size() != altre)
      stato.SkipWithError("risultati sbagliati");
    benchmark::DoNotOptimize(e.esito.righe.size());
  }
  ChiudiFile(1);
  stato.SetBytesProcessed(stato.iterations() * kRecord * kDimensioneSlot);
}

// The completion of one keystroke: two letters that begin about one field in
// twenty (thousands of terms to rank), and a whole word.
void Completamento(benchmark::State& stato, const QString& scritto) {
  ApriFile(1, percorsoArchivio);
  for (auto _ : stato) {
    const QList<Suggerimento> c = CercaCompletamenti(1, kRecord, scritto, Direzione::ItaIng);
    if (c.isEmpty()) stato.SkipWithError("nessun completamento");
    benchmark::DoNotOptimize(c.size());
  }
  ChiudiFile(1);
  stato.SetBytesProcessed(stato.iterations() * kRecord * kDimensioneSlot);
}

QString percorsoOmografo;

BENCHMARK(LetturaSemplice)->Unit(benchmark::kMicrosecond);
BENCHMARK(Conteggio)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ricerca, ItaIng, Direzione::ItaIng, QStringLiteral("Tempo"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Ricerca, IngIta, Direzione::IngIta, QStringLiteral("TIME"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Suggerimenti, NessunoVicino, QStringLiteral("zebrato"), 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Suggerimenti, FormaBase, QStringLiteral("tempi"), 1)
    ->Unit(benchmark::kMicrosecond);
// Pasted text: quotes, an elision, several words, each with its bases.
BENCHMARK_CAPTURE(Suggerimenti, Incollato, QStringLiteral("«dell'anno: tempi passati, si è fatto…»"), 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Suggerimenti, Contrazione, QStringLiteral("hasn't"), 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RicercaConAltreForme, NessunaAltra, QStringLiteral(QUIRLO_FORME), 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Completamento, DueLettere, QStringLiteral("ca"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Completamento, Parola, QStringLiteral("tempo"))->Unit(benchmark::kMicrosecond);
BENCHMARK(LetturaPerRecord)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's CPU time per iteration for the ratios printed at the
// end: with the file in the cache all of the work is CPU time, and it is not
// inflated when other processes take the machine.
class Raccoglitore : public benchmark::ConsoleReporter {
 public:
  Raccoglitore() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> tempi;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions the median stands for the benchmark.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool mediana = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Iteration || mediana)
        tempi[r.run_name.str()] = r.GetAdjustedCPUTime();
    }
  }
};

// A time that must stay under a bound of its own, whatever the machine: one
// keystroke's work.
void StampaTempo(const Raccoglitore& r, const std::string& nome, double obiettivoMs) {
  const auto misura = r.tempi.find(nome);
  if (misura == r.tempi.end()) return;
  const double ms = misura->second / 1000;  // the benchmarks report microseconds
  std::printf("%-34s = %5.2f ms           (obiettivo <= %.1f ms: %s)\n", nome.c_str(), ms,
              obiettivoMs, ms <= obiettivoMs ? "rispettato" : "MANCATO");
}

void StampaRapporto(const Raccoglitore& r, const std::string& nome, double obiettivo,
                    const std::string& riferimento = "LetturaSemplice") {
  const auto base = r.tempi.find(riferimento);
  const auto misura = r.tempi.find(nome);
  if (base == r.tempi.end() || misura == r.tempi.end()) return;
  const double rapporto = misura->second / base->second;
  std::printf("%-34s / %-15s = %5.2f", nome.c_str(), riferimento.c_str(), rapporto);
  if (obiettivo > 0)
    std::printf("   (obiettivo <= %.1f: %s)", obiettivo,
                rapporto <= obiettivo ? "rispettato" : "MANCATO");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir cartella;
  if (!cartella.isValid()) {
    std::fprintf(stderr, "Impossibile creare una cartella temporanea.\n");
    return 1;
  }
  percorsoArchivio = cartella.filePath(QStringLiteral("quirlo.dat"));
  {
    QFile file(percorsoArchivio);
    const QByteArray byte = CostruisciArchivio();
    if (!file.open(QIODevice::WriteOnly) || file.write(byte) != byte.size()) {
      std::fprintf(stderr, "Impossibile scrivere l'archivio di prova.\n");
      return 1;
    }
  }
  // A made-up table line giving the searched "tempo" another base, as "fatto"
  // has "fare": the check then looks at every record too.
  percorsoOmografo = cartella.filePath(QStringLiteral("omografo.dat"));
  {
    const QByteArray dati = "i\ttempo\ttempo\tbasefinta\n";
    const QByteArray indice = "\t0\n";
    const QByteArray tabella = QByteArray(kMagiaTabellaForme) + '\n' +
                               QByteArray::number(indice.size()) + '\n' + indice + dati;
    QFile file(percorsoOmografo);
    if (!file.open(QIODevice::WriteOnly) || file.write(tabella) != tabella.size()) {
      std::fprintf(stderr, "Impossibile scrivere la tabella di prova.\n");
      return 1;
    }
  }
  benchmark::RegisterBenchmark("RicercaConAltreForme/Omografo", [](benchmark::State& s) {
    RicercaConAltreForme(s, percorsoOmografo, 0);
  })->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Raccoglitore raccoglitore;
  benchmark::RunSpecifiedBenchmarks(&raccoglitore);
  benchmark::Shutdown();
  std::printf(
      "\nFile di %d record (%d byte), nella cache del sistema; rapporti dei tempi di CPU.\n",
      kRecord, kRecord * kDimensioneSlot);
  StampaRapporto(raccoglitore, "Conteggio", 3);
  StampaRapporto(raccoglitore, "Ricerca/ItaIng", 5);
  StampaRapporto(raccoglitore, "Ricerca/IngIta", 5);
  StampaRapporto(raccoglitore, "LetturaPerRecord", 0);
  StampaRapporto(raccoglitore, "Suggerimenti/NessunoVicino", 3, "Ricerca/ItaIng");
  StampaRapporto(raccoglitore, "Suggerimenti/FormaBase", 3, "Ricerca/ItaIng");
  StampaRapporto(raccoglitore, "Suggerimenti/Incollato", 3, "Ricerca/ItaIng");
  StampaRapporto(raccoglitore, "Suggerimenti/Contrazione", 3, "Ricerca/ItaIng");
  StampaRapporto(raccoglitore, "RicercaConAltreForme/NessunaAltra", 1.1, "Ricerca/ItaIng");
  StampaRapporto(raccoglitore, "RicercaConAltreForme/Omografo", 1.1, "Ricerca/ItaIng");
  StampaTempo(raccoglitore, "Completamento/DueLettere", 5);
  StampaTempo(raccoglitore, "Completamento/Parola", 5);
  return 0;
}
