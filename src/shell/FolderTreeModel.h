#pragma once

#include <QAbstractItemModel>
#include <QFileIconProvider>
#include <QString>

#include <memory>
#include <vector>

// The folders of this machine as a tree, folders only, listed when first opened and never refreshed.
// Its one top entry, "我的电脑", is no folder itself; below it stand the root of the file system, the
// user's home folder and each mounted volume, so that each is one step away.
class FolderTreeModel : public QAbstractItemModel {
public:
    explicit FolderTreeModel(QObject* parent = nullptr);
    ~FolderTreeModel() override;

    QModelIndex ComputerIndex() const;
    // The entry of an existing folder given by its absolute path, listing the folders on the way down;
    // invalid when there is no such folder.
    QModelIndex IndexOfPath(const QString& path);
    // The folder's path; empty for "我的电脑", which stands for no folder.
    QString PathOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Node;

    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const Node* node) const;
    void List(Node* node);
    // The child of a listed node with this name, added when the listing left it out (a hidden folder).
    Node* ChildNamed(Node* node, const QString& name);

    std::unique_ptr<Node> root_;
    QFileIconProvider icons_;
};
