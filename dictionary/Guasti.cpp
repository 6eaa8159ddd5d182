#include "dictionary/Guasti.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

struct Guasto {
  Guasti::Chiamata chiamata;
  int mancano;  // calls of its kind still to come before it fires, this one included
  bool breve;   // a short write of `byte` bytes, else a failure with `errore`
  int errore;
  int byte;
};

std::vector<Guasto>& Armati() {
  static std::vector<Guasto> armati;
  return armati;
}

void Arma(const Guasto& g) {
  auto& armati = Armati();
  std::erase_if(
      armati, [&](const Guasto& a) { return a.chiamata == g.chiamata && a.mancano == g.mancano; });
  armati.push_back(g);
  Guasti::interno::armati = true;
}

// Counts one call of kind `chiamata`; the fault due on it, if any, is taken
// out of the list and returned.
bool Scatta(Guasti::Chiamata chiamata, Guasto& dovuto) {
  bool scatta = false;
  auto& armati = Armati();
  for (Guasto& g : armati)
    if (g.chiamata == chiamata && --g.mancano == 0) {
      dovuto = g;
      scatta = true;
    }
  std::erase_if(armati, [](const Guasto& g) { return g.mancano == 0; });
  Guasti::interno::armati = !armati.empty();
  return scatta;
}

// Counts one call that has no short form; when a failure is due on it, sets
// errno and returns true.
bool Fallisce(Guasti::Chiamata chiamata) {
  Guasto g{};
  if (!Scatta(chiamata, g)) return false;
  errno = g.errore;
  return true;
}

}  // namespace

namespace Guasti {

void Programma(Chiamata chiamata, int errore, int ennesima) {
  Arma({chiamata, std::max(ennesima, 1), false, errore, 0});
}

void ProgrammaScritturaBreve(int byte, int ennesima) {
  Arma({Chiamata::Scrittura, std::max(ennesima, 1), true, 0, std::max(byte, 0)});
}

void Azzera() {
  Armati().clear();
  interno::armati = false;
}

int Pendenti() { return static_cast<int>(Armati().size()); }

namespace interno {

bool armati = false;

ssize_t Scrivi(int fd, const void* dati, size_t n, off_t offset) {
  Guasto g{};
  if (Scatta(Chiamata::Scrittura, g)) {
    if (!g.breve) {
      errno = g.errore;
      return -1;
    }
    n = std::min(n, static_cast<size_t>(g.byte));
    if (n == 0) return 0;
  }
  return ::pwrite(fd, dati, n, offset);
}

int Sincronizza(int fd) { return Fallisce(Chiamata::Sincronizzazione) ? -1 : ::fsync(fd); }

int SincronizzaCartella(int fd) {
  return Fallisce(Chiamata::SincronizzazioneCartella) ? -1 : ::fsync(fd);
}

int Tronca(int fd, off_t lunghezza) {
  return Fallisce(Chiamata::Troncamento) ? -1 : ::ftruncate(fd, lunghezza);
}

int Rinomina(const char* da, const char* a) {
  return Fallisce(Chiamata::Rinomina) ? -1 : ::rename(da, a);
}

int CreaSenzaNome(const char* cartella, int opzioni, mode_t modo) {
  return Fallisce(Chiamata::CreazioneSenzaNome) ? -1 : ::open(cartella, O_TMPFILE | opzioni, modo);
}

int Collega(const char* da, const char* a) {
  return Fallisce(Chiamata::Collegamento) ? -1
                                          : ::linkat(AT_FDCWD, da, AT_FDCWD, a, AT_SYMLINK_FOLLOW);
}

}  // namespace interno
}  // namespace Guasti
