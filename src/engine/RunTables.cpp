/*
 * Creates a run's tables with captions converted to the code page; row texts are stored as given.
 */
#include "RunTables.h"

#include "platform/CodePage.h"

Table MakeFileListTable() {
    return Table({ToCodePage("文件名"), ToCodePage("日期/时间")});
}

// Caption order must match the StatisticsColumn indexes.
Table MakeStatisticsTable() {
    return Table({ToCodePage("文件名"), ToCodePage("事件"), ToCodePage("替换"), ToCodePage("说明")});
}

void AppendStatisticsRow(Table& statistics, const StatisticsRow& row) {
    GridAppendRow(statistics);
    // Taken after the append, so three rows now give index 2, the new row.
    const int last = statistics.RowCount() - 1;
    statistics.SetCell(last, StatisticsColumn::FileName, row.FileName);
    statistics.SetCell(last, StatisticsColumn::Events, std::to_string(row.Events));
    statistics.SetCell(last, StatisticsColumn::Replacements, std::to_string(row.Replacements));
    statistics.SetCell(last, StatisticsColumn::Note, row.Note);
}
