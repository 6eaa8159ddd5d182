#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// One dictionary record in memory.
struct Voce {
  QString Ita;
  QString Ing;
  QString Nota;
  friend bool operator==(const Voce&, const Voce&) = default;
};

constexpr int kDimensioneSlot = 128;
constexpr int kCampi = 3;
constexpr int kByteLunghezza = 2;
constexpr int kTestoMassimo = kDimensioneSlot - kCampi * kByteLunghezza;
static_assert(kTestoMassimo == 122);

using Slot = std::array<unsigned char, kDimensioneSlot>;

// Windows-1252, both ways. The five bytes the code page leaves undefined
// (81 8D 8F 90 9D) read as the control characters of the same value, so that
// writing them back gives the same bytes.
char16_t CarattereDaByte1252(unsigned char b);
// The byte for c, or -1 when the code page has no such character.
int ByteDaCarattere1252(char16_t c);
// The first character of `testo` that the code page cannot hold, if any.
std::optional<char32_t> CarattereNonRappresentabile(const QString& testo);
// A character as messages name it: «α» (U+03B1).
QString DescriviCarattere(char32_t codice);

// Lays the three texts out from the first byte of `slot`; the bytes after them
// (the filler) are left as they were. Throws ErroreArchivio, with `slot`
// unchanged, when a character has no byte in the code page or the texts take
// more than kTestoMassimo bytes.
void CodificaVoce(const Voce& voce, Slot& slot);

// True when the three length fields stay inside the slot.
bool SlotBenFormato(const unsigned char* slot);

// `lunghezza` code-page bytes as text.
QString DecodificaTesto(const unsigned char* byte, int lunghezza);

// Decodes a well-formed slot (check SlotBenFormato first); the filler is not read.
void DecodificaVoce(const unsigned char* slot, Voce& voce);

// Little-endian 16-bit length at `p`.
inline int LeggiLunghezza(const unsigned char* p) { return p[0] | (p[1] << 8); }

// The three lengths of `slot` into `lunghezze`, and whether they stay inside
// it (what SlotBenFormato says). Each one is checked before it places the
// next, so no byte outside the slot is read.
inline bool LeggiLunghezze(const unsigned char* slot, std::array<int, kCampi>& lunghezze) {
  static_assert(kCampi == 3);
  int& l0 = lunghezze[0];
  int& l1 = lunghezze[1];
  int& l2 = lunghezze[2];
  l0 = LeggiLunghezza(slot);
  if (l0 > kTestoMassimo) return false;
  l1 = LeggiLunghezza(slot + kByteLunghezza + l0);
  if (l0 + l1 > kTestoMassimo) return false;
  l2 = LeggiLunghezza(slot + 2 * kByteLunghezza + l0 + l1);
  return l0 + l1 + l2 <= kTestoMassimo;
}
