#include "CommandRequest.h"

#include "CellText.h"
#include "OptionLetters.h"
#include "SubfolderDepth.h"
#include "platform/CodePage.h"
#include "platform/VersionBlock.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

std::string Text(const char* utf8) {
    return ToCodePage(utf8);
}

std::string Quoted(std::string_view utf8) {
    return "\"" + ToCodePage(utf8) + "\"";
}

// The parts of a batch as the options give them, before they become the tables. An option that belongs
// to a pair or a folder (--replace, --options, --depth) goes to the last one named before it; --options
// and --depth before the first pair or folder hold for every one that has none of its own.
struct BatchArguments {
    struct Pair {
        std::string Find;
        std::optional<std::string> Replace;
        std::optional<std::string> Letters;
    };
    struct Folder {
        std::string Path;
        std::optional<SubfolderDepth> Depth;
    };
    std::vector<Pair> Pairs;
    std::vector<Folder> Folders;
    std::vector<std::string> Masks;
    std::vector<std::string> Excluded;
    std::string DefaultLetters;
    SubfolderDepth DefaultDepth = SubfolderDepth::None;
    BackupMode Backup = BatchOptions().Backup;
    // Some option that builds a batch was given.
    bool Given = false;
};

struct Reader {
    CommandRequest Request;
    BatchArguments Parts;
    bool DefinitionGiven = false;
};

// A text of the batch in the code page; an error when the code page cannot hold it, since a text with
// "?" in the place of a character would find, replace or name something else.
std::optional<std::string> Exactly(const std::string& utf8, std::string& error) {
    std::optional<std::string> text = ToCodePageExact(utf8);
    if (!text)
        error = Quoted(utf8) + Text(" 中有程序的代码页不能表示的字符.");
    return text;
}

// A folder as the definition file holds it: absolute (a batch saved from here must mean the same folder
// wherever it is opened), without "." and ".." parts and without a trailing separator.
std::string AbsoluteFolder(const std::string& utf8) {
    std::filesystem::path path(utf8);
    std::error_code error;
    if (path.is_relative())
        path = std::filesystem::current_path(error) / path;
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

using Apply = std::string (*)(Reader&, const std::string& value);

struct LongOption {
    std::string_view Name;
    bool TakesValue;
    // Builds part of a batch: only with --batch.
    bool BatchOnly;
    // Gives an error text (code page), or nothing.
    Apply Take;
};

std::string TakeFind(Reader& reader, const std::string& value) {
    std::string error;
    const std::optional<std::string> find = Exactly(value, error);
    if (!find)
        return error;
    if (find->empty())
        return Text("查找的文本不能为空.");
    reader.Parts.Pairs.push_back({*find, std::nullopt, std::nullopt});
    return {};
}

std::string TakeReplace(Reader& reader, const std::string& value) {
    if (reader.Parts.Pairs.empty() || reader.Parts.Pairs.back().Replace)
        return Text("--replace ") + Quoted(value) + Text(" 之前没有与之成对的 --find.");
    std::string error;
    const std::optional<std::string> replace = Exactly(value, error);
    if (!replace)
        return error;
    reader.Parts.Pairs.back().Replace = *replace;
    return {};
}

std::string TakeOptions(Reader& reader, const std::string& value) {
    if (value.find_first_not_of("cnwxlb") != std::string::npos)
        return Text("--options 只能包含字母 c (区分大小写), n (忽略空白), w (全字匹配), x (正则表达式), ") +
               Text("l (任何换行符) 和 b (词边界).");
    const std::string letters = WriteOptionLetters(ReadOptionLetters(value));
    if (reader.Parts.Pairs.empty())
        reader.Parts.DefaultLetters = letters;
    else
        reader.Parts.Pairs.back().Letters = letters;
    return {};
}

std::string TakeFolder(Reader& reader, const std::string& value) {
    if (value.empty())
        return Text("--in 的文件夹不能为空.");
    std::string error;
    const std::optional<std::string> folder = Exactly(AbsoluteFolder(value), error);
    if (!folder)
        return error;
    reader.Parts.Folders.push_back({*folder, std::nullopt});
    return {};
}

std::string TakeDepth(Reader& reader, const std::string& value) {
    std::optional<SubfolderDepth> depth;
    if (value == "none")
        depth = SubfolderDepth::None;
    else if (value == "first")
        depth = SubfolderDepth::FirstLevel;
    else if (value == "all")
        depth = SubfolderDepth::All;
    else
        return Text("--depth 的值必须是 none, first 或 all.");
    if (reader.Parts.Folders.empty())
        reader.Parts.DefaultDepth = *depth;
    else
        reader.Parts.Folders.back().Depth = depth;
    return {};
}

std::string TakeMask(std::vector<std::string>& masks, const std::string& value) {
    if (value.empty())
        return Text("文件类型不能为空.");
    std::string error;
    const std::optional<std::string> mask = Exactly(value, error);
    if (!mask)
        return error;
    masks.push_back(*mask);
    return {};
}

std::string TakeBackup(Reader& reader, const std::string& value) {
    if (value == "none")
        reader.Parts.Backup = BackupMode::None;
    else if (value == "folder")
        reader.Parts.Backup = BackupMode::CopyToSubfolder;
    else if (value == "rename")
        reader.Parts.Backup = BackupMode::CopyWithNewName;
    else
        return Text("--backup 的值必须是 none, folder 或 rename.");
    return {};
}

std::string TakeSave(Reader& reader, const std::string& value) {
    if (value.empty())
        return Text("--save 的文件名不能为空.");
    std::string error;
    const std::optional<std::string> path = Exactly(value, error);
    if (!path)
        return error;
    reader.Request.SaveTo = *path;
    return {};
}

// The long options, in the order --help lists them. A new option is one more row here.
const LongOption kLongOptions[] = {
    {"--help", false, false,
     [](Reader& r, const std::string&) {
         r.Request.What = CommandRequest::Action::Help;
         return std::string();
     }},
    {"--version", false, false,
     [](Reader& r, const std::string&) {
         if (r.Request.What != CommandRequest::Action::Help)
             r.Request.What = CommandRequest::Action::Version;
         return std::string();
     }},
    {"--batch", false, false, [](Reader&, const std::string&) { return std::string(); }},
    {"--find", true, true, TakeFind},
    {"--replace", true, true, TakeReplace},
    {"--options", true, true, TakeOptions},
    {"--in", true, true, TakeFolder},
    {"--depth", true, true, TakeDepth},
    {"--mask", true, true, [](Reader& r, const std::string& v) { return TakeMask(r.Parts.Masks, v); }},
    {"--exclude", true, true, [](Reader& r, const std::string& v) { return TakeMask(r.Parts.Excluded, v); }},
    {"--backup", true, true, TakeBackup},
    {"--save", true, true, TakeSave},
    {"--dry-run", false, false,
     [](Reader& r, const std::string&) {
         r.Request.DryRun = true;
         return std::string();
     }},
    {"--undo", false, false,
     [](Reader& r, const std::string&) {
         if (r.Request.What == CommandRequest::Action::Windows)
             r.Request.What = CommandRequest::Action::Undo;
         return std::string();
     }},
};

const LongOption* FindLongOption(std::string_view name) {
    for (const LongOption& option : kLongOptions)
        if (option.Name == name)
            return &option;
    return nullptr;
}

// Whether --batch stands among the arguments as an option (not as the value of another).
bool AsksForBatch(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--batch")
            return true;
        const LongOption* option = argument.starts_with("--") ? FindLongOption(argument) : nullptr;
        if (option && option->TakesValue)
            ++i;
    }
    return false;
}

