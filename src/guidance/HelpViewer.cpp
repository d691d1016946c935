/*
 * Shows a help file's pages next to its contents tree, both fed from one CompiledHelpFile that the
 * window owns. The first topic, the home action and tree clicks that lead to another page go
 * through OpenTopic, which makes a chm URL and hands it to the browser; the browser then fetches
 * the page and what it refers to through loadResource. When the source changes,
 * PageBrwSourceChanged brings the tree's selection into line. The browser holds a reference to the
 * help file, so it is built after it and has to be destroyed before it.
 */
#include "HelpViewer.h"

#include "CompiledHelpFile.h"
#include "HelpContents.h"
#include "HelpPageText.h"
#include "HelpViewerArgument.h"
#include "ReadableStyleSheet.h"

#include <QAction>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString HelpScheme = QStringLiteral("chm");

// Splits at the first "#", as the anchor is not part of the stored file's name: "a.htm#top"
// becomes the path "/a.htm" and the fragment "top". The leading slash is what lookups in the help
// file expect. An empty topic gives the path "/".
QUrl PageUrl(const QString& topic) {
    QString path = topic;
    QString fragment;
    const qsizetype hash = path.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        fragment = path.mid(hash + 1);
        path.truncate(hash);
    }
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    QUrl url;
    url.setScheme(HelpScheme);
    url.setPath(path);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

} // namespace

HelpPageBrowser::HelpPageBrowser(const CompiledHelpFile& helpFile, QWidget* parent)
    : QTextBrowser(parent), helpFile_(helpFile) {
    setOpenExternalLinks(false);
    // Beside a white page the style's thumb, lighter than its groove, reads as groove and the groove as
    // the thumb: a page at its top seemed to be at its end. Here the thumb is the darker part.
    setStyleSheet(QStringLiteral(
        "QScrollBar { background: palette(window); }"
        "QScrollBar:vertical { width: 14px; } QScrollBar:horizontal { height: 14px; }"
        "QScrollBar::handle { background: palette(mid); border-radius: 3px; margin: 2px; }"
        "QScrollBar::handle:vertical { min-height: 24px; } QScrollBar::handle:horizontal { min-width: 24px; }"
        "QScrollBar::handle:hover { background: palette(dark); }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"));
}

QVariant HelpPageBrowser::loadResource(int type, const QUrl& name) {
    // Relative links resolve against the chm URL of the page shown, so they arrive here with the
    // same scheme and are looked up in the help file.
    if (name.scheme() != HelpScheme)
        return QTextBrowser::loadResource(type, name);
    const std::optional<QByteArray> contents = helpFile_.Read(name.path());
    if (!contents)
        return {};
    // Style sheets and pages leave here as decoded text; other types, such as images, leave as the
    // raw bytes for Qt to interpret.
    if (type == QTextDocument::StyleSheetResource)
        return ReadableStyleSheet(DecodeHelpPage(*contents), palette());
    if (type == QTextDocument::HtmlResource)
        return DecodeHelpPage(*contents);
    return *contents;
}

