#pragma once

#include <QTextBrowser>
#include <QWidget>

#include <memory>

class CompiledHelpFile;
class QTreeWidget;
class QTreeWidgetItem;
struct HelpContentsEntry;

// Shows the pages of a compiled help file; links between the pages stay inside the file.
class HelpPageBrowser : public QTextBrowser {
public:
    HelpPageBrowser(const CompiledHelpFile& helpFile, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    const CompiledHelpFile& helpFile_;
};

// The help viewer: the contents list beside the page, opened at a topic. Each help request opens a
// viewer of its own, which deletes itself when closed.
class THelpViewerFrm : public QWidget {
    Q_OBJECT
public:
    // The argument names the help file and the topic (HelpViewerArgument).
    explicit THelpViewerFrm(const QString& argument, QWidget* owner = nullptr);
    ~THelpViewerFrm() override;

    const QString& HelpFileName() const { return helpFileName_; }
    // The page shown, as a path inside the help file ("/Strings.htm"); empty when none could be shown.
    QString CurrentPage() const;

    void OpenTopic(const QString& topic);

    QTreeWidget* ContentsTre;
    HelpPageBrowser* PageBrw;

private:
    void FillContents(QTreeWidgetItem* parent, const std::vector<HelpContentsEntry>& entries);
    void ContentsTreItemActivated(QTreeWidgetItem* item);
    void PageBrwSourceChanged(const QUrl& source);
    void ShowNotice(const QString& text);

    QString helpFileName_;
    std::unique_ptr<CompiledHelpFile> helpFile_;
};
