/*
 * Maps a sorted table of word forms into memory and looks up a form's bases by binary search in
 * the mapped bytes. Apri checks the file's first line and last byte before handing the mapping to
 * an object, whose destructor unmaps it. Basi relies on both checks: it starts after the first
 * line and finds the end of each line by its line feed.
 */
#include "search/Forme.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cstring>
#include <string_view>

namespace {

// Leaves out the terminating zero that sizeof counts: 14 bytes, so the entries start at offset 15.
constexpr size_t kLunghezzaMagia = sizeof kMagiaTabellaForme - 1;

// Negative, zero or positive as the line at `riga` sorts before, with or
// after the lines that start with `chiave`.
int ConfrontaRiga(std::string_view riga, std::string_view chiave) {
  const size_t n = std::min(riga.size(), chiave.size());
  if (const int c = std::memcmp(riga.data(), chiave.data(), n); c != 0) return c;
  // A line that starts with the key counts as equal whatever follows; one that ends inside the key
  // sorts before it.
  return riga.size() < chiave.size() ? -1 : 0;
}

}  // namespace

TabellaForme::TabellaForme(const char* mappa, size_t dimensione, size_t inizio)
    : mappa_(mappa), dimensione_(dimensione), inizio_(inizio) {}

TabellaForme::~TabellaForme() { ::munmap(const_cast<char*>(mappa_), dimensione_); }

std::unique_ptr<TabellaForme> TabellaForme::Apri(const QString& percorso) {
  const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* mappa = MAP_FAILED;
  size_t dimensione = 0;
  // Strictly greater, so that the byte after the magic can be read below.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<unsigned long long>(st.st_size) > kLunghezzaMagia) {
    dimensione = static_cast<size_t>(st.st_size);
    mappa = ::mmap(nullptr, dimensione, PROT_READ, MAP_PRIVATE, fd, 0);
  }
  ::close(fd);
  // Also reached when the checks above ruled out mapping; a mapping that succeeded outlives its
  // closed descriptor.
  if (mappa == MAP_FAILED) return nullptr;
  const char* byte = static_cast<const char*>(mappa);
  if (std::memcmp(byte, kMagiaTabellaForme, kLunghezzaMagia) != 0 ||
      byte[kLunghezzaMagia] != '\n' || byte[dimensione - 1] != '\n') {
    ::munmap(mappa, dimensione);
    return nullptr;
  }
  // Lookups jump about the file: reading ahead would only fill memory.
  ::madvise(mappa, dimensione, MADV_RANDOM);
  return std::unique_ptr<TabellaForme>(new TabellaForme(byte, dimensione, kLunghezzaMagia + 1));
}

QStringList TabellaForme::Basi(LinguaForme lingua, const QString& forma) const {
  const QByteArray parola = forma.toLower().toUtf8();
  // A tab or line feed in the word would let the key run across fields or lines.
  if (parola.isEmpty() || parola.contains('\t') || parola.contains('\n')) return {};
  QByteArray chiave;
  chiave.reserve(parola.size() + 3);
  // The closing tab keeps "stat" from matching the line of "stato".
  chiave.append(lingua == LinguaForme::Italiano ? 'i' : 'e').append('\t').append(parola).append(
      '\t');
  const std::string_view k(chiave.constData(), static_cast<size_t>(chiave.size()));

  // [basso, alto) holds whole lines, each ended by a line feed (the file's
  // last byte is one); basso ends at the first line that does not sort
  // before the key.
  size_t basso = inizio_, alto = dimensione_;
  while (basso < alto) {
    size_t inizio = basso + (alto - basso) / 2;
    while (inizio > basso && mappa_[inizio - 1] != '\n') --inizio;
    // Never null: alto always follows a line feed.
    const char* fine =
        static_cast<const char*>(std::memchr(mappa_ + inizio, '\n', alto - inizio));
    const size_t lunghezza = static_cast<size_t>(fine - (mappa_ + inizio));
    if (ConfrontaRiga({mappa_ + inizio, lunghezza}, k) < 0)
      basso = inizio + lunghezza + 1;
    else
      alto = inizio;
  }
  // Every line sorts before the key, or the table has none.
  if (basso >= dimensione_) return {};
  const char* fine =
      static_cast<const char*>(std::memchr(mappa_ + basso, '\n', dimensione_ - basso));
  const std::string_view riga(mappa_ + basso, static_cast<size_t>(fine - (mappa_ + basso)));
  // The line found may belong to a later form.
  if (!riga.starts_with(k)) return {};

  QStringList basi;
  for (std::string_view resto = riga.substr(k.size()); !resto.empty();) {
    const size_t tab = resto.find('\t');
    const std::string_view campo = resto.substr(0, tab);
    if (!campo.empty()) {
      const QString base = QString::fromUtf8(campo.data(), static_cast<qsizetype>(campo.size()));
      if (!basi.contains(base)) basi << base;
    }
    // No tab left means that was the last base.
    if (tab == std::string_view::npos) break;
    resto.remove_prefix(tab + 1);
  }
  return basi;
}
