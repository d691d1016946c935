/*
 * Fills tables from UTF-8 text and saves pictures of widgets.
 */
#include "Screenshots.h"

#include "platform/CodePage.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <cstdio>

void AppendRow(Table& table, std::initializer_list<const char*> cells) {
    // The row must exist first, because the cells are written to the last row.
    GridAppendRow(table);
    int col = 0;
    for (const char* cell : cells)
        table.SetCell(table.RowCount() - 1, col++, ToCodePage(cell));
}

bool SaveScreenshot(QWidget* widget, const QString& file, int settleMs) {
    QApplication::processEvents();
    // Unlike a plain sleep, this keeps handling events, so timers and repaints still run.
    QTest::qWait(settleMs);
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}
