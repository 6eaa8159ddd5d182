#include "search/Forme.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t kLunghezzaMagia = sizeof kMagiaTabellaForme - 1;
// The index size's line: a few digits.
constexpr size_t kCifreMassime = 19;
// A block longer than this is damage, not data: a lookup reads no more.
constexpr size_t kBloccoMassimo = size_t{1} << 20;
// An index longer than this is damage: the real one is some 80 KB, and it is
// read into memory whole.
constexpr size_t kIndiceMassimo = size_t{16} << 20;
static_assert(static_cast<size_t>(kBloccoTabellaForme) < kBloccoMassimo);

// Negative, zero or positive as the line at `riga` sorts before, with or
// after the lines that start with `chiave`.
int ConfrontaRiga(std::string_view riga, std::string_view chiave) {
  const size_t n = std::min(riga.size(), chiave.size());
  if (const int c = std::memcmp(riga.data(), chiave.data(), n); c != 0) return c;
  // A line that starts with the key counts as equal whatever follows; one that ends inside the key
  // sorts before it.
  return riga.size() < chiave.size() ? -1 : 0;
}

// The number that fills [inizio, fine), if that is all digits.
bool Numero(const char* inizio, const char* fine, size_t& numero) {
  if (inizio == fine || fine - inizio > static_cast<ptrdiff_t>(kCifreMassime)) return false;
  const auto [fin, errore] = std::from_chars(inizio, fine, numero);
  return errore == std::errc() && fin == fine;
}

// The start of the first line of `righe` that does not sort before `chiave`,
// or righe.size(). The lines are whole, each ended by a line feed; where one
// is not (damage) the search stops there.
size_t PrimaNonMinore(std::string_view righe, std::string_view chiave) {
  size_t basso = 0, alto = righe.size();
  while (basso < alto) {
    size_t inizio = basso + (alto - basso) / 2;
    while (inizio > basso && righe[inizio - 1] != '\n') --inizio;
    const size_t fine = righe.find('\n', inizio);
    if (fine >= alto) return alto;
    if (ConfrontaRiga(righe.substr(inizio, fine - inizio), chiave) < 0)
      basso = fine + 1;
    else
      alto = inizio;
  }
  return basso;
}

// The start of the line before the one at `riga` (> 0).
size_t RigaPrima(std::string_view righe, size_t riga) {
  size_t inizio = riga - 1;
  while (inizio > 0 && righe[inizio - 1] != '\n') --inizio;
  return inizio;
}

// The data offset the index line at `riga` ends with, if it is one below
// `massimo`.
bool OffsetBlocco(std::string_view indice, size_t riga, size_t massimo, size_t& offset) {
  const size_t fine = indice.find('\n', riga);
  if (fine == std::string_view::npos) return false;
  const size_t tab = indice.rfind('\t', fine);
  return tab != std::string_view::npos && tab >= riga &&
         Numero(indice.data() + tab + 1, indice.data() + fine, offset) && offset < massimo;
}

// Reads `quanti` bytes at `dove`, all of them or nothing.
bool Leggi(int fd, char* dati, size_t quanti, size_t dove) {
  while (quanti > 0) {
    const ssize_t letti = ::pread(fd, dati, quanti, static_cast<off_t>(dove));
    if (letti < 0 && errno == EINTR) continue;
    if (letti <= 0) return false;
    dati += letti;
    quanti -= static_cast<size_t>(letti);
    dove += static_cast<size_t>(letti);
  }
  return true;
}

}  // namespace

TabellaForme::TabellaForme(int fd, QByteArray indice, size_t dimensione, size_t dati)
    : fd_(fd), indice_(std::move(indice)), dimensione_(dimensione), dati_(dati) {}

TabellaForme::~TabellaForme() { ::close(fd_); }

