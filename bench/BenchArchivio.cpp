// Reading a full dictionary: the count and the search against the least a
// search can cost, a plain scan of the file mapped once (Riferimento).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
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

// What a field of the shipped dictionary looks like to a scan: its length and
// its first byte.
struct FormaCampo {
  int lunghezza = 0;
  unsigned char primo = 0;
};
using FormaVoce = std::array<FormaCampo, kCampi>;

// The shape of every entry of the shipped dictionary.
std::vector<FormaVoce> FormeDistribuite() {
  std::vector<FormaVoce> forme;
  ApriFileInLettura(2, QStringLiteral(QUIRLO_DISTRIBUITO));
  ScorriRecord(2, kPrimaVoce, [&](const RecordGrezzo& r) {
    if (r.danneggiato) return true;
    FormaVoce f;
    for (int c = 0; c < kCampi; ++c)
      f[c] = {r.campi[c].lunghezza,
              r.campi[c].lunghezza > 0 ? r.campi[c].byte[0] : (unsigned char)0};
    forme.push_back(f);
    return true;
  });
  ChiudiFile(2);
  return forme;
}

// A text of that shape: its first byte, then letters that spell no word a
// search or a suggestion of this benchmark looks for (no vowel, none of the
// letters that end short English words).
QString Testo(const FormaCampo& f, std::mt19937& caso) {
  static const char riempitivo[] = "bcdfgjkmpqvwxz";
  std::uniform_int_distribution<int> lettera(0, int(std::size(riempitivo)) - 2);
  QString t;
  if (f.lunghezza == 0) return t;
  t += QChar(CarattereDaByte1252(f.primo));
  for (int i = 1; i < f.lunghezza; ++i) t += QLatin1Char(riempitivo[lettera(caso)]);
  return t;
}

