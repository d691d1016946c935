/*
 * Returns the command-line help as one fixed text, with no parameters and no state. The text
 * repeats rules that other code carries out, so the two have to be changed together.
 */
#include "CommandRequest.h"

// Kept beside the help pages' command-line topic (help/index.htm), which says the same at more length.
std::string CommandLineHelpText() {
    // A raw literal: quotes and line breaks come out as typed, and the first closing parenthesis
    // followed directly by a double quote ends it. The defaults it names are set elsewhere: depth
    // none and mask *.* in CommandRequest.cpp, the BACKUP folder in BatchOptions. The text is
    // returned without ToCodePage, unlike the error texts of ReadCommandRequest.
    return R"(用法:
  sorvane [-f<设置文件>] [-r] [-s]
  sorvane --batch -f <设置文件>
  sorvane --batch --find <文本> --replace <文本> [--find <文本> --replace <文本>]... --in <文件夹> [选项]...
  sorvane --batch ... --save <设置文件>
  sorvane --help | --version

不带 --batch: 打开主窗口.
  -f<文件>, -f:<文件>   启动时载入该设置文件; 路径写在同一个参数里.
  -r                    载入之后运行查找替换, 然后结束程序.
  -s                    与 -r 一起: 无人值守, 主窗口不出现在屏幕上, 需要询问时仍然等待回答.
                        没有可用的显示 (X11 或 Wayland) 时, -r -s 与 --batch 相同.
  /CheckInternet        必须是唯一的参数: 检测网络连接, 已连接时退出码为 1, 否则为 0.

--batch: 在控制台运行, 不显示任何窗口, 从不等待.
  -f <文件>, -f:<文件>  运行该设置文件.
  --find <文本>         要查找的文本. 可以给出多对 --find/--replace, 按顺序替换.
  --replace <文本>      替换为该文本 (可以为空), 与它前面的 --find 成对.
  --options <字母>      c 区分大小写, n 忽略空白, w 全字匹配, x 正则表达式; 用于前面的 --find,
                        写在第一个 --find 之前时用于所有的字符串对.
  --in <文件夹>         要搜索的文件夹, 可以给出多个.
  --depth none|first|all
                        子文件夹: 无 (默认), 第一层, 所有; 用于前面的 --in,
                        写在第一个 --in 之前时用于所有的文件夹.
  --mask <类型>         要搜索的文件类型, 例如 *.txt; 可以给出多个 (默认 *.*).
  --exclude <类型>      不搜索的文件类型; 可以给出多个.
  --backup none|folder|rename
                        不备份, 复制到子文件夹 BACKUP (默认), 或在文件旁复制为 ~<文件名>.
  --save <文件>         不运行: 把这个批处理保存为设置文件, 可以在主窗口中打开.
  选项的值写在下一个参数里, 或用 "=" 接在选项后: --find=<文本>.

  在 --batch 中不询问每次替换. 需要询问的文件 (二进制文件, 只读文件, 备份失败) 保持原样,
  然后继续处理下一个文件. 消息写在标准错误上, 每条一行, 以有关的文件或文件夹开头.
  统计写在标准输出上, 用制表符分隔: 每个文件一行 (路径, 事件, 替换, 文件保持原样时再加说明),
  最后一行: 总计, 搜索的文件数, 修改的文件数, 事件, 替换 (已写入文件的).
  收到 SIGINT (Ctrl+C), SIGTERM 或 SIGHUP 时, 处理完当前文件后停止 (退出码 2); 第二次立即结束.

退出码 (--batch 和 -r -s):
  0  运行完成, 每个需要修改的文件都已修改.
  1  没有运行: 参数错误, 设置文件不存在或无法读取, 没有指定文件夹, 文件类型或字符串, 没有找到文件.
  2  运行了, 但有文件保持原样: 二进制文件, 只读文件, 无法读取, 备份失败, 保存失败, 批处理被停止.
  3  保留给以后的 --dry-run, 本版本不使用.
)";
}
