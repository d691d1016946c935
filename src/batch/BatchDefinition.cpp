/*
 * Sets up the four tables with code-page column titles and returns a batch to its starting state.
 */
#include "BatchDefinition.h"

#include "platform/CodePage.h"

// Titles stand in the order of the column constants.
BatchDefinition::BatchDefinition()
    : Directories({ToCodePage("文件夹"), ToCodePage("包括子文件夹")}),
      FileTypes({ToCodePage("文件掩蔽"), ToCodePage("描述")}),
      ExcludeFileTypes({ToCodePage("文件掩蔽"), ToCodePage("描述")}),
      Strings({ToCodePage("查找"), ToCodePage("替换为"), ToCodePage("选项")}) {}

void BatchDefinition::Reset() {
    GridClear(Directories);
    GridClear(FileTypes);
    GridClear(ExcludeFileTypes);
    GridClear(Strings);
    Options = BatchOptions();
}