// A 32766-record dictionary whose entries have the lengths and first bytes of
// the shipped dictionary's, drawn at random, a few of them "tempo"/"time";
// appended one at a time, as the program appends.
bool CostruisciArchivio(const QString& percorso) {
  const std::vector<FormaVoce> forme = FormeDistribuite();
  if (forme.empty()) return false;
  std::mt19937 caso(1234);
  std::uniform_int_distribution<size_t> quale(0, forme.size() - 1);
  ApriFile(1, percorso);
  ChiusuraHandle chiusura(1);
  int contati = 0;
  const int passo = (kRecord - 3) / kCorrispondenze;
  for (int r = kPrimaVoce; r <= kRecord; ++r) {
    Voce v;
    if ((r - kPrimaVoce) % passo == passo / 2) {
      v = {QStringLiteral("tempo"), QStringLiteral("time"), QStringLiteral("anche: weather")};
    } else {
      const FormaVoce& f = forme[quale(caso)];
      v = {Testo(f[0], caso), Testo(f[1], caso), Testo(f[2], caso)};
    }
    contati = AccodaVoce(1, contati, v).record;
  }
  return contati == kRecord;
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

// The least a search can do: the file mapped once, each entry's first field
// compared by its length, then byte by byte through an upper-case table.
void Riferimento(benchmark::State& stato) {
  const int fd = ::open(QFile::encodeName(percorsoArchivio).constData(), O_RDONLY | O_CLOEXEC);
  const size_t dimensione = size_t{kRecord} * kDimensioneSlot;
  void* mappa = ::mmap(nullptr, dimensione, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (mappa == MAP_FAILED) {
    stato.SkipWithError("mappatura non riuscita");
    return;
  }
  const auto* file = static_cast<const unsigned char*>(mappa);
  unsigned char maiuscola[256];
  for (int b = 0; b < 256; ++b) {
    const QString m = QString(QChar(CarattereDaByte1252(static_cast<unsigned char>(b)))).toUpper();
    const int u = m.size() == 1 ? ByteDaCarattere1252(m[0].unicode()) : -1;
    maiuscola[b] = static_cast<unsigned char>(u >= 0 ? u : b);
  }
  const unsigned char cercato[] = "TEMPO";
  const int lunghezza = 5;
  for (auto _ : stato) {
    int trovati = 0;
    for (int r = kPrimaVoce; r <= kRecord; ++r) {
      const unsigned char* slot = file + size_t(r - 1) * kDimensioneSlot;
      if ((slot[0] | slot[1] << 8) != lunghezza) continue;
      int i = 0;
      while (i < lunghezza && maiuscola[slot[2 + i]] == cercato[i]) ++i;
      trovati += i == lunghezza;
    }
    if (trovati != kCorrispondenze) stato.SkipWithError("risultati sbagliati");
    benchmark::DoNotOptimize(trovati);
  }
  ::munmap(mappa, dimensione);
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
    const QList<Suggerimento> s =
        CercaSuggerimenti(1, kRecord, cercato, Direzione::ItaIng, forme.get());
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
    const EsitoConAltreForme e = CercaTermineEAltreForme(1, kRecord, QStringLiteral("Tempo"),
                                                         Direzione::ItaIng, forme.get());
    if (e.esito.righe.size() != kCorrispondenze || e.altreForme.size() != altre)
      stato.SkipWithError("risultati sbagliati");
    benchmark::DoNotOptimize(e.esito.righe.size());
  }
  ChiudiFile(1);
  stato.SetBytesProcessed(stato.iterations() * kRecord * kDimensioneSlot);
}

// The phrases offered after a search, a scan of their own once the rows are
// shown: every field with a space is looked at word by word, for a word
// looked for as it is and for an Italian infinitive also cut short.
void Espressioni(benchmark::State& stato, const QStringList& parole) {
  ApriFile(1, percorsoArchivio);
  for (auto _ : stato) {
    const QList<Suggerimento> e = CercaEspressioni(1, kRecord, parole, Direzione::ItaIng);
    benchmark::DoNotOptimize(e.size());
  }
  ChiudiFile(1);
  stato.SetBytesProcessed(stato.iterations() * kRecord * kDimensioneSlot);
}

// The completion of one keystroke: the two letters that begin the most
// Italian fields of the file (thousands of terms to rank), and a whole word.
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

// The two letters, lower case, that begin the most first fields of the file.
QString PrefissoPiuComune() {
  QFile file(percorsoArchivio);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray byte = file.readAll();
  QHash<QByteArray, int> quanti;
  for (qsizetype slot = qsizetype{kRecordIntestazione} * kDimensioneSlot;
       slot + kDimensioneSlot <= byte.size(); slot += kDimensioneSlot) {
    const int lunghezza = LeggiLunghezza(reinterpret_cast<const unsigned char*>(byte.constData()) + slot);
    if (lunghezza >= 2) ++quanti[byte.mid(slot + kByteLunghezza, 2).toLower()];
  }
  QByteArray migliore;
  for (auto it = quanti.cbegin(); it != quanti.cend(); ++it)
    if (migliore.isEmpty() || it.value() > quanti[migliore] ||
        (it.value() == quanti[migliore] && it.key() < migliore))
      migliore = it.key();
  return QString::fromLatin1(migliore);
}

BENCHMARK(Riferimento)->Unit(benchmark::kMicrosecond);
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
BENCHMARK_CAPTURE(Suggerimenti, Incollato,
                  QStringLiteral("«dell'anno: tempi passati, si è fatto…»"), 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Suggerimenti, Contrazione, QStringLiteral("hasn't"), 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RicercaConAltreForme, NessunaAltra, QStringLiteral(QUIRLO_FORME), 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Completamento, Parola, QStringLiteral("tempo"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Espressioni, Parola, QStringList{QStringLiteral("tempo")})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Espressioni, Infinito, QStringList{QStringLiteral("fare"), QStringLiteral("fatto")})
    ->Unit(benchmark::kMicrosecond);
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
                    const std::string& riferimento = "Riferimento") {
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
  if (!CostruisciArchivio(percorsoArchivio)) {
    std::fprintf(stderr, "Impossibile scrivere l'archivio di prova.\n");
    return 1;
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
  static const QString prefisso = PrefissoPiuComune();
  benchmark::RegisterBenchmark("Completamento/DueLettere", [](benchmark::State& s) {
    Completamento(s, prefisso);
  })->Unit(benchmark::kMicrosecond);
  // The file layer reads again a file changed in the last two seconds, whose
  // times could still hide a change: the rows measure a file left alone.
  QThread::sleep(3);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Raccoglitore raccoglitore;
  benchmark::RunSpecifiedBenchmarks(&raccoglitore);
  benchmark::Shutdown();
  std::printf(
      "\nFile di %d record (%d byte), nella cache del sistema; rapporti dei tempi di CPU.\n",
      kRecord, kRecord * kDimensioneSlot);
  StampaRapporto(raccoglitore, "Conteggio", 1.5);
  StampaRapporto(raccoglitore, "Ricerca/ItaIng", 1.5);
  StampaRapporto(raccoglitore, "Ricerca/IngIta", 1.5);
  StampaRapporto(raccoglitore, "LetturaSemplice", 0);
  StampaRapporto(raccoglitore, "LetturaPerRecord", 0);
  StampaRapporto(raccoglitore, "Suggerimenti/NessunoVicino", 3, "Ricerca/ItaIng");
  StampaRapporto(raccoglitore, "Suggerimenti/FormaBase", 3, "Ricerca/ItaIng");
  StampaRapporto(raccoglitore, "Suggerimenti/Incollato", 3, "Ricerca/ItaIng");
  StampaRapporto(raccoglitore, "Suggerimenti/Contrazione", 3, "Ricerca/ItaIng");
  StampaRapporto(raccoglitore, "RicercaConAltreForme/NessunaAltra", 1.1, "Ricerca/ItaIng");
  StampaRapporto(raccoglitore, "RicercaConAltreForme/Omografo", 1.1, "Ricerca/ItaIng");
  StampaRapporto(raccoglitore, "Espressioni/Parola", 0, "Ricerca/ItaIng");
  StampaRapporto(raccoglitore, "Espressioni/Infinito", 0, "Ricerca/ItaIng");
  StampaTempo(raccoglitore, "Completamento/DueLettere", 5);
  StampaTempo(raccoglitore, "Completamento/Parola", 5);
  return 0;
}