// The batch the options name, or an error.
std::string MakeBatch(const BatchArguments& parts, BatchDefinition& batch) {
    if (parts.Pairs.empty())
        return Text("没有指定 --find: 至少必须指定一对字符串 (--find 文本 --replace 文本).");
    for (const BatchArguments::Pair& pair : parts.Pairs)
        if (!pair.Replace)
            return Text("--find ") + Quoted(ToUtf8(pair.Find)) + Text(" 没有与之成对的 --replace.");
    if (parts.Folders.empty())
        return Text("没有指定 --in: 至少必须指定一个要搜索的文件夹.");

    batch.Reset();
    std::vector<std::vector<std::string>> folders;
    for (const BatchArguments::Folder& folder : parts.Folders)
        folders.push_back({folder.Path, SubfolderDepthText(folder.Depth.value_or(parts.DefaultDepth))});
    batch.Directories.SetDataRows(std::move(folders));

    std::vector<std::vector<std::string>> masks;
    for (const std::string& mask : parts.Masks.empty() ? std::vector<std::string>{"*.*"} : parts.Masks)
        masks.push_back({mask, std::string()});
    batch.FileTypes.SetDataRows(std::move(masks));
    if (!parts.Excluded.empty()) {
        std::vector<std::vector<std::string>> excluded;
        for (const std::string& mask : parts.Excluded)
            excluded.push_back({mask, std::string()});
        batch.ExcludeFileTypes.SetDataRows(std::move(excluded));
    }

    std::vector<std::vector<std::string>> pairs;
    for (const BatchArguments::Pair& pair : parts.Pairs)
        pairs.push_back({EncodeCellText(pair.Find), EncodeCellText(*pair.Replace),
                         pair.Letters.value_or(parts.DefaultLetters)});
    batch.Strings.SetDataRows(std::move(pairs));
    batch.Options.Backup = parts.Backup;
    return {};
}

