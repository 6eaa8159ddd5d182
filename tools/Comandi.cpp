#include "tools/Comandi.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/Esportazione.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Guasti.h"
#include "dictionary/Modulo1.h"
#include "tools/Errata.h"

namespace {

constexpr int kVociMassime = kRecordMassimi - kRecordIntestazione;
constexpr int kRecordSpedite = 2;

QString Citato(const QString& testo) { return QStringLiteral("«%1»").arg(testo); }
QString Nativo(const QString& percorso) { return QDir::toNativeSeparators(percorso); }

// A progress line on standard error, only when it is a terminal and the work
// has already taken a moment.
class Avanzamento {
 public:
  Avanzamento(QString cosa, qint64 totale)
      : cosa_(std::move(cosa)), totale_(totale), attivo_(::isatty(STDERR_FILENO) == 1) {
    orologio_.start();
  }
  ~Avanzamento() {
    if (mostrato_) std::fputs("\r\033[K", stderr);
  }
  void Segna(qint64 fatti) {
    if (!attivo_ || orologio_.elapsed() < 300 || orologio_.elapsed() - ultimo_ < 100) return;
    ultimo_ = orologio_.elapsed();
    mostrato_ = true;
    std::fprintf(stderr, "\r%s: %lld di %lld", qUtf8Printable(cosa_), static_cast<long long>(fatti),
                 static_cast<long long>(totale_));
    std::fflush(stderr);
  }

