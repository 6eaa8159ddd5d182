#pragma once

#include <sys/types.h>

#include <QFileDevice>
#include <QList>
#include <QString>
#include <array>
#include <cstddef>
#include <limits>
#include <utility>

#include "dictionary/Voce.h"

// Numbered file handles over files of 128-byte record slots, one process-wide
// table. Record numbers start at 1. Every failure throws ErroreArchivio with a
// message that names the file; a failed write leaves every slot as it was,
// or says that it could not.

constexpr int kHandleMassimo = 255;
// The dictionary's handle whenever a window works on it.
constexpr int kArchivio = 1;
// Records 1 to 3 are the header; the entries start at record 4.
constexpr int kRecordIntestazione = 3;
constexpr int kPrimaVoce = kRecordIntestazione + 1;
// The record count is kept in 16 bits and so is the position after the last
// record: the largest file that can be counted has this many records.
constexpr int kRecordMassimi = 32766;

// Closes a handle when the scope ends, also when a file operation failed.
class ChiusuraHandle {
 public:
  explicit ChiusuraHandle(int handle) : handle_(handle) {}
  ~ChiusuraHandle();
  ChiusuraHandle(const ChiusuraHandle&) = delete;
  ChiusuraHandle& operator=(const ChiusuraHandle&) = delete;

 private:
  int handle_;
};

// A path as the user's system writes it, for a message.
QString PercorsoNativo(const QString& percorso);

// Why a system call failed, in Italian, for a message: "accesso negato".
// A reason the program does not expect gives its number and the system's text.
QString DescriviErrno(int err);

// Where a chain of links starting at `percorso` ends, whether or not that
// file exists; `percorso` itself when it is no link.
QString BersaglioFinale(const QString& percorso);

// `testo` as one word of a POSIX shell: in single quotes, each quote in it
// written as '\''.
QString CitatoPerShell(const QString& testo);

// The command that writes a repaired copy of the dictionary at `percorso`
// beside it, as "quirlo-riparato.dat", ready to be pasted into a shell.
QString ComandoRiparazione(const QString& percorso);

// DescriviErrno for the last failure of a Qt file, whose own text is the
// system's in English; a failure with no system reason is told by its kind.
QString DescriviErroreFile(const QFileDevice& file);

// Flushes the folder that holds `percorso` through the fault seam, so that a
// file just created or renamed there is still there after a power cut.
// Returns 0, or the errno of a flush that failed. A folder this user cannot
// open for reading, or one whose filesystem has nothing to flush, is no failure:
// nothing more can be done for it.
int SalvaCartellaDi(const QString& percorso);

// The lowest handle number that is not open (1 while nothing is open).
int FileLibero();

// Opens `percorso` for reading and writing as `handle`, creating an empty file
// when none exists, with its folder flushed (a folder that cannot be flushed
// fails the open and leaves no file); the position becomes 1. A file the user may read but not
// write is opened for reading only (see SolaLettura). Refuses a handle already
// open, anything that is not a regular file, and a link to a missing file.
void ApriFile(int handle, const QString& percorso);

// As ApriFile, for reading only: a missing file is an error, not created, and
// a write through the handle fails. For tools that must leave their inputs alone.
void ApriFileInLettura(int handle, const QString& percorso);

// Opens again, as the same handle and in the same way, the file that stands
// at the handle's path now. If that fails, the handle stays as it was.
void RiapriFile(int handle);

// Closes the handle; closing a number that is not open does nothing.
void ChiudiFile(int handle);

// Empties `voce`, then reads record n into it; the position becomes n + 1.
// A record past the last one (a trailing partial slot included) leaves `voce`
// empty. A malformed slot throws and leaves `voce` empty.
void LeggiRecord(int handle, int n, Voce& voce);

// LeggiRecord of the record at the handle's position.
void LeggiRecordSuccessivo(int handle, Voce& voce);

// Writes `voce` as record n with one write of the whole slot, and returns only
// once the data is on the disk. n may be at most one past the last record, so
// the file never gets a gap, and at most kRecordMassimi. A write that grows
// the file into its header records flushes the folder too, since the file may
// have just been created; past the last record
// only when the file ends on a whole slot, since the bytes of a trailing
// partial slot are the user's to repair, not to overwrite. The position
// becomes n + 1. On any failure nothing in the file changes: a write that
// stops short or is not flushed is undone, the slot's previous bytes put back
// and flushed, before the error is thrown. Only when even that fails does the
// message say instead that the record may be damaged. A rewrite reads the old
// slot first. Refused on a handle that can only read, and refused with the
// cause Sostituito, writing nothing anywhere, when the file at the
// handle's path is no longer the one the handle has open (another program
// renamed a new file over it, or moved or removed it).
void ScriviRecord(int handle, int n, const Voce& voce);

// As ScriviRecord for `voci` as records n, n + 1, ..., with one write: all of
// them reach the file or none. More than one only past the last record.
void ScriviRecordSeguiti(int handle, int n, const QList<Voce>& voci);

