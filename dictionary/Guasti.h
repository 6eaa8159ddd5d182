#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

// The one seam through which the file layer makes the system calls that change
// a file: write, flush, truncate and rename, the flush of a folder, and the
// creation and linking of an unnamed temporary file. In the program each wrapper is the
// system call itself behind one branch on a flag that only a test sets, so the
// error paths behind these calls can be tested by making them fail on purpose.
//
// A test arms faults for calls still to come, each counted on its own kind of
// call: "the 2nd next write fails with EIO" and "the next flush fails with
// ENOSPC" can be armed together. A fault fires once and is then gone. A failed
// call changes nothing, returns -1 and sets errno, as the system call would; a
// short write writes the first k bytes asked for and returns k. Faults are
// process-wide and not thread-safe: a test must call Azzera() before and after
// each case, so a fault armed and never reached does not leak into the next.
namespace Guasti {

enum class Chiamata {
  Scrittura,
  Sincronizzazione,
  SincronizzazioneCartella,  // counted apart from the flushes of files
  Troncamento,
  Rinomina,
  CreazioneSenzaNome,
  Collegamento
};

// The `ennesima`-th next call of kind `chiamata` (1: the very next one) fails
// with `errore`, a nonzero errno value. Arming a fault for a call that
// already has one replaces it.
void Programma(Chiamata chiamata, int errore, int ennesima = 1);

// The `ennesima`-th next write writes only its first `byte` bytes (0 allowed)
// and returns that number; asked for no more than `byte`, it is a whole write.
void ProgrammaScritturaBreve(int byte, int ennesima = 1);

// Drops every armed fault.
void Azzera();

// Armed faults that have not fired yet.
int Pendenti();

namespace interno {
extern bool armati;  // true while any fault is armed
ssize_t Scrivi(int fd, const void* dati, size_t n, off_t offset);
int Sincronizza(int fd);
int SincronizzaCartella(int fd);
int Tronca(int fd, off_t lunghezza);
int Rinomina(const char* da, const char* a);
int CreaSenzaNome(const char* cartella, int opzioni, mode_t modo);
int Collega(const char* da, const char* a);
}  // namespace interno

// pwrite(2).
inline ssize_t Scrivi(int fd, const void* dati, size_t n, off_t offset) {
  if (interno::armati) [[unlikely]]
    return interno::Scrivi(fd, dati, n, offset);
  return ::pwrite(fd, dati, n, offset);
}

// fsync(2).
inline int Sincronizza(int fd) {
  if (interno::armati) [[unlikely]]
    return interno::Sincronizza(fd);
  return ::fsync(fd);
}

// fsync(2) of a folder open as `fd`, so that a new name in it lasts.
inline int SincronizzaCartella(int fd) {
  if (interno::armati) [[unlikely]]
    return interno::SincronizzaCartella(fd);
  return ::fsync(fd);
}

// ftruncate(2).
inline int Tronca(int fd, off_t lunghezza) {
  if (interno::armati) [[unlikely]]
    return interno::Tronca(fd, lunghezza);
  return ::ftruncate(fd, lunghezza);
}

// rename(2).
inline int Rinomina(const char* da, const char* a) {
  if (interno::armati) [[unlikely]]
    return interno::Rinomina(da, a);
  return ::rename(da, a);
}

// open(2) of an unnamed file (O_TMPFILE) in `cartella`.
inline int CreaSenzaNome(const char* cartella, int opzioni, mode_t modo) {
  if (interno::armati) [[unlikely]]
    return interno::CreaSenzaNome(cartella, opzioni, modo);
  return ::open(cartella, O_TMPFILE | opzioni, modo);
}

// linkat(2) following `da` when it is a link, as /proc/self/fd/N is.
inline int Collega(const char* da, const char* a) {
  if (interno::armati) [[unlikely]]
    return interno::Collega(da, a);
  return ::linkat(AT_FDCWD, da, AT_FDCWD, a, AT_SYMLINK_FOLLOW);
}

}  // namespace Guasti
