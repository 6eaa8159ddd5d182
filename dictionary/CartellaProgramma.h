#pragma once

// The files the program reads in its own folder, each named once here, one
// constant per line in this form: resources/CMakeLists.txt reads them, and the
// target that ./run builds must make every one of them beside the program
// (tests/tst_run.sh fails otherwise). The dictionary is the user's copy: the
// build makes the shipped one, quirlo-distribuito.dat, and ./run or the
// installation copies it once. Export.dat, which the program only writes, is
// not one of them.

// The dictionary.
inline constexpr char kNomeArchivio[] = "quirlo.dat";
// The table of word forms, for the search's suggestions.
inline constexpr char kNomeTabellaForme[] = "quirlo-forme.dat";
