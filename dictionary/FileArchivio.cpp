#include "dictionary/FileArchivio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/Guasti.h"

namespace {

// A scan reads the file into a copy of at most this many slots, a whole
// dictionary, and the next scan uses the copy again while the file is
// unchanged. A larger file is read a copy's worth at a time.
constexpr int kSlotCopia = kRecordMassimi;

// Filesystems keep a file's times at a coarse grain (two seconds on some): a
// file changed this recently could change again, its times the same.
constexpr int kMargineSecondi = 2;

struct Handle {
  int fd = -1;
  QString percorso;
  int modo = 0;  // how it was opened, to open it again so
  bool solaLettura = false;
  int posizione = 1;
  // The copy of slots primoInCopia, ... of the file, and the file's size and
  // times when it was read: any write to the file since changes its ctime,
  // which no program can set back. Reused only when the times were at least
  // kMargineSecondi old when the copy was taken, so that a later change cannot
  // have left them as they were.
  std::vector<unsigned char> copia;
  std::vector<interno::Lunghezze> lunghezze;  // of each slot of the copy
  int primoInCopia = 0;                       // 0: no copy
  int slotInCopia = 0;
  quint64 generazione = 0;  // the copy is stale once any write has happened since
  struct stat impronta {};
  bool affidabile = false;
  // Where a trailing partial slot starts that this handle's own failed append
  // could not cut off: those bytes are the record being saved, not the user's.
  off_t codaPropria = -1;
  ~Handle() {
    if (fd >= 0) ::close(fd);
  }
};

std::map<int, std::unique_ptr<Handle>>& Tabella() {
  static std::map<int, std::unique_ptr<Handle>> tabella;
  return tabella;
}

// Bumped by every write: a read after a write never sees bytes from before it,
// whichever handle it goes through.
quint64 generazioneScritture = 1;

}  // namespace

QString PercorsoNativo(const QString& percorso) { return QDir::toNativeSeparators(percorso); }

QString BersaglioFinale(const QString& percorso) {
  constexpr int kCollegamentiMassimi = 40;  // as the system follows
  QString p = percorso;
  for (int i = 0; i < kCollegamentiMassimi && QFileInfo(p).isSymLink(); ++i)
    p = QFileInfo(p).symLinkTarget();
  return p;
}

QString CitatoPerShell(const QString& testo) {
  QString citato = testo;
  citato.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + citato + QLatin1Char('\'');
}

QString ComandoRiparazione(const QString& percorso) {
  const QString riparato =
      QFileInfo(percorso).dir().filePath(QStringLiteral("quirlo-riparato.dat"));
  return QStringLiteral("quirlo-tool repair %1 -o %2")
      .arg(CitatoPerShell(PercorsoNativo(percorso)), CitatoPerShell(PercorsoNativo(riparato)));
}

QString DescriviErrno(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return QStringLiteral("accesso negato");
    case ENOENT:
      return QStringLiteral("la cartella non esiste");
    case ENOTDIR:
      return QStringLiteral("il percorso non porta a una cartella");
    case EISDIR:
      return QStringLiteral("al suo posto c'è una cartella");
    case EROFS:
      return QStringLiteral("il disco è di sola lettura");
    case ENOSPC:
      return QStringLiteral("il disco è pieno");
    case EDQUOT:
      return QStringLiteral("lo spazio disponibile è esaurito");
    case EIO:
      return QStringLiteral("errore di lettura o scrittura del disco");
    case ELOOP:
      return QStringLiteral("i collegamenti formano un ciclo senza fine");
    case ENAMETOOLONG:
      return QStringLiteral("il nome del file è troppo lungo");
    case EFBIG:
    case EOVERFLOW:
      return QStringLiteral("il file è troppo grande");
    case EMFILE:
    case ENFILE:
      return QStringLiteral("troppi file aperti");
    case ENXIO:
    case ENODEV:
      return QStringLiteral("il dispositivo non è disponibile");
    case ENOMEM:
      return QStringLiteral("memoria insufficiente");
    case ETXTBSY:
    case EBUSY:
      return QStringLiteral("il file è in uso");
    default:
      return QStringLiteral("errore di sistema %1 (%2)")
          .arg(err)
          .arg(QString::fromLocal8Bit(std::strerror(err)));
  }
}

