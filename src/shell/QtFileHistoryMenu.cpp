/*
 * Puts items on a menu and takes them off by position, so that one stretch of it can be rebuilt
 * while the other actions stay. Positions count all the menu's actions, separators included.
 */
#include "QtFileHistoryMenu.h"

#include "WidgetText.h"

#include <QAction>
#include <QMenu>

QtFileHistoryMenu::QtFileHistoryMenu(QMenu* menu, std::function<QIcon(int)> pictureOf)
    : menu_(menu), pictureOf_(std::move(pictureOf)) {}

void QtFileHistoryMenu::RemoveItems(int position, int count) {
    // This copy keeps its order while the menu shrinks, so the indexes still to come stay right.
    const QList<QAction*> actions = menu_->actions();
    for (int i = position; i < position + count && i < actions.size(); ++i) {
        menu_->removeAction(actions[i]);
        // The list is rebuilt from a click on one of these items, inside its triggered signal.
        actions[i]->deleteLater();
    }
}

void QtFileHistoryMenu::InsertItem(int position, const FileHistoryMenuItem& item) {
    const QList<QAction*> actions = menu_->actions();
    auto* action = new QAction(menu_);
    action->setObjectName(QString::fromStdString(item.Name));
    if (item.Separator) {
        action->setSeparator(true);
    } else {
        action->setText(ShownText(item.Caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        if (item.ImageIndex >= 0 && pictureOf_)
            action->setIcon(pictureOf_(item.ImageIndex));
        QObject::connect(action, &QAction::triggered, menu_, [click = item.Click] {
            if (click)
                click();
        });
    }
    // At or past the end the anchor is null, which makes insertAction append.
    menu_->insertAction(position < actions.size() ? actions[position] : nullptr, action);
}
