// The commands whose windows are still to come (the editing dialogs). The menu items, buttons and
// short-cuts are in place; each handler does nothing until its window takes its place here.
#include "Main.h"

void TSorvaneFrm::AddDirBtnClick() {}
void TSorvaneFrm::EditDirBtnClick() {}
void TSorvaneFrm::AddTypeBtnClick() {}
void TSorvaneFrm::EditTypeBtnClick() {}
void TSorvaneFrm::AddExclFileBtnClick() {}
void TSorvaneFrm::EditExclFileBtnClick() {}
void TSorvaneFrm::AddStringsBtnClick() {}
void TSorvaneFrm::EditStringsBtnClick() {}