namespace {

Handle& Aperto(int handle) {
  auto it = Tabella().find(handle);
  if (it == Tabella().end())
    throw ErroreArchivio(
        QStringLiteral("Errore interno: il file numero %1 non è aperto.").arg(handle),
        ErroreArchivio::Causa::Interno);
  return *it->second;
}

QString Impossibile(const Handle& h, const char* cosa, const QString& motivo) {
  return QStringLiteral("Impossibile %1 il file «%2»: %3.")
      .arg(QString::fromUtf8(cosa), PercorsoNativo(h.percorso), motivo);
}

[[noreturn]] void ErroreSistema(const Handle& h, const char* cosa, int err) {
  throw ErroreArchivio(Impossibile(h, cosa, DescriviErrno(err)), ErroreArchivio::DaErrno(err));
}

struct stat Stato(const Handle& h) {
  struct stat st {};
  if (::fstat(h.fd, &st) != 0) ErroreSistema(h, "leggere", errno);
  return st;
}

qint64 Lunghezza(const Handle& h) { return Stato(h).st_size; }

void ControllaNumero(const Handle& h, int n) {
  if (n < 1)
    throw ErroreArchivio(QStringLiteral("Il numero di record %1 non è valido per il file «%2»: "
                                        "i record si contano da 1.")
                             .arg(n)
                             .arg(PercorsoNativo(h.percorso)),
                         ErroreArchivio::Causa::NumeroNonValido);
}

// Reads up to `quanti` bytes at `offset`, fewer only where the file ends.
size_t LeggiFinoA(const Handle& h, unsigned char* dati, size_t quanti, off_t offset) {
  size_t letti = 0;
  while (letti < quanti) {
    const ssize_t r =
        ::pread(h.fd, dati + letti, quanti - letti, offset + static_cast<off_t>(letti));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ErroreSistema(h, "leggere", errno);
    if (r == 0) break;
    letti += static_cast<size_t>(r);
  }
  return letti;
}

bool StessoIstante(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool PrimaDi(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether the copy still holds what the file holds, the file's state being `st`.
bool CopiaAttuale(const Handle& h, const struct stat& st) {
  return h.primoInCopia != 0 && h.affidabile && h.generazione == generazioneScritture &&
         st.st_size == h.impronta.st_size && StessoIstante(st.st_ctim, h.impronta.st_ctim) &&
         StessoIstante(st.st_mtim, h.impronta.st_mtim);
}

// Reads the copy again, from record n to the end of the file or of the copy.
void RiempiCopia(Handle& h, int n) {
  // The time is taken before the file's state: a write that the read below
  // may miss comes after it, and its ctime is no earlier.
  timespec ora{};
  ::clock_gettime(CLOCK_REALTIME, &ora);
  const struct stat st = Stato(h);
  h.primoInCopia = 0;
  const qint64 slotDopo = st.st_size / kDimensioneSlot - (n - 1);
  const size_t quanti =
      static_cast<size_t>(std::clamp<qint64>(slotDopo, 0, kSlotCopia)) * kDimensioneSlot;
  h.copia.resize(quanti);
  const size_t letti =
      LeggiFinoA(h, h.copia.data(), quanti, static_cast<off_t>(n - 1) * kDimensioneSlot);
  h.slotInCopia = static_cast<int>(letti / kDimensioneSlot);
  h.lunghezze.resize(static_cast<size_t>(h.slotInCopia));
  std::array<int, kCampi> l;
  for (int i = 0; i < h.slotInCopia; ++i) {
    interno::Lunghezze& d = h.lunghezze[static_cast<size_t>(i)];
    d.danneggiato = !LeggiLunghezze(h.copia.data() + static_cast<size_t>(i) * kDimensioneSlot, l);
    for (int c = 0; c < kCampi; ++c)
      d.campo[c] = d.danneggiato ? 0 : static_cast<unsigned char>(l[static_cast<size_t>(c)]);
  }
  h.primoInCopia = n;
  h.generazione = generazioneScritture;
  h.impronta = st;
  timespec limite = ora;
  limite.tv_sec -= kMargineSecondi;
  h.affidabile = PrimaDi(st.st_ctim, limite) && PrimaDi(st.st_mtim, limite);
}

bool InCopia(const Handle& h, int n) {
  return n >= h.primoInCopia && n - h.primoInCopia < h.slotInCopia;
}

}  // namespace

bool ScriviTutto(int fd, const unsigned char* dati, size_t quanti, off_t offset) {
  size_t scritti = 0;
  while (scritti < quanti) {
    const ssize_t w =
        Guasti::Scrivi(fd, dati + scritti, quanti - scritti, offset + static_cast<off_t>(scritti));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    scritti += static_cast<size_t>(w);
  }
  return true;
}

namespace {

QString NonSalvato(int numero) {
  return QStringLiteral(" Il record %1 non è stato salvato e il file è rimasto com'era.")
      .arg(numero);
}

// A record write in progress and what the file held before it.
struct Ripristino {
  int numero;
  off_t offset;
  const unsigned char* vecchio;  // the bytes the slot held
  size_t presenti;               // how many: 0 to a whole slot
  qint64 lunghezza;              // the file's length before the write
};

// Puts back the bytes a failed write may have changed, cuts off what it may
// have added, flushes, and throws `errore` with what became of the file.
[[noreturn]] void Ripristina(Handle& h, const Ripristino& r, const QString& errore,
                             ErroreArchivio::Causa causa) {
  int err = 0;
  if (!ScriviTutto(h.fd, r.vecchio, r.presenti, r.offset))
    err = errno;
  else if (r.offset + kDimensioneSlot > r.lunghezza && Guasti::Tronca(h.fd, r.lunghezza) != 0)
    err = errno;
  else if (Guasti::Sincronizza(h.fd) != 0)
    err = errno;
  if (err == 0) throw ErroreArchivio(errore + NonSalvato(r.numero), causa);
  if (r.presenti == 0) h.codaPropria = r.offset;
  throw ErroreArchivio(errore + QStringLiteral(" Non è stato possibile ripristinare il contenuto "
                                               "precedente (%1): il record %2 del file «%3» "
                                               "potrebbe essere danneggiato.")
                                    .arg(DescriviErrno(err))
                                    .arg(r.numero)
                                    .arg(PercorsoNativo(h.percorso)),
                       causa);
}

}  // namespace

int SalvaCartellaDi(const QString& percorso) {
  const int cartella = ::open(QFile::encodeName(QFileInfo(percorso).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (cartella < 0) return 0;
  int err = 0;
  while (Guasti::SincronizzaCartella(cartella) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL) err = errno;
    break;
  }
  ::close(cartella);
  return err;
}

int FileLibero() {
  for (int n = 1; n <= kHandleMassimo; ++n)
    if (!Tabella().count(n)) return n;
  throw ErroreArchivio(QStringLiteral("Troppi file aperti insieme."),
                       ErroreArchivio::Causa::TroppiFileAperti);
}

namespace {

std::unique_ptr<Handle> Apri(const QString& percorso, int modo) {
  auto h = std::make_unique<Handle>();
  h->percorso = percorso;
  h->modo = modo;
  const QByteArray nome = QFile::encodeName(percorso);
  // Non-blocking only for the open itself, so that a FIFO in the file's place
  // cannot hang the program before the regular-file check below.
  const int opzioni = O_CLOEXEC | O_NONBLOCK;
  h->fd = ::open(nome.constData(), (modo & ~O_CREAT) | opzioni);
  // The file was missing and could not be created: the message says that,
  // not that an existing file could not be opened.
  bool creazioneFallita = false;
  if (h->fd < 0 && errno == ENOENT && (modo & O_CREAT)) {
    // With O_EXCL a final link is not followed: a link to a missing file fails
    // instead of creating its target somewhere else.
    h->fd = ::open(nome.constData(), modo | O_EXCL | opzioni, 0644);
    creazioneFallita = h->fd < 0 && errno != EEXIST;
    // A new name lasts through a power cut only once its folder is on the disk.
    if (h->fd >= 0)
      if (const int err = SalvaCartellaDi(percorso); err != 0) {
        ::unlink(nome.constData());
        throw ErroreArchivio(
            QStringLiteral("Impossibile creare il file «%1»: la cartella che lo contiene non "
                           "può essere salvata su disco (%2). Il file non è stato creato.")
                .arg(PercorsoNativo(percorso), DescriviErrno(err)),
            ErroreArchivio::DaErrno(err));
      }
    if (h->fd < 0 && errno == EEXIST) {
      if (QFileInfo(percorso).isSymLink())
        throw ErroreArchivio(
            QStringLiteral("Impossibile aprire il file «%1»: è un collegamento a «%2», che non "
                           "esiste. Rimettete il file al suo posto o togliete il collegamento.")
                .arg(PercorsoNativo(percorso), PercorsoNativo(BersaglioFinale(percorso))),
            ErroreArchivio::Causa::NonTrovato);
      // Created by someone else in between: open the file that is there now.
      h->fd = ::open(nome.constData(), (modo & ~O_CREAT) | opzioni);
    }
  }
  // A file the user may read but not write is still a dictionary to search.
  if (h->fd < 0 && !creazioneFallita && (modo & O_RDWR) &&
      (errno == EACCES || errno == EPERM || errno == EROFS)) {
    const int err = errno;
    h->fd = ::open(nome.constData(), O_RDONLY | opzioni);
    h->solaLettura = h->fd >= 0;
    if (h->fd < 0) errno = err;
  }
  if (h->fd < 0) {
    const int err = errno;
    if (creazioneFallita)
      throw ErroreArchivio(
          QStringLiteral("Impossibile creare il file «%1»: %2.")
              .arg(PercorsoNativo(percorso),
                   err == EACCES || err == EPERM
                       ? QStringLiteral("nella cartella non si possono creare file")
                       : DescriviErrno(err)),
          ErroreArchivio::DaErrno(err));
    throw ErroreArchivio(
        QStringLiteral("Impossibile aprire il file «%1»: %2.")
            .arg(PercorsoNativo(percorso),
                 err == ENOENT ? QStringLiteral("il file non esiste") : DescriviErrno(err)),
        ErroreArchivio::DaErrno(err));
  }
  struct stat st {};
  if (::fstat(h->fd, &st) != 0) ErroreSistema(*h, "aprire", errno);
  if (!S_ISREG(st.st_mode))
    throw ErroreArchivio(QStringLiteral("Impossibile aprire il file «%1»: non è un file normale.")
                             .arg(PercorsoNativo(percorso)),
                         ErroreArchivio::Causa::NonUnFile);
  ::fcntl(h->fd, F_SETFL, ::fcntl(h->fd, F_GETFL) & ~O_NONBLOCK);
  if (modo == O_RDONLY) h->solaLettura = true;
  return h;
}

void Apri(int handle, const QString& percorso, int modo) {
  if (handle < 1 || handle > kHandleMassimo || Tabella().count(handle))
    throw ErroreArchivio(
        QStringLiteral("Errore interno: il file numero %1 non può essere aperto su «%2».")
            .arg(handle)
            .arg(PercorsoNativo(percorso)),
        ErroreArchivio::Causa::Interno);
  Tabella()[handle] = Apri(percorso, modo);
}

// Refuses a write through `h` when the file at its path is not the one it
// has open: the write would go to a file that is no longer the dictionary.
void ControllaStessoFile(const Handle& h) {
  struct stat aperto {};
  struct stat alPercorso {};
  if (::fstat(h.fd, &aperto) != 0) ErroreSistema(h, "scrivere", errno);
  const bool presente = ::stat(QFile::encodeName(h.percorso).constData(), &alPercorso) == 0;
  if (presente && alPercorso.st_dev == aperto.st_dev && alPercorso.st_ino == aperto.st_ino) return;
  throw ErroreArchivio(
      QStringLiteral("Il dizionario «%1» è stato %2 sul disco da un altro programma mentre Quirlo "
                     "lo usava: la voce non è stata salvata, né nel file nuovo né in quello "
                     "vecchio.")
          .arg(PercorsoNativo(h.percorso),
               presente ? QStringLiteral("sostituito") : QStringLiteral("spostato o cancellato")),
      ErroreArchivio::Causa::Sostituito);
}

}  // namespace

void ApriFile(int handle, const QString& percorso) { Apri(handle, percorso, O_RDWR | O_CREAT); }

void ApriFileInLettura(int handle, const QString& percorso) { Apri(handle, percorso, O_RDONLY); }

void RiapriFile(int handle) {
  const Handle& vecchio = Aperto(handle);
  // Opened before the old one is closed: a failure leaves the handle working.
  std::unique_ptr<Handle> nuovo = Apri(vecchio.percorso, vecchio.modo);
  Tabella()[handle] = std::move(nuovo);
  // Whatever a read window holds came from the old file.
  ++generazioneScritture;
}

void ChiudiFile(int handle) { Tabella().erase(handle); }

ChiusuraHandle::~ChiusuraHandle() { ChiudiFile(handle_); }

void LeggiRecord(int handle, int n, Voce& voce) {
  voce = Voce{};
  Handle& h = Aperto(handle);
  ControllaNumero(h, n);
  h.posizione = n + 1;
  // One record is read on its own unless the copy is known to be current.
  Slot letto;
  const unsigned char* s = nullptr;
  if (CopiaAttuale(h, Stato(h)) && InCopia(h, n))
    s = h.copia.data() + static_cast<size_t>(n - h.primoInCopia) * kDimensioneSlot;
  else if (LeggiFinoA(h, letto.data(), kDimensioneSlot,
                      static_cast<off_t>(n - 1) * kDimensioneSlot) == kDimensioneSlot)
    s = letto.data();
  if (!s) return;
  if (!SlotBenFormato(s))
    throw ErroreArchivio(
        QStringLiteral("Il record %1 del file «%2» è danneggiato e non può essere letto.")
            .arg(n)
            .arg(PercorsoNativo(h.percorso)),
        ErroreArchivio::Causa::Danneggiato);
  DecodificaVoce(s, voce);
}

void LeggiRecordSuccessivo(int handle, Voce& voce) {
  LeggiRecord(handle, Aperto(handle).posizione, voce);
}

void ScriviRecord(int handle, int n, const Voce& voce) { ScriviRecordSeguiti(handle, n, {voce}); }

void ScriviRecordSeguiti(int handle, int n, const QList<Voce>& voci) {
  Handle& h = Aperto(handle);
  if (h.solaLettura)
    throw ErroreArchivio(
        QStringLiteral("Il file «%1» è di sola lettura: la voce non è stata salvata.")
            .arg(PercorsoNativo(h.percorso)),
        ErroreArchivio::Causa::SolaLettura);
  ControllaStessoFile(h);
  ControllaNumero(h, n);
  // The slots go to the file with one write, so they arrive all or none.
  std::vector<unsigned char> dati(static_cast<size_t>(voci.size()) * kDimensioneSlot);
  for (qsizetype i = 0; i < voci.size(); ++i) {
    Slot slot{};
    CodificaVoce(voci[i], slot);
    std::copy(slot.begin(), slot.end(), dati.begin() + i * kDimensioneSlot);
  }
  // The record the user asked to save: the last one.
  const int ultimo = n + static_cast<int>(voci.size()) - 1;
  const qint64 lunghezza = Lunghezza(h);
  const qint64 recordPresenti = lunghezza / kDimensioneSlot;
  if (ultimo > kRecordMassimi)
    throw ErroreArchivio(QStringLiteral("Il file «%1» non può contenere più di %2 record: "
                                        "la voce non è stata salvata.")
                             .arg(PercorsoNativo(h.percorso))
                             .arg(kRecordMassimi),
                         ErroreArchivio::Causa::TroppiRecord);
  if (n > recordPresenti + 1 || (voci.size() > 1 && n <= recordPresenti))
    throw ErroreArchivio(
        QStringLiteral("Errore interno: il record %1 lascerebbe un vuoto nel file «%2», "
                       "che ha %3 record. Nulla è stato scritto.")
            .arg(n)
            .arg(PercorsoNativo(h.percorso))
            .arg(recordPresenti),
        ErroreArchivio::Causa::Interno);
  const off_t offset = static_cast<off_t>(n - 1) * kDimensioneSlot;
  const int residui = static_cast<int>(lunghezza % kDimensioneSlot);
  // The bytes of a trailing partial slot may be the most of an entry: they
  // are kept until the user has repaired the file.
  if (n > recordPresenti && residui != 0 && offset != h.codaPropria)
    throw ErroreArchivio(
        QStringLiteral("Il file «%1» termina con %2 byte che non formano un record completo: "
                       "potrebbero essere parte di una voce, e per non sovrascriverli il record "
                       "%3 non è stato salvato. Il file è rimasto com'era. Per poter aggiungere "
                       "voci chiudete il programma, scrivete una copia riparata con\n%4\n"
                       "conservate l'originale e mettete la copia al suo posto.")
            .arg(PercorsoNativo(h.percorso), QString::number(residui), QString::number(ultimo),
                 ComandoRiparazione(h.percorso)),
        ErroreArchivio::Causa::Danneggiato);
  // What the slot holds now, to be put back if the write fails: a whole record
  // for a rewrite, the bytes of a trailing partial slot, or nothing.
  Slot vecchio{};
  const size_t presenti = LeggiFinoA(
      h, vecchio.data(),
      static_cast<size_t>(std::clamp<qint64>(lunghezza - offset, 0, kDimensioneSlot)), offset);
  const Ripristino ripristino{ultimo, offset, vecchio.data(), presenti, lunghezza};
  ++generazioneScritture;
  ssize_t w = 0;
  do {
    w = Guasti::Scrivi(h.fd, dati.data(), dati.size(), offset);
  } while (w < 0 && errno == EINTR);
  // A write that failed outright wrote nothing; a short one is not retried,
  // since the slot must reach the file in one piece or not at all.
  if (w < 0) {
    const int err = errno;
    throw ErroreArchivio(Impossibile(h, "scrivere", DescriviErrno(err)) + NonSalvato(ultimo),
                         ErroreArchivio::DaErrno(err));
  }
  // A disk that takes part of a write is one that had no room for the rest.
  if (w != static_cast<ssize_t>(dati.size()))
    Ripristina(
        h, ripristino,
        Impossibile(h, "scrivere", QStringLiteral("il disco non ha accettato il record intero")),
        ErroreArchivio::Causa::DiscoPieno);
  if (Guasti::Sincronizza(h.fd) != 0) {
    const int err = errno;
    Ripristina(h, ripristino, Impossibile(h, "salvare su disco", DescriviErrno(err)),
               ErroreArchivio::DaErrno(err));
  }
  // Records written where the header should be: the file may be one just
  // created, whose name is not on the disk until its folder is.
  if (n <= kRecordIntestazione && n > recordPresenti)
    if (const int err = SalvaCartellaDi(h.percorso); err != 0)
      Ripristina(h, ripristino,
                 Impossibile(h, "salvare su disco",
                             QStringLiteral("la cartella che lo contiene non può essere salvata "
                                            "su disco (%1)")
                                 .arg(DescriviErrno(err))),
                 ErroreArchivio::DaErrno(err));
  if (offset == h.codaPropria) h.codaPropria = -1;
  h.posizione = ultimo + 1;
}

int PosizioneFile(int handle) { return Aperto(handle).posizione; }

int RecordNelFile(int handle) {
  const qint64 n = Lunghezza(Aperto(handle)) / kDimensioneSlot;
  return n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                             : static_cast<int>(n);
}

int ByteResidui(int handle) {
  return static_cast<int>(Lunghezza(Aperto(handle)) % kDimensioneSlot);
}

QString PercorsoFile(int handle) { return Aperto(handle).percorso; }

bool SolaLettura(int handle) { return Aperto(handle).solaLettura; }

namespace interno {

Tratto TrattoDa(int handle, int da) {
  Handle& h = Aperto(handle);
  ControllaNumero(h, da);
  const struct stat st = Stato(h);
  if (da > st.st_size / kDimensioneSlot) return {};
  if (!CopiaAttuale(h, st) || !InCopia(h, da)) RiempiCopia(h, da);
  if (!InCopia(h, da)) return {};
  const size_t i = static_cast<size_t>(da - h.primoInCopia);
  return {h.copia.data() + i * kDimensioneSlot, h.lunghezze.data() + i,
          h.primoInCopia + h.slotInCopia - da};
}

void ImpostaPosizione(int handle, int posizione) { Aperto(handle).posizione = posizione; }

}  // namespace interno

QString DescriviErroreFile(const QFileDevice& file) {
  // Qt keeps only the system's text, so the error number is found again from it.
  constexpr int kErroriDiSistema = 200;
  const QString testo = file.errorString();
  for (int err = 1; err < kErroriDiSistema; ++err)
    if (testo == QString::fromLocal8Bit(std::strerror(err))) return DescriviErrno(err);
  switch (file.error()) {
    case QFileDevice::WriteError:
      return QStringLiteral("il disco non ha accettato i dati");
    case QFileDevice::RenameError:
      return QStringLiteral("il file nuovo non ha potuto prendere il posto del vecchio");
    case QFileDevice::ResourceError:
      return QStringLiteral("il disco è pieno o il sistema non ha risorse sufficienti");
    case QFileDevice::PermissionsError:
      return QStringLiteral("accesso negato");
    default:
      return QStringLiteral("il sistema non ha indicato il motivo");
  }
}
