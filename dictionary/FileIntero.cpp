#include "dictionary/FileIntero.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

#include "dictionary/FileArchivio.h"
#include "dictionary/Guasti.h"

namespace {

// The program's own names for a new file are hidden and carry its name, then
// six letters or digits: ".Export.dat.quirlo-tmp.a1B2c3". Only such names are
// ever removed, so no copy the user keeps beside the file ("Export.dat.backup")
// can be taken for one.
constexpr char kInfissoTemporaneo[] = ".quirlo-tmp.";
constexpr int kLettereCasuali = 6;
// Where a descriptor can be linked from: the system shows each open file there.
constexpr char kDescrittori[] = "/proc/self/fd";

QString PrefissoTemporaneo(const QString& nome) {
  return QLatin1Char('.') + nome + QLatin1String(kInfissoTemporaneo);
}

bool Alfanumerico(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A new file that an earlier writer of `nomeFile` left.
bool AvanzoDi(const QString& nome, const QString& nomeFile) {
  const QString prefisso = PrefissoTemporaneo(nomeFile);
  if (nome.size() != prefisso.size() + kLettereCasuali || !nome.startsWith(prefisso)) return false;
  for (qsizetype i = prefisso.size(); i < nome.size(); ++i)
    if (!Alfanumerico(nome[i])) return false;
  return true;
}

// Removes what writers killed half-way left beside `percorso`: regular files
// only, never a link or a folder that happens to share the pattern.
void RimuoviAvanzi(const QString& percorso) {
  const QFileInfo info(percorso);
  const QDir cartella = info.absoluteDir();
  for (const QString& nome : cartella.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (!AvanzoDi(nome, info.fileName())) continue;
    const QByteArray nativo = QFile::encodeName(cartella.filePath(nome));
    struct stat st {};
    // Failing to remove one costs only its space: the writing goes on.
    if (::lstat(nativo.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(nativo.constData());
  }
}

QString MessaggioPasso(ErroreScrittura::Passo passo, int errore, const QString& percorso) {
  using Passo = ErroreScrittura::Passo;
  const QString file = PercorsoNativo(percorso);
  switch (passo) {
    case Passo::Blocco:
      return QStringLiteral("Impossibile sostituire il file «%1»: è aperto in Quirlo.").arg(file);
    case Passo::Creazione:
      return QStringLiteral("Impossibile creare il file «%1»: %2.")
          .arg(file, DescriviErrno(errore));
    case Passo::Scrittura:
      return QStringLiteral("Impossibile scrivere il file «%1»: %2.")
          .arg(file, DescriviErrno(errore));
    case Passo::Salvataggio:
      return QStringLiteral("Impossibile salvare su disco il file «%1»: %2.")
          .arg(file, DescriviErrno(errore));
    case Passo::SalvataggioCartella:
      return QStringLiteral(
                 "Impossibile salvare su disco la cartella del file «%1»: %2. Il file "
                 "nuovo ha preso il posto del vecchio, ma un'interruzione di corrente "
                 "potrebbe ancora riportare quello di prima.")
          .arg(file, DescriviErrno(errore));
    case Passo::Sostituzione:
      break;
  }
  return QStringLiteral("Impossibile sostituire il file «%1» con quello nuovo: %2.")
      .arg(file, DescriviErrno(errore));
}

}  // namespace

ErroreScrittura::ErroreScrittura(Passo passo, int errore, const QString& percorso,
                                 const QString& messaggio)
    : ErroreArchivio(messaggio.isEmpty() ? MessaggioPasso(passo, errore, percorso) : messaggio,
                     passo == Passo::Blocco ? Causa::InUso : DaErrno(errore)),
      passo_(passo),
      errore_(errore) {}

FileIntero::FileIntero(const QString& percorso, OpzioniFileIntero opzioni) : percorso_(percorso) {
  const QString bersaglio = opzioni.seguiCollegamenti ? BersaglioFinale(percorso) : percorso;
  bersaglio_ = QFile::encodeName(bersaglio);
  prefisso_ = QFile::encodeName(QFileInfo(bersaglio).absoluteDir().filePath(
      PrefissoTemporaneo(QFileInfo(bersaglio).fileName())));
  // A constructor that throws runs no destructor: what it holds it lets go here.
  try {
    struct stat st {};
    const bool esiste = ::stat(bersaglio_.constData(), &st) == 0;
    if (esiste && S_ISDIR(st.st_mode))
      throw ErroreScrittura(ErroreScrittura::Passo::Creazione, EISDIR, percorso_);
    if (esiste && opzioni.bloccaEsistente) {
      // A file this user cannot read, or a system without these locks, is no
      // file that a running Quirlo can be holding through them.
      blocco_ = ::open(bersaglio_.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      int esito = 0;
      while (blocco_ >= 0 && (esito = ::flock(blocco_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
      }
      if (blocco_ >= 0 && esito != 0 && errno == EWOULDBLOCK)
        throw ErroreScrittura(ErroreScrittura::Passo::Blocco, EWOULDBLOCK, percorso_);
    }
    RimuoviAvanzi(bersaglio);
    Crea();
    // The old file's permissions, or what a new file would get.
    mode_t modo = st.st_mode & 07777;
    if (!esiste) {
      modo = ::umask(0);
      ::umask(modo);
      modo = 0666 & ~modo;
    }
    if (::fchmod(fd_, modo) != 0)
      throw ErroreScrittura(ErroreScrittura::Passo::Creazione, errno, percorso_);
  } catch (...) {
    Rilascia();
    throw;
  }
}

FileIntero::~FileIntero() { Rilascia(); }

void FileIntero::Rilascia() {
  if (fd_ >= 0) ::close(fd_);
  if (!nome_.isEmpty() && !sostituito_) ::unlink(nome_.constData());
  if (blocco_ >= 0) ::close(blocco_);
  fd_ = blocco_ = -1;
  nome_.clear();
}

void FileIntero::Crea() {
  const QByteArray cartella =
      QFile::encodeName(QFileInfo(QFile::decodeName(bersaglio_)).absolutePath());
  // Linking it later needs the descriptors' folder; without it, or on a
  // filesystem that has no unnamed files, a named one does the same job.
  if (::access(kDescrittori, X_OK) == 0)
    fd_ = Guasti::CreaSenzaNome(cartella.constData(), O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
  nome_ = prefisso_ + QByteArray(kLettereCasuali, 'X');
  fd_ = ::mkostemp(nome_.data(), O_CLOEXEC);
  if (fd_ >= 0) return;
  nome_.clear();
  const int errore = errno;
  throw ErroreScrittura(ErroreScrittura::Passo::Creazione, errore, percorso_,
                        errore == EACCES || errore == EPERM
                            ? QStringLiteral("Impossibile creare il file «%1»: nella cartella non "
                                             "si possono creare file.")
                                  .arg(PercorsoNativo(percorso_))
                            : QString());
}

void FileIntero::Scrivi(const unsigned char* dati, size_t quanti) {
  if (!ScriviTutto(fd_, dati, quanti, scritti_))
    throw ErroreScrittura(ErroreScrittura::Passo::Scrittura, errno, percorso_);
  scritti_ += static_cast<off_t>(quanti);
}

void FileIntero::Sostituisci() {
  if (Guasti::Sincronizza(fd_) != 0)
    throw ErroreScrittura(ErroreScrittura::Passo::Salvataggio, errno, percorso_);
  if (nome_.isEmpty()) Nomina();
  if (Guasti::Rinomina(nome_.constData(), bersaglio_.constData()) != 0)
    throw ErroreScrittura(ErroreScrittura::Passo::Sostituzione, errno, percorso_);
  sostituito_ = true;
  // Until the folder is on the disk, a power cut can still bring the old file
  // back, or leave none where there was none.
  if (const int err = SalvaCartellaDi(QFile::decodeName(bersaglio_)); err != 0)
    throw ErroreScrittura(ErroreScrittura::Passo::SalvataggioCartella, err, percorso_);
}

// An unnamed file first gets a name of the program's own beside the old one.
void FileIntero::Nomina() {
  const QByteArray descrittore = QByteArray(kDescrittori) + '/' + QByteArray::number(fd_);
  constexpr int kTentativi = 100;  // names already taken, each one unlikely
  for (int i = 0; i < kTentativi; ++i) {
    QByteArray nome = prefisso_;
    for (int k = 0; k < kLettereCasuali; ++k) {
      constexpr char kLettere[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
      nome += kLettere[QRandomGenerator::global()->bounded(int{sizeof kLettere} - 1)];
    }
    if (Guasti::Collega(descrittore.constData(), nome.constData()) == 0) {
      nome_ = nome;
      return;
    }
    if (errno != EEXIST) break;
  }
  throw ErroreScrittura(ErroreScrittura::Passo::Creazione, errno, percorso_);
}

void ScriviFileIntero(const QString& percorso, const QByteArray& byte, OpzioniFileIntero opzioni) {
  FileIntero file(percorso, opzioni);
  file.Scrivi(reinterpret_cast<const unsigned char*>(byte.constData()),
              static_cast<size_t>(byte.size()));
  file.Sostituisci();
}
