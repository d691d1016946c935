/*
 * Presents the file system's folders as a tree that is read from disk one level at a time. Below a
 * hidden root stands a single computer node, holding "/", the home folder and the user's volumes;
 * the folders under those are read when a view calls fetchMore or when IndexOfPath walks through
 * them. Every index carries a raw pointer to its Node, and nodes are added but never removed while
 * the model lives, so those pointers stay good. Insertions after construction must be wrapped in
 * beginInsertRows and endInsertRows.
 */
#include "FolderTreeModel.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

// One folder of the tree, owned by its parent's Children.
struct FolderTreeModel::Node {
    QString Path; // empty for "我的电脑"
    QString Name;
    QFileIconProvider::IconType Icon = QFileIconProvider::Folder;
    Node* Parent = nullptr;
    // Held by pointer so that a node keeps its address when the vector grows or shifts; model
    // indexes and the Parent links rely on that.
    std::vector<std::unique_ptr<Node>> Children;
    // Must equal the node's position in the parent's Children, since IndexOf builds indexes from
    // it without searching.
    int RowInParent = 0;
    // Set once and never cleared, so a folder is read from disk a single time.
    bool Listed = false;
    // Afterwards 1 or 0, the remembered answer; mutable because hasChildren fills it in through a
    // const node.
    mutable int HasSubfolders = -1; // not yet looked at

    // Appends at the end, so no sibling needs a new row number. It sends no model signals; that is
    // left to the caller.
    Node* Add(QString path, QString name, QFileIconProvider::IconType icon) {
        auto child = std::make_unique<Node>();
        child->Path = std::move(path);
        child->Name = std::move(name);
        child->Icon = icon;
        child->Parent = this;
        child->RowInParent = static_cast<int>(Children.size());
        Children.push_back(std::move(child));
        return Children.back().get();
    }
    void Renumber() {
        for (size_t i = 0; i < Children.size(); ++i)
            Children[i]->RowInParent = static_cast<int>(i);
    }
};