 private:
  QString cosa_;
  qint64 totale_;
  bool attivo_;
  bool mostrato_ = false;
  qint64 ultimo_ = 0;
  QElapsedTimer orologio_;
};

// A file of slots as the dictionary layer reads it.
struct FileRecord {
  QString percorso;
  QList<Voce> record;  // every whole slot; a damaged one as three empty texts
  QList<int> danneggiati;
  int byteResidui = 0;
  int nonLetti = 0;  // records past the most a dictionary can have, left unread
};

// Every slot a writer of records makes holds a zero byte: the high byte of its
// first length, which is at most 122. A file whose first bytes hold none was
// never a file of records, and is not one that repair could mend.
void RifiutaNonRecord(const QString& percorso) {
  const QByteArray inizio = Ingresso(percorso).Leggi(0, kDimensioneSlot);
  if (inizio.size() < kByteLunghezza || inizio.contains('\0')) return;
  const bool testo = std::all_of(inizio.cbegin(), inizio.cend(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r';
  });
  throw ErroreArchivio(
      QStringLiteral("Il file %1 non è un dizionario di Quirlo né un file di esportazione: %2.")
          .arg(Citato(Nativo(percorso)),
               testo ? QStringLiteral("sembra un file di testo (un elenco di voci si trasforma "
                                      "in dizionario con «quirlo-tool build»)")
                     : QStringLiteral("i suoi primi byte non formano un record")));
}

// Reads the file's records. One with more than a dictionary can have is
// refused before any record is read, unless `soloInizio`: then only the
// records a dictionary can have are read, and the rest counted.
FileRecord LeggiFileRecord(const QString& percorso, bool soloInizio = false) {
  FileRecord f;
  f.percorso = percorso;
  const int handle = FileLibero();
  ApriFileInLettura(handle, percorso);
  ChiusuraHandle chiusura(handle);
  RifiutaNonRecord(percorso);
  int totale = RecordNelFile(handle);
  if (totale > kRecordMassimi && !soloInizio)
    throw ErroreArchivio(QStringLiteral("Il file %1 ha %2 record, più dei %3 record che Quirlo può "
                                        "aprire: non è un dizionario né un file di esportazione. "
                                        "Nessun file è stato creato.")
                             .arg(Citato(Nativo(percorso)))
                             .arg(totale)
                             .arg(kRecordMassimi));
  f.nonLetti = qMax(0, totale - kRecordMassimi);
  totale -= f.nonLetti;
  f.byteResidui = ByteResidui(handle);
  f.record.reserve(totale);
  Avanzamento avanzamento(QStringLiteral("Lettura di %1").arg(Nativo(percorso)), totale);
  ScorriRecord(handle, 1, [&](const RecordGrezzo& r) {
    if (r.danneggiato) f.danneggiati.append(r.numero);
    f.record.append(r.Decodifica());
    if ((r.numero & 1023) == 0) avanzamento.Segna(r.numero);
    return r.numero < totale;
  });
  return f;
}

// The bytes of slot n as they stand in the file, for what the scan cannot
// decode.
Slot SlotGrezzo(const QString& percorso, int n) {
  Slot slot{};
  const QByteArray byte =
      Ingresso(percorso).Leggi(qint64(n - 1) * kDimensioneSlot, kDimensioneSlot);
  if (byte.size() != kDimensioneSlot)
    throw ErroreArchivio(QStringLiteral("Impossibile leggere il record %1 del file %2.")
                             .arg(n)
                             .arg(Citato(Nativo(percorso))));
  std::copy(byte.cbegin(), byte.cend(), slot.begin());
  return slot;
}

QString Lunghezze(const Slot& slot) {
  QStringList l;
  for (int p = 0, k = 0; k < kCampi; ++k) {
    if (p + kByteLunghezza > kDimensioneSlot) {
      l << QStringLiteral("-");
      continue;
    }
    const int n = LeggiLunghezza(slot.data() + p);
    l << QString::number(n);
    p += kByteLunghezza + n;
  }
  return l.join(QStringLiteral(", "));
}

QByteArray Slot128(const QList<Voce>& record) {
  QByteArray byte;
  byte.reserve(record.size() * kDimensioneSlot);
  for (const Voce& v : record) {
    Slot s{};
    CodificaVoce(v, s);
    byte.append(reinterpret_cast<const char*>(s.data()), kDimensioneSlot);
  }
  return byte;
}

// A new file beside the output, removed unless it has taken the output's place.
class FileNuovo {
 public:
  explicit FileNuovo(const QString& uscita)
      : nome_(QFile::encodeName(QFileInfo(uscita).absolutePath() + QStringLiteral("/.") +
                                QFileInfo(uscita).fileName() +
                                QStringLiteral(".quirlo-tool-XXXXXX"))) {
    fd_ = ::mkostemp(nome_.data(), O_CLOEXEC);
  }
  ~FileNuovo() {
    if (fd_ >= 0) ::close(fd_);
    if (fd_ >= 0 && !alSuoPosto_) ::unlink(nome_.constData());
  }
  FileNuovo(const FileNuovo&) = delete;
  FileNuovo& operator=(const FileNuovo&) = delete;
  int Fd() const { return fd_; }
  const char* Nome() const { return nome_.constData(); }
  void AlSuoPosto() { alSuoPosto_ = true; }

