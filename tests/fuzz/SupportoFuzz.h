#pragma once

// What the fuzz targets share: a folder of their own for the files the code
// under test reads by path, and checks that stop the fuzzer when they fail.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "dictionary/ErroreArchivio.h"
#include "dictionary/Voce.h"

namespace Fuzz {

// abort() makes libFuzzer report the input and keep it as a crash file.
[[noreturn]] inline void Fallito(const char* controllo, const char* file, int riga,
                                 const QString& dettagli = {}) {
  std::fprintf(stderr, "%s:%d: controllo fallito: %s\n", file, riga, controllo);
  if (!dettagli.isEmpty()) std::fprintf(stderr, "%s\n", qUtf8Printable(dettagli));
  std::abort();
}

// One folder per process, emptied before each input: on a memory file system
// when there is one, since every input is written, fsync'ed and renamed.
inline QString Cartella() {
  static const std::unique_ptr<QTemporaryDir> cartella = [] {
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
    auto d = std::make_unique<QTemporaryDir>(base + QStringLiteral("/quirlo-fuzz-XXXXXX"));
    if (!d->isValid()) Fallito("cartella temporanea", __FILE__, __LINE__, d->errorString());
    return d;
  }();
  QDir dir(cartella->path());
  for (const QString& nome : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    if (!dir.remove(nome)) QDir(dir.filePath(nome)).removeRecursively();
  return cartella->path();
}

inline QStringList FileNellaCartella(const QString& cartella) {
  return QDir(cartella).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

inline void ScriviFile(const QString& percorso, const QByteArray& byte) {
  QFile f(percorso);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(byte) != byte.size())
    Fallito("scrittura del file d'ingresso", __FILE__, __LINE__, percorso);
}

inline QByteArray LeggiFile(const QString& percorso) {
  QFile f(percorso);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// The bytes of a slot that carry information, from the layout alone: the
// three lengths and their texts, 6 + L1 + L2 + L3. 0 when a length runs past
// the slot, which makes the slot damaged.
inline int ByteDefiniti(const unsigned char* slot) {
  const auto Lunghezza = [&](int offset) { return slot[offset] | (slot[offset + 1] << 8); };
  const int l1 = Lunghezza(0);
  if (4 + l1 > kDimensioneSlot) return 0;
  const int l2 = Lunghezza(2 + l1);
  if (6 + l1 + l2 > kDimensioneSlot) return 0;
  const int l3 = Lunghezza(4 + l1 + l2);
  const int fine = 6 + l1 + l2 + l3;
  return fine <= kDimensioneSlot ? fine : 0;
}

inline const unsigned char* SlotDi(const QByteArray& file, int numero) {
  return reinterpret_cast<const unsigned char*>(file.constData()) +
         static_cast<qsizetype>(numero - 1) * kDimensioneSlot;
}

// Two slots hold the same record: the same defined bytes; the filler is free.
inline bool StessoRecord(const unsigned char* a, const unsigned char* b) {
  const int n = ByteDefiniti(a);
  return n != 0 && n == ByteDefiniti(b) && std::equal(a, a + n, b);
}

inline QString Descrivi(const Voce& v) {
  return QStringLiteral("{%1|%2|%3}").arg(v.Ita, v.Ing, v.Nota);
}

}  // namespace Fuzz

// Stops the fuzzer when the condition does not hold. Variadic, so that a
// condition may hold braced lists with commas.
#define CONTROLLA(...) ((__VA_ARGS__) ? void(0) : ::Fuzz::Fallito(#__VA_ARGS__, __FILE__, __LINE__))
#define CONTROLLA_SPIEGA(condizione, dettagli) \
  ((condizione) ? void(0) : ::Fuzz::Fallito(#condizione, __FILE__, __LINE__, (dettagli)))
