#include "dictionary/Esportazione.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/FileArchivio.h"
#include "dictionary/Guasti.h"
#include "dictionary/Modulo1.h"
#include "dictionary/Voce.h"

namespace {

constexpr int kRecordSpedite = 2;  // header record whose Ita holds the shipped count

bool Spazio(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool Cifra(QChar c) { return c >= u'0' && c <= u'9'; }

QString Nativo(const QString& percorso) { return QDir::toNativeSeparators(percorso); }

// A named temporary file of the export's is hidden and carries the program's
// name, then six letters or digits: ".Export.dat.quirlo-tmp.a1B2c3". Only
// such names are ever removed, so no copy the user keeps beside the export
// ("Export.dat.backup") can be taken for one.
constexpr char kInfissoTemporaneo[] = ".quirlo-tmp.";
constexpr int kLettereCasuali = 6;
// Bytes encoded and written at a time: 512 slots.
constexpr size_t kByteBlocco = size_t{512} * kDimensioneSlot;

QString Impossibile(const char* cosa, const QString& percorso, int err) {
  return QStringLiteral("Impossibile %1 il file «%2»: %3.")
      .arg(QString::fromUtf8(cosa), Nativo(percorso), DescriviErrno(err));
}

QString PrefissoTemporaneo(const QString& nomeExport) {
  return QLatin1Char('.') + nomeExport + QLatin1String(kInfissoTemporaneo);
}

bool Alfanumerico(QChar c) {
  return Cifra(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A temporary file of an earlier export of `nomeExport`.
bool AvanzoDi(const QString& nome, const QString& nomeExport) {
  const QString prefisso = PrefissoTemporaneo(nomeExport);
  if (nome.size() != prefisso.size() + kLettereCasuali || !nome.startsWith(prefisso)) return false;
  for (qsizetype i = prefisso.size(); i < nome.size(); ++i)
    if (!Alfanumerico(nome[i])) return false;
  return true;
}

// Removes what exports killed half-way left beside `percorsoExport`: regular
// files only, never a link or a folder that happens to share the pattern.
void RimuoviAvanzi(const QString& percorsoExport) {
  const QFileInfo info(percorsoExport);
  const QDir cartella = info.absoluteDir();
  for (const QString& nome : cartella.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (!AvanzoDi(nome, info.fileName())) continue;
    const QByteArray nativo = QFile::encodeName(cartella.filePath(nome));
    struct stat st {};
    // Failing to remove one costs only its space: the export goes on.
    if (::lstat(nativo.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(nativo.constData());
  }
}

// The mode the export gets: the earlier export's, or what a new file would get.
mode_t ModoExport(const QByteArray& exportNativo) {
  struct stat st {};
  if (::stat(exportNativo.constData(), &st) == 0) return st.st_mode & 07777;
  const mode_t maschera = ::umask(0);
  ::umask(maschera);
  return 0666 & ~maschera;
}

// Where a descriptor can be linked from: the system shows each open file there.
constexpr char kDescrittori[] = "/proc/self/fd";

// The file the export is written to before it takes the export's place. Where
// the filesystem allows, it has no name at all until it is whole, so that an
// export killed while it writes leaves nothing behind; elsewhere it has one of
// the program's own names. Removed on any throw unless it has become the export.
class Temporaneo {
 public:
  explicit Temporaneo(const QString& percorsoExport)
      : percorsoExport_(percorsoExport),
        prefisso_(QFile::encodeName(
            QFileInfo(percorsoExport)
                .absoluteDir()
                .filePath(PrefissoTemporaneo(QFileInfo(percorsoExport).fileName())))) {
    const QByteArray cartella = QFile::encodeName(QFileInfo(percorsoExport).absolutePath());
    // Linking it later needs the descriptors' folder; without it, or on a
    // filesystem that has no unnamed files, a named one does the same job.
    if (::access(kDescrittori, X_OK) == 0)
      fd_ = Guasti::CreaSenzaNome(cartella.constData(), O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    nome_ = prefisso_ + QByteArray(kLettereCasuali, 'X');
    fd_ = ::mkostemp(nome_.data(), O_CLOEXEC);
    if (fd_ >= 0) return;
    nome_.clear();
    if (errno == EACCES || errno == EPERM)
      throw ErroreArchivio(QStringLiteral("Impossibile creare il file «%1»: nella cartella non "
                                          "si possono creare file.")
                               .arg(Nativo(percorsoExport)));
    throw ErroreArchivio(Impossibile("creare", percorsoExport, errno));
  }
  ~Temporaneo() {
    if (fd_ >= 0) ::close(fd_);
    if (!nome_.isEmpty() && !sostituito_) ::unlink(nome_.constData());
  }
  Temporaneo(const Temporaneo&) = delete;
  Temporaneo& operator=(const Temporaneo&) = delete;
  int Fd() const { return fd_; }

  // Puts the whole file in the export's place with one rename, so that the
  // export is at every moment the old file or the new one. An unnamed file
  // first gets a name of the program's own beside it.
  void Sostituisci() {
    if (nome_.isEmpty()) Nomina();
    if (Guasti::Rinomina(nome_.constData(), QFile::encodeName(percorsoExport_).constData()) != 0)
      throw ErroreArchivio(
          QStringLiteral("Impossibile sostituire il file «%1» con quello nuovo: %2.")
              .arg(Nativo(percorsoExport_), DescriviErrno(errno)));
    sostituito_ = true;
  }

 private:
  void Nomina() {
    const QByteArray descrittore = QByteArray(kDescrittori) + '/' + QByteArray::number(fd_);
    constexpr int kTentativi = 100;  // names already taken, each one unlikely
    for (int i = 0; i < kTentativi; ++i) {
      QByteArray nome = prefisso_;
      for (int k = 0; k < kLettereCasuali; ++k) {
        constexpr char kLettere[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        nome += kLettere[QRandomGenerator::global()->bounded(int{sizeof kLettere} - 1)];
      }
      if (Guasti::Collega(descrittore.constData(), nome.constData()) == 0) {
        nome_ = nome;
        return;
      }
      if (errno != EEXIST) break;
    }
    throw ErroreArchivio(Impossibile("creare", percorsoExport_, errno));
  }

  QString percorsoExport_;
  QByteArray prefisso_;  // the folder and the start of the program's own names
  QByteArray nome_;      // empty while the file has no name
  int fd_ = -1;
  bool sostituito_ = false;
};

// Writes the export to a temporary file beside the old one, flushes it to
// the disk and only then renames it over the old one, so that at any moment
// the export is the old file or the whole new one.
void Copia(int archivio, int primo, int ultimo, const QString& percorsoExport) {
  const QByteArray exportNativo = QFile::encodeName(percorsoExport);
  if (QFileInfo(percorsoExport).isDir())
    throw ErroreArchivio(Impossibile("creare", percorsoExport, EISDIR));
  RimuoviAvanzi(percorsoExport);
  Temporaneo temporaneo(percorsoExport);
  if (::fchmod(temporaneo.Fd(), ModoExport(exportNativo)) != 0)
    throw ErroreArchivio(Impossibile("creare", percorsoExport, errno));
  std::vector<unsigned char> blocco;
  blocco.reserve(kByteBlocco);
  off_t offset = 0;
  Voce voce;
  for (int i = primo; i <= ultimo; ++i) {
    LeggiRecord(archivio, i, voce);
    Slot slot{};
    CodificaVoce(voce, slot);
    blocco.insert(blocco.end(), slot.begin(), slot.end());
    if (i == ultimo || blocco.size() == kByteBlocco) {
      if (!ScriviTutto(temporaneo.Fd(), blocco.data(), blocco.size(), offset))
        throw ErroreArchivio(Impossibile("scrivere", percorsoExport, errno));
      offset += static_cast<off_t>(blocco.size());
      blocco.clear();
    }
  }
  if (Guasti::Sincronizza(temporaneo.Fd()) != 0)
    throw ErroreArchivio(Impossibile("salvare su disco", percorsoExport, errno));
  temporaneo.Sostituisci();
  // The new export is whole and in place: flushing the folder only makes the
  // rename last through a crash, so its failure is no failure of the export.
  const int cartella =
      ::open(QFile::encodeName(QFileInfo(percorsoExport).absolutePath()).constData(),
             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (cartella >= 0) {
    ::fsync(cartella);
    ::close(cartella);
  }
}

}  // namespace

double NumeroIniziale(const QString& testo) {
  QString compatto;
  for (QChar c : testo)
    if (!Spazio(c)) compatto += c;
  QString numero;
  qsizetype i = 0;
  if (i < compatto.size() && (compatto[i] == u'+' || compatto[i] == u'-')) numero += compatto[i++];
  bool cifre = false;
  auto PrendiCifre = [&] {
    for (; i < compatto.size() && Cifra(compatto[i]); ++i) {
      numero += compatto[i];
      cifre = true;
    }
  };
  PrendiCifre();
  if (i < compatto.size() && compatto[i] == u'.') {
    numero += compatto[i++];
    PrendiCifre();
  }
  if (!cifre) return 0;
  // Out of a double's range this gives an infinity.
  return QLocale::c().toDouble(numero);
}

int EsportaVociAggiunte(int archivio, const QString& percorsoExport) {
  Voce record2;
  LeggiRecord(archivio, kRecordSpedite, record2);
  const double base = NumeroIniziale(record2.Ita);
  // A negative or fractional count would start the copy inside the header or
  // between records: refuse before touching any file.
  if (!std::isfinite(base) || base < 0 || std::floor(base) != base)
    throw ErroreArchivio(
        QStringLiteral("Il record 2 del dizionario «%1» non contiene un numero valido di voci "
                       "distribuite, ma «%2». Nessuna voce è stata esportata e nessun file è "
                       "stato modificato.")
            .arg(Nativo(PercorsoFile(archivio)), record2.Ita));
  const double primo = base + kRecordIntestazione + 1;
  if (Modulo1::NumRecord < primo) return 0;
  // primo is whole and at most NumRecord here, so it fits an int.
  const int da = static_cast<int>(primo);
  const int a = Modulo1::NumRecord;
  try {
    Copia(archivio, da, a, percorsoExport);
  } catch (const ErroreArchivio& errore) {
    throw ErroreArchivio(QStringLiteral("Esportazione non riuscita. %1\n\nNessuna voce è stata "
                                        "esportata: un file «%2» già presente è rimasto com'era.")
                             .arg(errore.Messaggio(), Nativo(percorsoExport)));
  }
  return a - da + 1;
}