namespace {

constexpr QDir::Filters kFolders = QDir::Dirs | QDir::NoDotAndDotDot;

bool LessByName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// Mounted volumes a user keeps files on: a device or a network share, not the kernel's own file systems.
bool IsUserVolume(const QStorageInfo& volume) {
    // The root volume is left out because the constructor adds "/" itself.
    if (!volume.isValid() || !volume.isReady() || volume.isRoot())
        return false;
    const QString root = volume.rootPath();
    for (const char* system : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var", "/etc", "/usr"})
        if (root == QLatin1String(system) || root.startsWith(QLatin1String(system) + QLatin1Char('/')))
            if (!root.startsWith(QLatin1String("/run/media/")))
                return false;
    const QByteArray type = volume.fileSystemType();
    const bool network = type.startsWith("nfs") || type.startsWith("cifs") || type.startsWith("smb") ||
                         type.startsWith("fuse.sshfs");
    // A tmpfs mounted under "/mnt", for example, has no device path below "/dev/" and is dropped
    // here.
    return network || volume.device().startsWith("/dev/");
}

} // namespace

FolderTreeModel::FolderTreeModel(QObject* parent)
    : QAbstractItemModel(parent), root_(std::make_unique<Node>()) {
    // The root and the computer node have no path of their own. Marking them as listed keeps List
    // from reading a directory for them, as an empty path in QDir means the current directory.
    root_->Listed = true;
    Node* computer = root_->Add(QString(), QStringLiteral("我的电脑"), QFileIconProvider::Computer);
    computer->Listed = true;
    computer->Add(QStringLiteral("/"), QStringLiteral("/"), QFileIconProvider::Drive);
    const QString home = QDir::homePath();
    // A home of "/" would repeat the drive entry just added.
    if (home != QLatin1String("/") && QFileInfo(home).isDir())
        computer->Add(home, QFileInfo(home).fileName(), QFileIconProvider::Folder);
    std::vector<QString> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (IsUserVolume(volume) && volume.rootPath() != home)
            volumes.push_back(volume.rootPath());
    std::sort(volumes.begin(), volumes.end(), LessByName);
    volumes.erase(std::unique(volumes.begin(), volumes.end()), volumes.end());
    for (const QString& volume : volumes)
        computer->Add(volume, volume, QFileIconProvider::Drive);
}

FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node* FolderTreeModel::NodeOf(const QModelIndex& index) const {
    // An invalid index is Qt's way of naming the top of the model, here the hidden root.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex FolderTreeModel::IndexOf(const Node* node) const {
    if (!node || node == root_.get())
        return QModelIndex();
    return createIndex(node->RowInParent, 0, const_cast<Node*>(node));
}

QModelIndex FolderTreeModel::ComputerIndex() const {
    return IndexOf(root_->Children.front().get());
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(node->Children.size()))
        return QModelIndex();
    return createIndex(row, 0, node->Children[row].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return QModelIndex();
    // For the computer node the parent is the hidden root, which IndexOf turns into the invalid
    // index Qt expects for a top-level item.
    return IndexOf(NodeOf(child)->Parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(NodeOf(parent)->Children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    const Node* node = NodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return node->Name;
    case Qt::ToolTipRole:
        return node->Path;
    case Qt::DecorationRole:
        return icons_.icon(node->Icon);
    default:
        return QVariant();
    }
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
    const Node* node = NodeOf(parent);
    // Once listed, the children themselves are the answer, including any that ChildNamed added to
    // a folder that had looked empty.
    if (node->Listed)
        return !node->Children.empty();
    if (node->HasSubfolders < 0) {
        // Looks for one entry only, so drawing the expand arrows does not cost a full listing of
        // each folder.
        QDirIterator it(node->Path, kFolders);
        node->HasSubfolders = it.hasNext() ? 1 : 0;
    }
    return node->HasSubfolders == 1;
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
    return !NodeOf(parent)->Listed;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent) {
    List(NodeOf(parent));
}

void FolderTreeModel::List(Node* node) {
    if (node->Listed)
        return;
    // Set before the insertion signals go out, so a view that asks again in the middle of them
    // does not start a second listing. An empty folder is marked too.
    node->Listed = true;
    QStringList names = QDir(node->Path).entryList(kFolders, QDir::NoSort);
    std::sort(names.begin(), names.end(), LessByName);
    // An empty range would give beginInsertRows a last row of -1.
    if (names.isEmpty())
        return;
    beginInsertRows(IndexOf(node), 0, static_cast<int>(names.size()) - 1);
    // Only "/" already ends in a slash; "/srv" needs one added before the name.
    const QString prefix = node->Path.endsWith(QLatin1Char('/')) ? node->Path : node->Path + QLatin1Char('/');
    for (const QString& name : names)
        node->Add(prefix + name, name, QFileIconProvider::Folder);
    endInsertRows();
}

// Finds a child by its exact name, or adds it if the folder exists on disk but was not listed,
// such as a hidden one, which kFolders leaves out, or one created since the listing. Gives null
// when there is no such folder.
FolderTreeModel::Node* FolderTreeModel::ChildNamed(Node* node, const QString& name) {
    List(node);
    for (const auto& child : node->Children)
        if (child->Name == name)
            return child.get();
    const QString prefix = node->Path.endsWith(QLatin1Char('/')) ? node->Path : node->Path + QLatin1Char('/');
    if (!QFileInfo(prefix + name).isDir())
        return nullptr;
    // The first child that sorts after the name marks the place: among "bin", "etc" and "usr",
    // "lib" goes in at row 2.
    auto place = std::find_if(node->Children.begin(), node->Children.end(),
                              [&](const auto& child) { return LessByName(name, child->Name); });
    const int row = static_cast<int>(place - node->Children.begin());
    beginInsertRows(IndexOf(node), row, row);
    auto child = std::make_unique<Node>();
    child->Path = prefix + name;
    child->Name = name;
    child->Parent = node;
    Node* added = child.get();
    node->Children.insert(place, std::move(child));
    // Needed before endInsertRows, because views then ask for indexes and the later siblings have
    // all moved down by one. It also gives the new node its own row.
    node->Renumber();
    endInsertRows();
    return added;
}

// Lists the folders along the way as it descends, so the call can insert rows. A relative path, or
// one that is no folder, gives an invalid index.
QModelIndex FolderTreeModel::IndexOfPath(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')) || !QFileInfo(path).isDir())
        return QModelIndex();
    // Removes doubled and trailing slashes and resolves "..", so the prefix comparisons below work
    // on plain text.
    const QString clean = QDir::cleanPath(path);
    // Walk down from the nearest entry below "我的电脑": the home folder or a volume before the root.
    Node* computer = root_->Children.front().get();
    Node* start = nullptr;
    for (const auto& top : computer->Children) {
        const QString& base = top->Path;
        const bool contains =
            base == QLatin1String("/") || clean == base || clean.startsWith(base + QLatin1Char('/'));
        // The longest matching base wins: for "/mnt/disk/a", a volume at "/mnt/disk" beats "/".
        if (contains && (!start || base.size() > start->Path.size()))
            start = top.get();
    }
    if (!start)
        return QModelIndex();
    Node* node = start;
    // From "/mnt/disk" the path "/mnt/disk/a/b" leaves "a/b". When the path is the base itself
    // nothing is left, the loop does not run, and the start node is the result.
    const QString rest = clean.mid(start->Path == QLatin1String("/") ? 1 : start->Path.size() + 1);
    for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        node = ChildNamed(node, part);
        if (!node)
            return QModelIndex();
    }
    return IndexOf(node);
}

QString FolderTreeModel::PathOf(const QModelIndex& index) const {
    // The computer node also gives an empty path, so an empty result does not prove that the index
    // was invalid.
    return index.isValid() ? NodeOf(index)->Path : QString();
}
