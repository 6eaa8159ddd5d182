#pragma once

// The jobs of quirlo-tool, one unit each in tools/comandi/ with the command's
// options, help and handler. Each one reads its inputs through the dictionary
// layer and never changes them; an output is written whole or not at all,
// by the file layer's one writer of whole files (FileIntero). Errors that stop a job throw
// ErroreArchivio with an Italian message; the caller has checked the paths
// (an output that exists or is one of the inputs).

#include "tools/comandi/Anki.h"
#include "tools/comandi/Build.h"
#include "tools/comandi/Cerca.h"
#include "tools/comandi/Check.h"
#include "tools/comandi/Dump.h"
#include "tools/comandi/Forme.h"
#include "tools/comandi/Merge.h"
#include "tools/comandi/Repair.h"