std::unique_ptr<TabellaForme> TabellaForme::Apri(const QString& percorso) {
  // Non-blocking, so that a FIFO in the table's place cannot hang the open;
  // anything but a regular file is refused below.
  const int fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  char testa[kLunghezzaMagia + 1 + kCifreMassime + 1];
  char ultimo = 0;
  size_t letti = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      Leggi(fd, &ultimo, 1, static_cast<size_t>(st.st_size - 1))) {
    letti = std::min(sizeof testa, static_cast<size_t>(st.st_size));
    if (!Leggi(fd, testa, letti, 0)) letti = 0;
  }
  // The magic line, the index size's line, the index within the file.
  const char* finePrima = letti > kLunghezzaMagia + 1
                              ? static_cast<const char*>(std::memchr(
                                    testa + kLunghezzaMagia + 1, '\n', letti - kLunghezzaMagia - 1))
                              : nullptr;
  const size_t dimensione = static_cast<size_t>(st.st_size);
  const size_t inizioIndice = finePrima ? static_cast<size_t>(finePrima + 1 - testa) : 0;
  size_t lunghezzaIndice = 0;
  QByteArray indice;
  // The index is read, not mapped: a table cut short while in use must make
  // lookups miss, and a mapped page past the file's new end would kill the
  // program instead.
  if (finePrima && std::memcmp(testa, kMagiaTabellaForme, kLunghezzaMagia) == 0 &&
      testa[kLunghezzaMagia] == '\n' &&
      Numero(testa + kLunghezzaMagia + 1, finePrima, lunghezzaIndice) &&
      lunghezzaIndice <= dimensione - inizioIndice && lunghezzaIndice <= kIndiceMassimo &&
      ultimo == '\n') {
    indice.resize(static_cast<qsizetype>(lunghezzaIndice));
    if (!Leggi(fd, indice.data(), lunghezzaIndice, inizioIndice)) finePrima = nullptr;
  } else {
    finePrima = nullptr;
  }
  if (!finePrima) {
    ::close(fd);
    return nullptr;
  }
  // Blocks are read with the descriptor as it is: without the flag, as any file.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::unique_ptr<TabellaForme>(
      new TabellaForme(fd, std::move(indice), dimensione, inizioIndice + lunghezzaIndice));
}

QList<BaseForma> TabellaForme::BasiConTipo(LinguaForme lingua, const QString& forma) const {
  const QByteArray parola = forma.toLower().toUtf8();
  if (parola.isEmpty() || parola.contains('\t') || parola.contains('\n')) return {};
  QByteArray chiave;
  chiave.reserve(parola.size() + 3);
  chiave.append(lingua == LinguaForme::Italiano ? 'i' : 'e')
      .append('\t')
      .append(parola)
      .append('\t');
  const std::string_view k(chiave.constData(), static_cast<size_t>(chiave.size()));

  // The block: the one the first index line not before the key starts, when
  // that line is the key's; else the one before, which holds every key up to
  // that line's.
  const std::string_view indice(indice_.constData(), static_cast<size_t>(indice_.size()));
  size_t riga = PrimaNonMinore(indice, k);
  if (riga >= indice.size() || ConfrontaRiga(indice.substr(riga), k) != 0) {
    if (riga == 0) return {};
    riga = RigaPrima(indice, riga);
  }
  const size_t massimo = dimensione_ - dati_;
  size_t inizio = 0, fine = massimo, dopo = 0;
  if (!OffsetBlocco(indice, riga, massimo, inizio)) return {};
  if (const size_t prossima = indice.find('\n', riga) + 1;
      prossima < indice.size() && OffsetBlocco(indice, prossima, massimo, dopo))
    fine = dopo;
  if (fine <= inizio || fine - inizio > kBloccoMassimo) return {};

  // The block with the byte before it, which must end a line as the block
  // must: otherwise the index does not point at whole lines.
  QByteArray blocco(static_cast<qsizetype>(fine - inizio + 1), Qt::Uninitialized);
  if (!Leggi(fd_, blocco.data(), static_cast<size_t>(blocco.size()), dati_ + inizio - 1) ||
      blocco.front() != '\n' || blocco.back() != '\n')
    return {};
  const std::string_view righe(blocco.constData() + 1, static_cast<size_t>(blocco.size() - 1));
  const size_t trovata = PrimaNonMinore(righe, k);
  if (trovata >= righe.size()) return {};
  const std::string_view testo = righe.substr(trovata, righe.find('\n', trovata) - trovata);
  if (!testo.starts_with(k)) return {};

  QList<BaseForma> basi;
  for (std::string_view resto = testo.substr(k.size()); !resto.empty();) {
    const size_t tab = resto.find('\t');
    std::string_view campo = resto.substr(0, tab);
    TipoForma tipo = TipoForma::Nessuno;
    if (const size_t barra = campo.rfind('|'); barra != std::string_view::npos) {
      tipo = TipoDaCodice(campo.substr(barra + 1));
      campo = campo.substr(0, barra);
    }
    if (!campo.empty()) {
      const QString base = QString::fromUtf8(campo.data(), static_cast<qsizetype>(campo.size()));
      if (std::none_of(basi.begin(), basi.end(), [&](const BaseForma& b) { return b.testo == base; }))
        basi.append({base, tipo});
    }
    if (tab == std::string_view::npos) break;
    resto.remove_prefix(tab + 1);
  }
  return basi;
}

