// The commands whose windows are still to come (the editing dialogs, the wizard, simple replace, the
// help viewer, the About box). The menu items, buttons and short-cuts are in place; each handler does
// nothing until its window takes its place here.
#include "Main.h"

void TSorvaneFrm::AddDirBtnClick() {}
void TSorvaneFrm::EditDirBtnClick() {}
void TSorvaneFrm::AddTypeBtnClick() {}
void TSorvaneFrm::EditTypeBtnClick() {}
void TSorvaneFrm::AddExclFileBtnClick() {}
void TSorvaneFrm::EditExclFileBtnClick() {}
void TSorvaneFrm::AddStringsBtnClick() {}
void TSorvaneFrm::EditStringsBtnClick() {}

void TSorvaneFrm::Wizard1Click() {}
void TSorvaneFrm::ReplaceinOneFile1Click() {}
void TSorvaneFrm::Help1Click() {}
void TSorvaneFrm::SpeedButton3Click(QToolButton*) {}
void TSorvaneFrm::AboutMnuClick() {}
