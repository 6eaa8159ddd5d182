#include "app/frmAbout.h"

FrmAbout::FrmAbout() : Finestra("frmAbout") { resize(Px(5730), Px(3975)); }