QStringList TabellaForme::Basi(LinguaForme lingua, const QString& forma) const {
  QStringList basi;
  for (const BaseForma& b : BasiConTipo(lingua, forma)) basi << b.testo;
  return basi;
}

QByteArray CodiceTipoForma(TipoForma tipo) {
  return QByteArray(kCodiciTipoForma[static_cast<size_t>(tipo)]);
}

TipoForma TipoDaCodice(std::string_view codice) {
  for (size_t i = 1; i < std::size(kCodiciTipoForma); ++i)
    if (codice == kCodiciTipoForma[i]) return static_cast<TipoForma>(i);
  return TipoForma::Nessuno;
}

QString NomeTipoForma(TipoForma tipo) {
  switch (tipo) {
    case TipoForma::Nessuno: return {};
    case TipoForma::Plurale: return QStringLiteral("plurale");
    case TipoForma::Femminile: return QStringLiteral("femminile");
    case TipoForma::FemminilePlurale: return QStringLiteral("femminile plurale");
    case TipoForma::Presente: return QStringLiteral("presente");
    case TipoForma::Imperfetto: return QStringLiteral("imperfetto");
    case TipoForma::PassatoRemoto: return QStringLiteral("passato remoto");
    case TipoForma::Futuro: return QStringLiteral("futuro");
    case TipoForma::Condizionale: return QStringLiteral("condizionale");
    case TipoForma::Congiuntivo: return QStringLiteral("congiuntivo");
    case TipoForma::Imperativo: return QStringLiteral("imperativo");
    case TipoForma::Participio: return QStringLiteral("participio");
    case TipoForma::Gerundio: return QStringLiteral("gerundio");
    case TipoForma::ConPronomi: return QStringLiteral("forma con pronomi");
    case TipoForma::Passato: return QStringLiteral("passato");
    case TipoForma::TerzaPersona: return QStringLiteral("terza persona");
    case TipoForma::Comparativo: return QStringLiteral("comparativo");
    case TipoForma::Superlativo: return QStringLiteral("superlativo");
    case TipoForma::Avverbio: return QStringLiteral("avverbio");
    case TipoForma::Diminutivo: return QStringLiteral("diminutivo");
    case TipoForma::Accrescitivo: return QStringLiteral("accrescitivo");
    case TipoForma::GrafiaAmericana: return QStringLiteral("grafia americana");
    case TipoForma::GrafiaBritannica: return QStringLiteral("grafia britannica");
  }
  return {};
}