 private:
  QByteArray nome_;
  int fd_ = -1;
  bool alSuoPosto_ = false;
};

// The lock the running program holds on its dictionary (flock on the file),
// taken on an output before it is replaced and held until it has been: a file
// replaced under a running Quirlo would take the user's later saves into the
// old, deleted file.
class BloccoUscita {
 public:
  BloccoUscita(const QByteArray& nome, const QString& percorso) {
    fd_ = ::open(nome.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A file this user cannot read, or a system without these locks, is no
    // file that a running Quirlo can be holding through them.
    if (fd_ < 0) return;
    int esito = 0;
    do {
      esito = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (esito != 0 && errno == EINTR);
    if (esito == 0 || errno != EWOULDBLOCK) return;
    ::close(fd_);
    throw ErroreArchivio(QStringLiteral("Il file %1 è aperto in Quirlo: chiudete Quirlo e "
                                        "ripetete il comando. Nessun file è stato creato o "
                                        "modificato.")
                             .arg(Citato(Nativo(percorso))));
  }
  ~BloccoUscita() {
    if (fd_ >= 0) ::close(fd_);
  }
  BloccoUscita(const BloccoUscita&) = delete;
  BloccoUscita& operator=(const BloccoUscita&) = delete;

 private:
  int fd_ = -1;
};

// Writes `byte` as `percorso`, whole or not at all: into a new file beside it,
// flushed to the disk and only then renamed over it. A link is followed, so
// that the file it leads to is replaced and the link stays. The writes go
// through the file layer's seam, and every failure names the system's reason.
void ScriviUscita(const QString& percorso, const QByteArray& byte) {
  const QString bersaglio = BersaglioFinale(percorso);
  const QByteArray nome = QFile::encodeName(bersaglio);
  const auto Errore = [&](int err) {
    return ErroreArchivio(QStringLiteral("Impossibile scrivere il file %1: %2. Nessun file è "
                                         "stato creato o modificato.")
                              .arg(Citato(Nativo(percorso)), DescriviErrno(err)));
  };
  struct stat st {};
  const bool esiste = ::stat(nome.constData(), &st) == 0;
  if (esiste && S_ISDIR(st.st_mode)) throw Errore(EISDIR);
  const std::optional<BloccoUscita> blocco =
      esiste ? std::make_optional<BloccoUscita>(nome, percorso) : std::nullopt;
  // The old file's permissions, or what a new file would get.
  mode_t modo = st.st_mode & 07777;
  if (!esiste) {
    modo = ::umask(0);
    ::umask(modo);
    modo = 0666 & ~modo;
  }
  FileNuovo nuovo(bersaglio);
  if (nuovo.Fd() < 0 || ::fchmod(nuovo.Fd(), modo) != 0) throw Errore(errno);
  if (!ScriviTutto(nuovo.Fd(), reinterpret_cast<const unsigned char*>(byte.constData()),
                   static_cast<size_t>(byte.size()), 0) ||
      Guasti::Sincronizza(nuovo.Fd()) != 0 || Guasti::Rinomina(nuovo.Nome(), nome.constData()) != 0)
    throw Errore(errno);
  nuovo.AlSuoPosto();
}

QString DescriviDanno(const FileRecord& f, int n) {
  return QStringLiteral(
             "record %1: danneggiato, le lunghezze dei campi (%2) vanno oltre i %3 "
             "byte del record")
      .arg(n)
      .arg(Lunghezze(SlotGrezzo(f.percorso, n)))
      .arg(kDimensioneSlot);
}

void RifiutaDanni(const FileRecord& f) {
  if (f.danneggiati.isEmpty() && f.byteResidui == 0) return;
  QStringList danni;
  if (!f.danneggiati.isEmpty())
    danni << QStringLiteral("record danneggiati: %1").arg(ElencoRecord(f.danneggiati));
  if (f.byteResidui)
    danni << QStringLiteral("%1 byte finali che non formano un record").arg(f.byteResidui);
  throw ErroreArchivio(
      QStringLiteral("Il file %1 è danneggiato (%2). Riparatelo prima con «quirlo-tool repair».")
          .arg(Citato(Nativo(f.percorso)), danni.join(QStringLiteral("; "))));
}

// The shipped count of record 2, when it is a whole number.
std::optional<int> VociSpedite(const Voce& record2) {
  const double n = NumeroIniziale(record2.Ita);
  if (!std::isfinite(n) || n < 0 || std::floor(n) != n || n > kVociMassime) return std::nullopt;
  return static_cast<int>(n);
}

// A language's name: some letter, no digit and no control character.
bool NomeDiLingua(const QString& testo) {
  bool lettera = false;
  for (QChar c : testo) {
    if (c.isDigit() || c.category() == QChar::Other_Control) return false;
    lettera = lettera || c.isLetter();
  }
  return lettera;
}

// The shipped count as the format writes it: decimal digits only, blanks
// around them allowed since the program's reading skips them.
bool ConteggioInCifre(const QString& testo) {
  const QString cifre = testo.trimmed();
  return !cifre.isEmpty() &&
         std::all_of(cifre.cbegin(), cifre.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Why records 1 and 2 do not read as a header, one line each: entries written
// where the header should be (a file that lost it, or an export) have terms
// in record 1 and a term in record 2. Empty when they read as one; a damaged
// record is told as damaged instead.
QStringList ProblemiIntestazione(const QList<Voce>& record, const QList<int>& danneggiati) {
  QStringList problemi;
  if (record.size() < kRecordIntestazione) return problemi;
  const Voce& r1 = record[0];
  if (!danneggiati.contains(1) && !(NomeDiLingua(r1.Ita) && NomeDiLingua(r1.Ing)))
    problemi << QStringLiteral("il record 1 non contiene i nomi di due lingue ma %1 e %2")
                    .arg(Citato(r1.Ita), Citato(r1.Ing));
  const QString& conteggio = record[kRecordSpedite - 1].Ita;
  if (!danneggiati.contains(kRecordSpedite) && !ConteggioInCifre(conteggio))
    problemi << QStringLiteral("il record 2 non contiene un numero di voci scritto in cifre ma %1")
                    .arg(Citato(conteggio));
  return problemi;
}

// Refuses a file whose records 1 to 3 are not a dictionary's header, saying
// what the file looks like and what to do with it.
void RichiediIntestazione(const FileRecord& f, const QString& seManca) {
  QString motivo;
  if (f.record.size() < kRecordIntestazione)
    motivo = QStringLiteral("non ha i %1 record d'intestazione").arg(kRecordIntestazione);
  else if (const QStringList p = ProblemiIntestazione(f.record, f.danneggiati); !p.isEmpty())
    motivo = QStringLiteral("i record 1-3 sembrano voci (%1)").arg(p.join(QStringLiteral("; ")));
  else
    return;
  throw ErroreArchivio(QStringLiteral("Il file %1 non è un dizionario: %2. %3")
                           .arg(Citato(Nativo(f.percorso)), motivo, seManca));
}

QString Chiave(const Voce& v) { return v.Ita + u'\t' + v.Ing; }

void ControllaDimensione(qsizetype voci, const QString& cosa) {
  if (voci > kVociMassime)
    throw ErroreArchivio(QStringLiteral("%1 avrebbe %2 voci, ma un dizionario ne può contenere al "
                                        "massimo %3. Nessun file è stato creato.")
                             .arg(cosa)
                             .arg(voci)
                             .arg(kVociMassime));
}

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
                             .arg(e.Messaggio()));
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
  for (qsizetype n = 0, r = 0; n < testi.size(); ++n) {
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

  esito.messaggi
      << QStringLiteral("Dizionario %1 creato: %2 voci.").arg(Citato(Nativo(uscita))).arg(voci);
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

Esito Controlla(const QString& file, bool esportazione) {
  Esito esito;
  const FileRecord f = LeggiFileRecord(file, true);
  const qsizetype totale = f.record.size() + f.nonLetti;
  QStringList r;
  QStringList problemi;
  r << QStringLiteral("File: %1").arg(Nativo(file));
  if (esportazione) {
    r << QStringLiteral("Record: %1 (file di esportazione: solo voci, senza intestazione)")
             .arg(totale);
  } else {
    r << QStringLiteral("Record: %1 (%2 d'intestazione e %3 voci)")
             .arg(totale)
             .arg(qMin<qsizetype>(totale, kRecordIntestazione))
             .arg(qMax<qsizetype>(0, totale - kRecordIntestazione));
    if (totale < kRecordIntestazione) {
      problemi
          << QStringLiteral("il file non ha i %1 record d'intestazione").arg(kRecordIntestazione);
    } else {
      const Voce& r1 = f.record[0];
      r << QStringLiteral("Lingue: %1 e %2").arg(Citato(r1.Ita), Citato(r1.Ing));
      r << QStringLiteral("Autore: %1").arg(Citato(r1.Nota));
      const std::optional<int> spedite = VociSpedite(f.record[kRecordSpedite - 1]);
      r << QStringLiteral("Voci distribuite (record 2): %1")
               .arg(Citato(f.record[kRecordSpedite - 1].Ita));
      const QStringList intestazione = ProblemiIntestazione(f.record, f.danneggiati);
      problemi += intestazione;
      if (!intestazione.isEmpty()) {
        problemi << QStringLiteral("i record 1-3 sembrano voci, non un'intestazione");
        esito.messaggi << QStringLiteral(
                              "Se è un file di esportazione (solo voci, senza intestazione): "
                              "«quirlo-tool check --esportazione %1».")
                              .arg(Nativo(file));
      } else if (!f.danneggiati.contains(kRecordSpedite)) {
        if (!spedite)
          problemi << QStringLiteral("il record 2 non contiene un numero di voci valido");
        else if (*spedite > totale - kRecordIntestazione)
          problemi << QStringLiteral("il record 2 indica %1 voci distribuite, ma il file ne ha %2")
                          .arg(*spedite)
                          .arg(totale - kRecordIntestazione);
        else
          r << QStringLiteral("Voci aggiunte dopo la distribuzione: %1")
                   .arg(totale - kRecordIntestazione - *spedite);
      }
      const Voce& r3 = f.record[2];
      r << QStringLiteral("Fonte (record 3): %1, licenza: %2").arg(Citato(r3.Ita), Citato(r3.Ing));
    }
  }
  if (totale > kRecordMassimi)
    problemi
        << QStringLiteral("il file ha più dei %1 record che Quirlo può aprire").arg(kRecordMassimi);
  for (int n : f.danneggiati) problemi << DescriviDanno(f, n);
  if (f.byteResidui)
    problemi << QStringLiteral("%1 byte finali, dopo il record %2, non formano un record completo")
                    .arg(f.byteResidui)
                    .arg(totale);
  if (problemi.isEmpty()) {
    r << QStringLiteral("Nessun danno trovato.");
  } else {
    r << QStringLiteral("Problemi trovati: %1").arg(problemi.size());
    for (const QString& p : problemi) r << QStringLiteral("  ") + p;
    // repair refuses a file past the limit as well.
    if ((!f.danneggiati.isEmpty() || f.byteResidui) && !f.nonLetti)
      esito.messaggi << QStringLiteral(
                            "Il file è danneggiato: «quirlo-tool repair %1 -o "
                            "RIPARATO.dat» ne scrive una copia riparata.")
                            .arg(Nativo(file));
    esito.stato = 1;
  }
  esito.rapporto = r.join(u'\n') + u'\n';
  return esito;
}

Esito Scarica(const QString& file, bool esportazione, const QString& uscita) {
  Esito esito;
  const FileRecord f = LeggiFileRecord(file);
  RifiutaDanni(f);
  if (!esportazione)
    RichiediIntestazione(f, QStringLiteral("Se è un file di esportazione: «quirlo-tool dump "
                                           "--esportazione %1».")
                                .arg(Nativo(file)));
  QStringList righe;
  righe << QStringLiteral(
               "# Voci di %1 scritte da quirlo-tool dump: italiano, tabulazione, "
               "inglese, tabulazione, nota.")
               .arg(QFileInfo(file).fileName());
  qsizetype primo = 0;
  if (!esportazione) {
    for (int n = 1; n <= kRecordIntestazione && n <= f.record.size(); ++n)
      righe << RigaIntestazione(n, f.record[n - 1]);
    primo = kRecordIntestazione;
  }
  for (qsizetype i = primo; i < f.record.size(); ++i) {
    const Voce& v = f.record[i];
    righe << CampoTesto(v.Ita) + u'\t' + CampoTesto(v.Ing) + u'\t' + CampoTesto(v.Nota);
  }
  const QByteArray testo = (righe.join(u'\n') + u'\n').toUtf8();
  if (uscita.isEmpty()) {
    esito.rapporto = QString::fromUtf8(testo);
  } else {
    ScriviUscita(uscita, testo);
    esito.messaggi << QStringLiteral("%1 voci scritte in %2.")
                          .arg(f.record.size() - primo)
                          .arg(Citato(Nativo(uscita)));
  }
  return esito;
}

Esito Ripara(const QString& file, const QString& uscita) {
  Esito esito;
  FileRecord f = LeggiFileRecord(file);
  for (int n : f.danneggiati) {
    const Slot slot = SlotGrezzo(file, n);
    QStringList testi, cambi;
    int p = 0;
    int spazio = kTestoMassimo;
    static const char* const kNomi[kCampi] = {"Ita", "Ing", "Nota"};
    for (int k = 0; k < kCampi; ++k) {
      if (p + kByteLunghezza > kDimensioneSlot) {
        testi << QString();
        cambi << QStringLiteral("%1 vuoto (la lunghezza non è nel record)").arg(kNomi[k]);
        continue;
      }
      const int lunghezza = LeggiLunghezza(slot.data() + p);
      const int presenti = kDimensioneSlot - p - kByteLunghezza;
      const int presi = qMin(qMin(lunghezza, presenti), spazio);
      testi << DecodificaTesto(slot.data() + p + kByteLunghezza, qMax(0, presi));
      spazio -= qMax(0, presi);
      if (presi < lunghezza)
        cambi << QStringLiteral("%1 %2 (%3 byte dei %4 indicati)")
                     .arg(kNomi[k], Citato(testi.back()))
                     .arg(presi)
                     .arg(lunghezza);
      p += kByteLunghezza + lunghezza;
    }
    f.record[n - 1] = Voce{testi[0], testi[1], testi[2]};
    esito.messaggi
        << QStringLiteral("Record %1 riparato: %2.").arg(n).arg(cambi.join(QStringLiteral(", ")));
  }
  if (f.byteResidui)
    esito.messaggi << QStringLiteral(
                          "%1 byte finali dopo il record %2 non formavano un record: "
                          "sono stati tolti.")
                          .arg(f.byteResidui)
                          .arg(f.record.size());
  ScriviUscita(uscita, Slot128(f.record));
  esito.messaggi << (f.danneggiati.isEmpty() && !f.byteResidui
                         ? QStringLiteral("Nessun danno trovato: %1 è una copia con gli stessi %2 "
                                          "record.")
                         : QStringLiteral("Copia riparata scritta in %1: %2 record, ognuno al suo "
                                          "numero."))
                        .arg(Citato(Nativo(uscita)))
                        .arg(f.record.size());
  return esito;
}

Esito Unisci(const QString& dizionario, const QStringList& esportazioni, const QString& uscita) {
  Esito esito;
  const FileRecord base = LeggiFileRecord(dizionario);
  RifiutaDanni(base);
  RichiediIntestazione(base, QStringLiteral("Il primo file di merge è il dizionario, poi vengono "
                                            "i file di esportazione."));
  QList<Voce> record = base.record;
  QSet<QString> presenti;
  for (qsizetype i = kRecordIntestazione; i < record.size(); ++i)
    presenti.insert(Chiave(record[i]));
  for (const QString& e : esportazioni) {
    const FileRecord esportate = LeggiFileRecord(e);
    RifiutaDanni(esportate);
    // Its header would become three entries.
    if (esportate.record.size() >= kRecordIntestazione &&
        ProblemiIntestazione(esportate.record, esportate.danneggiati).isEmpty())
      throw ErroreArchivio(QStringLiteral("Il file %1 è un dizionario intero, non un file di "
                                          "esportazione: merge aggiunge solo le voci di un "
                                          "Export.dat. Nessun file è stato creato.")
                               .arg(Citato(Nativo(e))));
    int aggiunte = 0, doppie = 0;
    for (const Voce& v : esportate.record) {
      if (presenti.contains(Chiave(v))) {
        ++doppie;
        continue;
      }
      presenti.insert(Chiave(v));
      record.append(v);
      ++aggiunte;
    }
    esito.messaggi << QStringLiteral("%1: %2 voci aggiunte, %3 già presenti.")
                          .arg(Nativo(e))
                          .arg(aggiunte)
                          .arg(doppie);
  }
  const qsizetype voci = record.size() - kRecordIntestazione;
  ControllaDimensione(voci, QStringLiteral("Il dizionario unito"));
  record[kRecordSpedite - 1].Ita = QString::number(voci);
  ScriviUscita(uscita, Slot128(record));
  esito.messaggi << QStringLiteral("Dizionario %1 creato: %2 voci, tutte contate come distribuite.")
                        .arg(Citato(Nativo(uscita)))
                        .arg(voci);
  return esito;
}
