#pragma once

#include <QString>

#include "dictionary/Voce.h"

// Numbered file handles over files of 128-byte record slots, one process-wide
// table. Record numbers start at 1. Every failure throws ErroreArchivio with a
// message that names the file; a failed write leaves every slot as it was.

constexpr int kHandleMassimo = 255;
// The record count is kept in 16 bits and so is the position after the last
// record: the largest file that can be counted has this many records.
constexpr int kRecordMassimi = 32766;

// The lowest handle number that is not open (1 while nothing is open).
int FileLibero();

// Opens `percorso` for reading and writing as `handle`, creating an empty file
// when none exists; the position becomes 1. Refuses a handle already open and
// anything that is not a regular file.
void ApriFile(int handle, const QString& percorso);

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
// the file never gets a gap, and at most kRecordMassimi. The position becomes
// n + 1. On any failure nothing in the file changes.
void ScriviRecord(int handle, int n, const Voce& voce);

// Raw access for scans that must not build strings per record: the bytes of
// slot n (valid until the next call on any handle), or nullptr past the last
// record. Does not check the slot's lengths. The position becomes n + 1.
const unsigned char* LeggiSlot(int handle, int n);

// The handle's position: the record the next sequential read takes.
int PosizioneFile(int handle);

// Whole records in the file and the bytes of a trailing partial slot.
int RecordNelFile(int handle);
int ByteResidui(int handle);

// The path the handle was opened on.
QString PercorsoFile(int handle);

// Throws the error for a malformed record n of the handle's file.
[[noreturn]] void SegnalaRecordDanneggiato(int handle, int n);