// The old switches under --batch: -f with its value joined or in the next argument; -r and -s change
// nothing there (the batch runs unattended in any case).
std::string TakeShortSwitch(Reader& reader, const std::vector<std::string>& arguments, std::size_t& i) {
    const std::string& argument = arguments[i];
    if (MatchesSwitch(argument, "-f")) {
        std::string value = JoinedSwitchValue(argument, "-f");
        if (value.empty() && i + 1 < arguments.size() && !arguments[i + 1].starts_with("--"))
            value = arguments[++i];
        if (value.empty())
            return Text("-f 之后没有设置文件的路径.");
        std::string error;
        const std::optional<std::string> path = Exactly(value, error);
        if (!path)
            return error;
        reader.Request.DefinitionFile = *path;
        reader.DefinitionGiven = true;
        return {};
    }
    // A path that begins with the letter of a switch ("/srv/a") is not taken for it: there it is most
    // likely a folder whose "--in" was forgotten, and passing over it would leave it out unseen.
    const bool path = argument.find('/', 1) != std::string::npos;
    if (!path && (MatchesSwitch(argument, "-r") || MatchesSwitch(argument, "-s")))
        return {};
    return Text("无法识别的参数 ") + Quoted(argument) + ".";
}

} // namespace

CommandRequest ReadCommandRequest(const std::vector<std::string>& arguments) {
    Reader reader;
    const bool batch = AsksForBatch(arguments);
    std::string error;
    for (std::size_t i = 0; i < arguments.size() && error.empty(); ++i) {
        const std::string& argument = arguments[i];
        if (!argument.starts_with("--")) {
            if (batch)
                error = TakeShortSwitch(reader, arguments, i);
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const LongOption* option = FindLongOption(name);
        if (!option) {
            error = Text("无法识别的选项 ") + Quoted(name) + Text(". 用 --help 查看所有选项.");
            break;
        }
        if (option->BatchOnly && !batch) {
            error = Text("选项 ") + Quoted(name) + Text(" 只能与 --batch 一起使用.");
            break;
        }
        std::string value;
        if (equals != std::string::npos) {
            if (!option->TakesValue) {
                error = Text("选项 ") + Quoted(name) + Text(" 不带值.");
                break;
            }
            value = argument.substr(equals + 1);
        } else if (option->TakesValue) {
            if (i + 1 >= arguments.size()) {
                error = Text("选项 ") + Quoted(name) + Text(" 需要一个值.");
                break;
            }
            value = arguments[++i];
        }
        reader.Parts.Given = reader.Parts.Given || option->BatchOnly;
        error = option->Take(reader, value);
    }

    CommandRequest& request = reader.Request;
    // Help and version are given whatever else the line holds.
    if (request.What == CommandRequest::Action::Help || request.What == CommandRequest::Action::Version)
        return request;
    if (request.What == CommandRequest::Action::Undo) {
        if (batch || request.DryRun)
            error = Text("--undo 不能与 --batch 或 --dry-run 一起使用.");
        if (error.empty())
            return request;
    }
    if (batch)
        request.What = CommandRequest::Action::Batch;
    if (!error.empty()) {
        request.Error = error;
        return request;
    }
    if (!batch)
        return request;

    const bool builds = reader.Parts.Given;
    if (reader.DefinitionGiven && builds)
        request.Error = Text("-f 不能与 --find, --in 等建立批处理的选项一起使用.");
    else if (!reader.DefinitionGiven && !builds)
        request.Error = Text("--batch 需要一个设置文件 (-f 文件), 或者 --find, --replace 和 --in.");
    else if (builds) {
        BatchDefinition made;
        request.Error = MakeBatch(reader.Parts, made);
        if (request.Error.empty())
            request.Batch = std::move(made);
    }
    return request;
}

CommandRequest BatchOfOldSwitches(const CommandLine& commandLine) {
    CommandRequest request;
    request.What = CommandRequest::Action::Batch;
    request.DefinitionFile = commandLine.SwitchValue("-f");
    if (request.DefinitionFile.empty())
        request.Error = Text("没有指定设置文件: 路径必须紧跟在 -f 之后, 写在同一个参数里 (-f:文件), "
                             "或者用 --batch -f 文件.");
    return request;
}

std::string VersionText() {
    const std::string_view block(reinterpret_cast<const char*>(SorvaneVersionBlock.data()),
                                 SorvaneVersionBlock.size());
    const std::optional<FixedFileInfo> info = FindFixedFileInfo(block);
    std::string text = "Sorvane";
    if (info)
        text += std::string(" 版本 ") + std::to_string(info->FileVersionMS >> 16) + "." +
                std::to_string(info->FileVersionMS & 0xFFFF) + "." +
                std::to_string(info->FileVersionLS >> 16) + "." +
                std::to_string(info->FileVersionLS & 0xFFFF);
    return text + "\n";
}
