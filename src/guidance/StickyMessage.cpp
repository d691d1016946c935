/*
 * Joins the store of silenced messages to the dialog: a message is looked up first, shown only if
 * it is still wanted, and silenced afterwards if the box was ticked. Messages arrive in the code
 * page and are converted for Qt on the way to the dialog.
 */
#include "StickyMessage.h"

#include "StickyForm.h"
#include "platform/CodePage.h"

#include <QCheckBox>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace {

QString Shown(std::string_view codePage) {
    return QString::fromStdString(ToUtf8(codePage));
}

} // namespace

std::string StartupTipText() {
    return ToCodePage("设定所有设置的最简单方法是采用向导.\n\n请从主菜单中[文件|新建|向导...]启动它.");
}

StickyAnswer StickyMessageWanted(std::string_view message, const QWidget* owner) {
    const std::string ownerName =
        owner ? ToCodePage(owner->objectName().toStdString()) : std::string(NoOwnerName);
    return StickyMessageWanted(message, ownerName);
}

void ShowStickyMessage(std::string_view message, QWidget* owner) {
    const StickyAnswer answer = StickyMessageWanted(message, owner);
    if (!answer.Wanted)
        return;
    TStickyForm form(owner);
    form.setWindowTitle(Shown(ApplicationTitleAtStart));
    form.Text->setText(Shown(message));
    form.exec();
    // Uses the name from the lookup, so the next lookup finds this value.
    if (form.DontShowChk->isChecked())
        SuppressStickyMessage(answer.StickyValueName);
}
