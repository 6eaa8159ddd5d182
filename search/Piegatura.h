#pragma once

#include <QString>
#include <array>

// Texts compared with their accents and letter case set aside, as the
// suggestions and the completions compare them.

// A text with its accents taken off and upper-cased: "perché" and "Perche"
// both give "PERCHE".
QString Piegato(const QString& testo);

// A byte of the code page folded as Piegato folds its character: one to a
// few characters ("ß" gives "SS").
struct Piega {
  std::array<char16_t, 4> c{};
  int n = 0;
};
constexpr int kPiegaMassima = 4;

// Every byte's fold, so that a field is folded byte by byte without decoding
// it first.
const std::array<Piega, 256>& PiegatiPerByte();