THelpViewerFrm::THelpViewerFrm(const QString& argument, QWidget* owner) : QWidget(owner, Qt::Window) {
    const HelpViewerTarget target = ParseHelpViewerArgument(argument);
    helpFileName_ = target.HelpFile;
    // This has to exist before PageBrw is made, which keeps a reference to it. A file that cannot
    // be opened still gives an object, so the title can be asked for without a null check.
    helpFile_ = std::make_unique<CompiledHelpFile>(helpFileName_);

    setWindowTitle(helpFile_->Title().isEmpty() ? QStringLiteral("帮助") : helpFile_->Title());
    resize(780, 540);

    ContentsTre = new QTreeWidget;
    ContentsTre->setHeaderHidden(true);
    ContentsTre->setColumnCount(1);
    PageBrw = new HelpPageBrowser(*helpFile_, this);

    auto* toolBar = new QToolBar;
    QAction* back = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("后退"));
    QAction* forward =
        toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("前进"));
    QAction* home = toolBar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("主页"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Both start disabled, since there is no history yet; the two availability signals connected
    // below switch them from then on.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, PageBrw, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, PageBrw, &QTextBrowser::forward);
    connect(home, &QAction::triggered, this, [this] { OpenTopic(QString()); });
    connect(PageBrw, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(PageBrw, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(ContentsTre);
    splitter->addWidget(PageBrw);
    // The page alone takes up extra width, so the contents list keeps its size when the window is
    // widened.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 580});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter);

    // Activation brings in the keyboard, clicking the single click. Where one click raises both
    // signals, the second normally finds the page already shown and merely scrolls it.
    connect(ContentsTre, &QTreeWidget::itemActivated, this, &THelpViewerFrm::ContentsTreItemActivated);
    connect(ContentsTre, &QTreeWidget::itemClicked, this, &THelpViewerFrm::ContentsTreItemActivated);
    connect(PageBrw, &QTextBrowser::sourceChanged, this, &THelpViewerFrm::PageBrwSourceChanged);

    if (!helpFile_->IsOpen()) {
        ShowNotice(QStringLiteral("无法打开帮助文件 \"%1\".").arg(helpFileName_));
        return;
    }
    if (const std::optional<QByteArray> contents = helpFile_->Read(helpFile_->ContentsPath());
        contents && !helpFile_->ContentsPath().isEmpty()) {
        FillContents(nullptr, ParseHelpContents(DecodeHelpPage(*contents)));
        ContentsTre->expandAll();
    }
    // The tree is filled and sourceChanged connected by now, so the first page also gets its entry
    // selected.
    OpenTopic(target.Topic);
}

// Members are destroyed before the QWidget base deletes its children, so without the explicit
// delete the browser would outlive helpFile_. Deleting a child also takes it off its parent's
// list, so it is not deleted a second time.
THelpViewerFrm::~THelpViewerFrm() {
    // The browser reads from the help file until it goes; it must go first.
    delete PageBrw;
}

QString THelpViewerFrm::CurrentPage() const {
    const QUrl source = PageBrw->source();
    // A source of another scheme, or the empty one before the first page, gives an empty string.
    return source.scheme() == HelpScheme ? source.path() : QString();
}

void THelpViewerFrm::OpenTopic(const QString& topic) {
    const QUrl url = PageUrl(topic.isEmpty() ? helpFile_->DefaultTopicPath() : topic);
    // The page is read here just to see that it exists; loadResource reads it again for display.
    // The path carries no anchor, so "a.htm#top" is looked up as "/a.htm". A missing page ends in
    // a notice, and setSource is not reached.
    if (!helpFile_->Read(url.path())) {
        ShowNotice(QStringLiteral("在帮助文件中找不到主题 \"%1\".").arg(topic));
        return;
    }
    // Naming the type makes the browser ask for HTML, which loadResource decodes, whatever the
    // page's extension is.
    PageBrw->setSource(url, QTextDocument::HtmlResource);
}

// Adds the entries depth first; a null parent puts them at the top level. The page reference is
// kept in UserRole, where the click handler and PageBrwSourceChanged read it back.
void THelpViewerFrm::FillContents(QTreeWidgetItem* parent, const std::vector<HelpContentsEntry>& entries) {
    for (const HelpContentsEntry& entry : entries) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ContentsTre);
        item->setText(0, entry.Name);
        item->setData(0, Qt::UserRole, entry.Local);
        FillContents(item, entry.Children);
    }
}

void THelpViewerFrm::ContentsTreItemActivated(QTreeWidgetItem* item) {
    const QString local = item->data(0, Qt::UserRole).toString();
    // A heading without a page of its own leaves the current page alone.
    if (local.isEmpty())
        return;
    const QUrl url = PageUrl(local);
    // For the page already shown it is enough to scroll: with "/a.htm" open, an entry "a.htm#b"
    // moves to the anchor b and one without an anchor goes to the top. The source stays as it was,
    // so no history step is added and the tree's selection is not recomputed.
    if (url.path() == PageBrw->source().path() && url.scheme() == PageBrw->source().scheme()) {
        if (url.hasFragment())
            PageBrw->scrollToAnchor(url.fragment());
        else
            PageBrw->verticalScrollBar()->setValue(0);
        return;
    }
    OpenTopic(local);
}

void THelpViewerFrm::PageBrwSourceChanged(const QUrl& source) {
    // The contents list follows the page shown, whichever way it was reached.
    QTreeWidgetItem* pageItem = nullptr;
    for (QTreeWidgetItemIterator it(ContentsTre); *it; ++it) {
        const QUrl entry = PageUrl((*it)->data(0, Qt::UserRole).toString());
        if (entry.path().compare(source.path(), Qt::CaseInsensitive) != 0)
            continue;
        // An entry with the same anchor wins at once; otherwise the first entry for the page is
        // kept. With the entries "a.htm" and "a.htm#b", the source "/a.htm#b" selects the second
        // and "/a.htm#c" the first.
        if (entry.fragment() == source.fragment()) {
            pageItem = *it;
            break;
        }
        if (!pageItem)
            pageItem = *it;
    }
    // The selection follows the page here, so those listening to the tree are not told of it as if
    // the user had chosen an entry.
    const QSignalBlocker blocker(ContentsTre);
    if (pageItem)
        ContentsTre->setCurrentItem(pageItem);
    else
        ContentsTre->clearSelection();
}

void THelpViewerFrm::ShowNotice(const QString& text) {
    PageBrw->clear();
    // Set as plain text because the file name or topic in the notice could hold characters that
    // HTML would read as markup.
    PageBrw->setPlainText(text);
}
