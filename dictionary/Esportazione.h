#pragma once

#include <QString>
#include <optional>

#include "dictionary/Voce.h"

// The export of the entries added since the dictionary was shipped: the
// records after the shipped ones, copied in order into a file of the same
// slots without header records.

// The number a text begins with, read in decimal (sign, digits, a point and
// decimals); blanks anywhere in the text are ignored. 0 when the text does
// not begin with a number; infinite when the digits do not fit a double.
double NumeroIniziale(const QString& testo);

// The header record whose Ita holds the number of entries the dictionary was
// shipped with.
constexpr int kRecordSpedite = 2;

// That number as NumeroIniziale reads it from record 2, when it is whole and
// not negative: any other would start the entries inside the header or
// between records.
std::optional<double> VociDistribuite(const Voce& record2);

// The record number of the first entry added since the file was shipped, as
// the export takes it from record 2 (past kRecordMassimi for a count larger
// than any file); unset when record 2 holds no count VociDistribuite accepts.
std::optional<int> PrimaVoceAggiunta(const Voce& record2);

// Copies dictionary records base + 4 to `ultimo` of the file open as
// `archivio` into `percorsoExport` as records 1 to k, where base is the
// shipped count held in Ita of record 2. Returns k; 0 means nothing was added
// and no file was touched.
//
// The new file replaces the old one only once every record is written. On
// any failure it throws ErroreArchivio and the old file, if any, stays as it
// was: also when record 2 holds a negative or fractional count, which would
// make the copy start inside the header.
int EsportaVociAggiunte(int archivio, int ultimo, const QString& percorsoExport);
