#pragma once

#include "tools/comandi/Comando.h"

// cerca: the search window's search from the terminal. Each term is searched
// whole; when that finds nothing, the window's suggestions are searched
// instead, each in its own direction. One line per translation found: the
// term asked, how it was found, the term that matched, the translation and the
// note, tab-separated, each field written as dump writes it. The dictionary is
// only read, and not locked: it can be searched while Quirlo has it open.
extern const Comando kCerca;