// The handle's position: the record the next sequential read takes.
int PosizioneFile(int handle);

// Whole records in the file and the bytes of a trailing partial slot.
int RecordNelFile(int handle);
int ByteResidui(int handle);

// Whether the handle can only read: opened so by ApriFileInLettura, or by
// ApriFile on a file the user may read but not write.
bool SolaLettura(int handle);

// The path the handle was opened on.
QString PercorsoFile(int handle);

// Writes all `quanti` bytes at `offset` of `fd` through the fault seam, in as
// many writes as it takes; false with errno set when the file takes no more
// (ENOSPC for a write that wrote nothing).
bool ScriviTutto(int fd, const unsigned char* dati, size_t quanti, off_t offset);

// --- The one scan of a file ---------------------------------------------------

// A record as the scan hands it over: its number and its three texts as bytes
// of the code page, without building strings. The bytes are valid only during
// the call that receives them.
struct CampoGrezzo {
  const unsigned char* byte = nullptr;
  int lunghezza = 0;
  QString Testo() const { return DecodificaTesto(byte, lunghezza); }
};
struct RecordGrezzo {
  int numero = 0;
  // The length fields run past the slot: the fields below are empty.
  bool danneggiato = false;
  std::array<CampoGrezzo, kCampi> campi;  // Ita, Ing, Nota
  // The record as a Voce; three empty texts for a damaged one. Inline, so
  // that a scan that decodes a record can still keep the rest in registers.
  Voce Decodifica() const {
    return danneggiato ? Voce{} : Voce{campi[0].Testo(), campi[1].Testo(), campi[2].Testo()};
  }
  // A well-formed record of three empty texts: what a slot of zeros reads as,
  // which a power cut between an append's write and its flush can leave. The
  // editor can save such an entry too.
  bool Vuoto() const {
    return !danneggiato && campi[0].lunghezza == 0 && campi[1].lunghezza == 0 &&
           campi[2].lunghezza == 0;
  }
};

namespace interno {
// The lengths of a slot's three fields, found once when the slot is read.
struct Lunghezze {
  unsigned char campo[kCampi];
  bool danneggiato;  // the length fields run past the slot
};
static_assert(kTestoMassimo <= 255);
// A run of consecutive whole slots of a handle's file, as the scan reads them.
struct Tratto {
  const unsigned char* byte = nullptr;
  const Lunghezze* lunghezze = nullptr;  // one per slot
  int slot = 0;                          // 0: the file has no record `da`
};
// The slots from record `da` on, served from the handle's copy of the file
// when that copy is still what the file holds, otherwise read into it again.
// Valid until the next call on the handle.
Tratto TrattoDa(int handle, int da);
void ImpostaPosizione(int handle, int posizione);
}  // namespace interno

// Visits records `da` to `fino`, or to the last whole record of the file if
// that comes first, in order, and hands each one to `visita`, a callable
// taking a const RecordGrezzo& and returning false to stop the scan there; a
// malformed slot is handed over too, marked damaged. The visitor must not
// close the handle nor write through it. The position becomes one past the
// last record visited. Returns the number of the last record visited, da - 1
// when there was none. Throws only when the file cannot be read.
//
// The records come from a copy of the file that the handle keeps while the
// file is unchanged, checked against the file before each scan, with each
// slot's lengths found when it was read: a scan costs no system call beyond
// that check, and the visitor is inlined.
template <class Visita>
int ScorriRecord(int handle, int da, int fino, Visita&& visita) {
  RecordGrezzo r;
  int n = da;
  while (n <= fino) {
    const interno::Tratto t = interno::TrattoDa(handle, n);
    if (t.slot == 0) break;
    const int ultimo = fino - n < t.slot ? fino : n + t.slot - 1;
    const interno::Lunghezze* l = t.lunghezze;
    for (const unsigned char* slot = t.byte; n <= ultimo; ++n, slot += kDimensioneSlot, ++l) {
      r.numero = n;
      r.danneggiato = l->danneggiato;
      if (r.danneggiato) {
        r.campi = {};
      } else {
        r.campi[0] = {slot + kByteLunghezza, l->campo[0]};
        r.campi[1] = {slot + 2 * kByteLunghezza + l->campo[0], l->campo[1]};
        r.campi[2] = {slot + 3 * kByteLunghezza + l->campo[0] + l->campo[1], l->campo[2]};
      }
      if (!visita(static_cast<const RecordGrezzo&>(r))) {
        interno::ImpostaPosizione(handle, n + 1);
        return n;
      }
    }
  }
  if (n > da) interno::ImpostaPosizione(handle, n);
  return n - 1;
}

template <class Visita>
int ScorriRecord(int handle, int da, Visita&& visita) {
  return ScorriRecord(handle, da, std::numeric_limits<int>::max(), std::forward<Visita>(visita));
}
