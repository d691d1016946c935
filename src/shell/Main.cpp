/*
 * Builds the main window in code and ties its buttons, menu items and grids to handlers of the
 * same object. The constructor makes the table models first, then the pages whose grids show them,
 * and last the dialogs and the keys that act on both. Deleting a row changes a table of the batch
 * and sets Modified, which together with DefinitionFileName makes the caption. FormResize fits the
 * grid columns again whenever the window, the pages or the current tab change. Closing passes
 * through closeEvent, which keeps the window open during a run or when QuerySaveChanges returns
 * false.
 */
#include "Main.h"

#include "AnchoredPage.h"
#include "ApplicationTitle.h"
#include "BatchGrid.h"
#include "DesignedFont.h"
#include "DialogLook.h"
#include "KeyboardRules.h"
#include "MainCaption.h"
#include "Pictures.h"
#include "TableViewModel.h"
#include "batch/FileHistory.h"
#include "guidance/WindowPlacement.h"
#include "platform/CodePage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The designed outer size; the window manager draws the border around the client area.
const QSize kWindowSize = ClientSizeOf(664, 481);
// The rectangles given to Place are measured on a page of this size. A grid at 4 with width 638
// ends at 642, which leaves 6 pixels at the right.
const QSize kPageSize(648, 356);
// Room for the tool buttons: 3 above, 26 for the button, 3 below.
constexpr int kToolBarHeight = 32;
constexpr int kStatusBarHeight = 19;

// The buttons belong to the lower edge, so they stay under their grid when it grows taller.
constexpr int kButtonAnchors = AnchorEdge::LeftBottom;
constexpr int kHelpButtonAnchors = AnchorEdge::Right | AnchorEdge::Bottom;
// Ends at 620 + 22 = 642, in line with the right edge of the grids.
const QRect kHelpButtonPlace(620, 331, 22, 23);

namespace Page {
// The index follows the order in which the constructor adds the tabs, so moving a tab means
// changing it here.
constexpr int Folders = 0;
}

// Column widths as designed: the mask column of the two file-type grids, the options column of the
// strings grid; the other columns follow the grid's width.
constexpr int kMaskColumnWidth = 104;
constexpr int kOptionLettersColumnWidth = 121;
constexpr int kDepthColumnWidth = 100;
// Taken off a grid's width before the columns share it, so that they do not fill it to the last
// pixel.
constexpr int kGridBorders = 6;

// Plain text keeps Qt from guessing at markup in a label. The literals are UTF-8, hence fromUtf8.
QLabel* MakeLabel(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* MakeButton(const char* text, QWidget* parent) {
    return new QPushButton(QString::fromUtf8(text), parent);
}

// The 添加, 编辑 and 删除 buttons of a grid, in a row at `top` of its page, each wired to its click.
struct GridButtons {
    // References to the window's own pointer fields: PlaceGridButtons fills those fields through
    // them, although the struct itself is passed by value.
    QPushButton*& Add;
    QPushButton*& Edit;
    QPushButton*& Delete;
};

// The buttons are 75 wide and start 80 apart, at 6, 86 and 166, which leaves gaps of 5. The
// context object ends the connections when it is destroyed, so no handler runs on a window that is
// gone.
template <typename AddClick, typename EditClick, typename DeleteClick>
void PlaceGridButtons(AnchoredPage* page, int top, GridButtons buttons, QObject* context, AddClick add,
                      EditClick edit, DeleteClick remove) {
    buttons.Add = MakeButton("添加", page);
    buttons.Edit = MakeButton("编辑", page);
    buttons.Delete = MakeButton("删除", page);
    page->Place(buttons.Add, QRect(6, top, 75, 25), kButtonAnchors);
    page->Place(buttons.Edit, QRect(86, top, 75, 25), kButtonAnchors);
    page->Place(buttons.Delete, QRect(166, top, 75, 25), kButtonAnchors);
    QObject::connect(buttons.Add, &QPushButton::clicked, context, add);
    QObject::connect(buttons.Edit, &QPushButton::clicked, context, edit);
    QObject::connect(buttons.Delete, &QPushButton::clicked, context, remove);
}

} // namespace

// The window passes itself to its tables base as the RunServices. The order of the steps below
// matters: pages need the models, FormResize needs the grids, and the keyboard rules need grids,
// menu items and dialogs.
TSorvaneFrm::TSorvaneFrm(const CommandLine& commandLine, MessageBoxes& boxes, FileDialogs& fileDialogs,
                         QWidget* parent)
    : TSorvaneTables(static_cast<RunServices&>(*this)), QMainWindow(parent), commandLine_(commandLine),
      boxes_(boxes), fileDialogs_(fileDialogs), applicationTitle_(kApplicationTitle) {
    setObjectName(QStringLiteral("SorvaneFrm"));
    setFont(DesignedFont());

    // The pages hand these models to their grids, so they come first. As children of the window
    // they are deleted with it.
    dirsModel_ = new TableViewModel(batch_.Directories, this);
    fileTypesModel_ = new TableViewModel(batch_.FileTypes, this);
    exclFileTypesModel_ = new TableViewModel(batch_.ExcludeFileTypes, this);
    stringsModel_ = new TableViewModel(batch_.Strings, this);

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Creates ToolsPnl, so it has to run before the panel is added to the column.
    BuildToolBar();
    column->addWidget(ToolsPnl);

    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new AnchoredPage(kPageSize);
    TabSheet2 = new AnchoredPage(kPageSize);
    TabSheet3 = new AnchoredPage(kPageSize);
    TabSheet4 = new AnchoredPage(kPageSize);
    PageControl1->addTab(TabSheet1, QStringLiteral("文件夹"));
    PageControl1->addTab(TabSheet2, QStringLiteral("文件类型"));
    PageControl1->addTab(TabSheet3, QStringLiteral("字符串"));
    PageControl1->addTab(TabSheet4, QStringLiteral("选项"));
    BuildFoldersPage();
    BuildFileTypesPage();
    BuildStringsPage();
    BuildOptionsPage();
    // The stretch of 1 gives the tabs all the height that is left over, as the tool bar keeps its
    // fixed height.
    column->addWidget(PageControl1, 1);
    setCentralWidget(client);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setFixedHeight(kStatusBarHeight);
    setStatusBar(StatusBar1);

    BuildMenu();

    // Connected only after the pages are built. Adding the first tab already changes the current
    // index, and FormResize would then use grids that do not exist yet.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    // Only the three pages with grids need this: once a page has placed its controls, the columns
    // are fitted to the new grid widths.
    for (AnchoredPage* page : {TabSheet1, TabSheet2, TabSheet3})
        page->OnControlsPlaced = [this] { FormResize(); };

    // Comes before FormCreate, which takes the size set here as the smallest the window may have.
    resize(kWindowSize);
    CentreWindow(*this, nullptr);
    // The dialogs open centred over their owners, the same at every showing.
    QApplication::instance()->installEventFilter(new DialogPlacement(this));
    // ApplyKeyboardRules comes last because it reads the fields of the dialogs and sets a shortcut
    // on FindAndReplaceMnu.
    FormCreate();
    CreateDialogs();
    ApplyKeyboardRules(*this);
}

TSorvaneFrm::~TSorvaneFrm() {
    WriteHistory();
    // Hiding a window asks its grids for their header texts, which come from the batch's tables; the
    // tables go before the widgets, so a window still shown is hidden while they are there.
    hide();
}

void TSorvaneFrm::FormCreate() {
    // Qt draws every widget double-buffered, and the grids take their header texts from the tables,
    // which the batch creates with them.
    Modified = false;
    Loading = false;
    Activated = false;
    ConnectOptionsPage();
    CreateHistory();
    // The designed size is the minimum, so the controls are never squeezed below the layout they
    // were placed for.
    setMinimumSize(size());
}

// One table describes the buttons from left to right, and a single loop makes them. A new button
// needs a line in the table and a field to hold it.
void TSorvaneFrm::BuildToolBar() {
    ToolsPnl = new QWidget(this);
    ToolsPnl->setObjectName(QStringLiteral("ToolsPnl"));
    ToolsPnl->setFixedHeight(kToolBarHeight);
    // The palette's own window colour, light or dark with the theme.
    ToolsPnl->setAutoFillBackground(true);

    struct ToolButton {
        // The address of the window's field for this button; the loop stores the new button
        // through it.
        QToolButton** Button;
        const char* Name;
        Picture Icon;
        const char* Hint;
        void (TSorvaneFrm::*Command)();
    };
    const ToolButton buttons[] = {
        {&NewBtn, "NewBtn", Picture::New, "新设置", &TSorvaneFrm::NewMnuClick},
        {&NewWizardBtn, "NewWizardBtn", Picture::Wizard, "新设置(向导)", &TSorvaneFrm::Wizard1Click},
        {&SpeedButton7, "SpeedButton7", Picture::SimpleReplace, "简单替换",
         &TSorvaneFrm::ReplaceinOneFile1Click},
        {&OpenBtn, "OpenBtn", Picture::Open, "载入设置", &TSorvaneFrm::OpenMnuClick},
        {&SaveBtn, "SaveBtn", Picture::Save, "保存设置", &TSorvaneFrm::SaveMnuClick},
        {&SpeedButton2, "SpeedButton2", Picture::FindReplace, "查找替换",
         &TSorvaneFrm::FindAndReplaceMnuClick},
        {&SpeedButton1, "SpeedButton1", Picture::Help, "帮助", &TSorvaneFrm::Help1Click},
        // After the designed buttons, which keep their places.
        {&PreviewBtn, "PreviewBtn", Picture::Preview, "预览", &TSorvaneFrm::PreviewMnuClick},
    };
    // The buttons stand edge to edge, 27 wide: the first at 3, the second at 30, the eighth at 3 +
    // 7 * 27 = 192.
    int left = 3;
    for (const ToolButton& b : buttons) {
        auto* button = new QToolButton(ToolsPnl);
        button->setObjectName(QString::fromUtf8(b.Name));
        button->setAutoRaise(true);
        button->setGeometry(left, 3, 27, 26);
        button->setIcon(PictureIcon(b.Icon));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(QString::fromUtf8(b.Hint));
        // Without this a click would take the focus away from the grid or field the user is
        // working in.
        button->setFocusPolicy(Qt::NoFocus);
        // The command is copied into the lambda, because the table and the loop variable are gone
        // by the time of a click.
        connect(button, &QToolButton::clicked, this, [this, command = b.Command] { (this->*command)(); });
        *b.Button = button;
        left += 27;
    }
}

void TSorvaneFrm::BuildMenu() {
    // Makes an item, names it and ties it to a command of the window. The inner lambda also drops
    // the checked flag that triggered sends, which the commands do not take.
    auto action = [this](QMenu* menu, const char* name, const char* text, void (TSorvaneFrm::*command)()) {
        QAction* item = menu->addAction(QString::fromUtf8(text));
        item->setObjectName(QString::fromUtf8(name));
        connect(item, &QAction::triggered, this, [this, command] { (this->*command)(); });
        return item;
    };
    auto separator = [](QMenu* menu, const char* name) {
        QAction* item = menu->addSeparator();
        item->setObjectName(QString::fromUtf8(name));
        return item;
    };

    // The letter after & opens the menu with Alt. It stands in brackets because the Chinese
    // caption has no such letter.
    FileMnu = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    FileMnu->setObjectName(QStringLiteral("FileMnu"));
    NewMnu = FileMnu->addMenu(PictureIcon(Picture::New), QStringLiteral("新建"));
    NewMnu->setObjectName(QStringLiteral("NewMnu"));
    // Runs the same command as the New button of the tool bar, so both go one way.
    Clearlists1 = action(NewMnu, "Clearlists1", "清除列表", &TSorvaneFrm::NewMnuClick);
    Clearlists1->setIcon(PictureIcon(Picture::New));
    Wizard1 = action(NewMnu, "Wizard1", "向导...", &TSorvaneFrm::Wizard1Click);
    Wizard1->setIcon(PictureIcon(Picture::Wizard));
    N3 = separator(NewMnu, "N3");
    ReplaceinOneFile1 = action(NewMnu, "ReplaceinOneFile1", "简单替换", &TSorvaneFrm::ReplaceinOneFile1Click);
    ReplaceinOneFile1->setIcon(PictureIcon(Picture::SimpleReplace));
    OpenMnu = action(FileMnu, "OpenMnu", "打开", &TSorvaneFrm::OpenMnuClick);
    OpenMnu->setIcon(PictureIcon(Picture::Open));
    OpenMnu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveMnu = action(FileMnu, "SaveMnu", "保存", &TSorvaneFrm::SaveMnuClick);
    SaveMnu->setIcon(PictureIcon(Picture::Save));
    SaveMnu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveAsMnu = action(FileMnu, "SaveAsMnu", "另存为", &TSorvaneFrm::SaveAsMnuClick);
    // The recent files and their separator go in before N1.
    N1 = separator(FileMnu, "N1");
    UndoMnu = action(FileMnu, "UndoMnu", "撤销上次运行", &TSorvaneFrm::UndoMnuClick);
    UndoMnu->setIcon(PictureIcon(Picture::Undo));
    N4 = separator(FileMnu, "N4");
    Exit1 = action(FileMnu, "Exit1", "退出", &TSorvaneFrm::Exit1Click);
    Exit1->setIcon(PictureIcon(Picture::Exit));

    ActionMnu = menuBar()->addMenu(QStringLiteral("操作(&A)"));
    ActionMnu->setObjectName(QStringLiteral("ActionMnu"));
    // Its shortcut, F5, is not set here but in ApplyKeyboardRules, which needs this field to be
    // filled.
    FindAndReplaceMnu =
        action(ActionMnu, "FindAndReplaceMnu", "查找替换", &TSorvaneFrm::FindAndReplaceMnuClick);
    FindAndReplaceMnu->setIcon(PictureIcon(Picture::FindReplace));
    PreviewMnu = action(ActionMnu, "PreviewMnu", "预览", &TSorvaneFrm::PreviewMnuClick);
    PreviewMnu->setIcon(PictureIcon(Picture::Preview));

    HelpMnu = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    HelpMnu->setObjectName(QStringLiteral("HelpMnu"));
    Help1 = action(HelpMnu, "Help1", "帮助", &TSorvaneFrm::Help1Click);
    Help1->setIcon(PictureIcon(Picture::Help));
    N2 = separator(HelpMnu, "N2");
    AboutMnu = action(HelpMnu, "AboutMnu", "关于", &TSorvaneFrm::AboutMnuClick);
    AboutMnu->setIcon(PictureIcon(Picture::About));
}

// The page help buttons share one handler, which is given the button itself and so can tell the
// pages apart. F1 calls that handler with the same buttons, so a new page with help needs its
// button listed there too.
QToolButton* TSorvaneFrm::MakeHelpButton(AnchoredPage* page, const char* topic) {
    auto* button = new QToolButton(page);
    button->setAutoRaise(true);
    button->setIcon(PictureIcon(Picture::Help));
    button->setIconSize(QSize(16, 16));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    // The hint names the help topic; it is not shown as a tooltip.
    button->setProperty("Hint", QString::fromUtf8(topic));
    connect(button, &QToolButton::clicked, this, [this, button] { SpeedButton3Click(button); });
    page->Place(button, kHelpButtonPlace, kHelpButtonAnchors);
    return button;
}

// The grid is anchored on all sides and takes up the growth of the page, while the buttons below
// move with the lower edge.
void TSorvaneFrm::BuildFoldersPage() {
    Label1 = MakeLabel("在文件夹中的文件内进行替换:", TabSheet1);
    TabSheet1->Place(Label1, QRect(4, 3, 400, 14));
    DirsGrd = new BatchGrid(dirsModel_, TabSheet1);
    DirsGrd->setObjectName(QStringLiteral("DirsGrd"));
    TabSheet1->Place(DirsGrd, QRect(4, 18, 638, 306), AnchorEdge::All);
    PlaceGridButtons(
        TabSheet1, 328, {AddDirBtn, EditDirBtn, DeleteDirBtn}, this, [this] { AddDirBtnClick(); },
        [this] { EditDirBtnClick(); }, [this] { DeleteDirBtnClick(); });
    SpeedButton3 = MakeHelpButton(TabSheet1, "Folders");

    DirsGrd->OnDoubleClick = [this] { EditDirBtnClick(); };
    DirsGrd->OnDeleteKey = [this] { DeleteKeyInGrid(DirsGrd, batch_.Directories); };
}

// Two grids share this page. Only the upper one is anchored on all sides and grows in height; the
// lower one, its label and both rows of buttons move down with the lower edge. At the designed
// size the upper grid ends at 140, its buttons at 169, and the lower grid runs from 193 to 315.
void TSorvaneFrm::BuildFileTypesPage() {
    Label2 = MakeLabel("在文件搜索替换:", TabSheet2);
    TabSheet2->Place(Label2, QRect(4, 3, 400, 14));
    FileTypesGrd = new BatchGrid(fileTypesModel_, TabSheet2);
    FileTypesGrd->setObjectName(QStringLiteral("FileTypesGrd"));
    TabSheet2->Place(FileTypesGrd, QRect(4, 18, 638, 122), AnchorEdge::All);
    PlaceGridButtons(
        TabSheet2, 144, {AddTypeBtn, EditTypeBtn, DeleteTypeBtn}, this, [this] { AddTypeBtnClick(); },
        [this] { EditTypeBtnClick(); }, [this] { DeleteTypeBtnClick(); });
    Label3 = MakeLabel("可执行文件:", TabSheet2);
    TabSheet2->Place(Label3, QRect(4, 179, 400, 14), kButtonAnchors);
    ExclFileTypesGrd = new BatchGrid(exclFileTypesModel_, TabSheet2);
    ExclFileTypesGrd->setObjectName(QStringLiteral("ExclFileTypesGrd"));
    TabSheet2->Place(ExclFileTypesGrd, QRect(4, 193, 638, 122),
                     AnchorEdge::Left | AnchorEdge::Right | AnchorEdge::Bottom);
    PlaceGridButtons(
        TabSheet2, 319, {AddExclFileBtn, EditExclFileBtn, DeleteExclFileBtn}, this,
        [this] { AddExclFileBtnClick(); }, [this] { EditExclFileBtnClick(); },
        [this] { DeleteExclFileBtnClick(); });
    SpeedButton4 = MakeHelpButton(TabSheet2, "File Types");

    // Set once here. FormResize reads this width back and gives the rest of the grid to column 1.
    FileTypesGrd->SetColumnWidth(0, kMaskColumnWidth);
    ExclFileTypesGrd->SetColumnWidth(0, kMaskColumnWidth);

    FileTypesGrd->OnDoubleClick = [this] { EditTypeBtnClick(); };
    ExclFileTypesGrd->OnDoubleClick = [this] { EditExclFileBtnClick(); };
    FileTypesGrd->OnDeleteKey = [this] { DeleteKeyInGrid(FileTypesGrd, batch_.FileTypes); };
    ExclFileTypesGrd->OnDeleteKey = [this] { DeleteKeyInGrid(ExclFileTypesGrd, batch_.ExcludeFileTypes); };
}

void TSorvaneFrm::BuildStringsPage() {
    Label4 = MakeLabel("查找替换字符串:", TabSheet3);
    TabSheet3->Place(Label4, QRect(4, 3, 400, 14));
    StringsGrd = new BatchGrid(stringsModel_, TabSheet3);
    StringsGrd->setObjectName(QStringLiteral("StringsGrd"));
    TabSheet3->Place(StringsGrd, QRect(4, 18, 638, 306), AnchorEdge::All);
    PlaceGridButtons(
        TabSheet3, 328, {AddStringsBtn, EditStringsBtn, DeleteStringsBtn}, this,
        [this] { AddStringsBtnClick(); }, [this] { EditStringsBtnClick(); },
        [this] { DeleteStringsBtnClick(); });
    SpeedButton5 = MakeHelpButton(TabSheet3, "Strings");

    // The letters column keeps its width, and FormResize divides what is left between the two text
    // columns.
    StringsGrd->SetColumnWidth(2, kOptionLettersColumnWidth);

    StringsGrd->OnDoubleClick = [this] { EditStringsBtnClick(); };
    StringsGrd->OnDeleteKey = [this] { DeleteKeyInGrid(StringsGrd, batch_.Strings); };
}

// The caption is kept apart from the window title, so it can come back when a run no longer shows
// its own. Call this after changing Modified or DefinitionFileName.
void TSorvaneFrm::UpdateCaption() {
    caption_ = MainCaption(kApplicationTitle, Modified, DefinitionFileName);
    RefreshWindowTitle();
}

// In unattended mode the window's title is what the desktop's task list shows, so while a run shows its
// progress in the application title, the window carries that title.
void TSorvaneFrm::RefreshWindowTitle() {
    // Both conditions are needed: outside unattended mode the title stays the caption, and an
    // application title equal to the constant means that no run has put its progress there.
    const bool runTitle = IsUnattended() && applicationTitle_ != kApplicationTitle;
    QString title = QString::fromStdString(ToUtf8(runTitle ? applicationTitle_ : caption_));
    // Qt takes "[*]" in a window title for its own modified-mark placeholder and drops it; doubled, it
    // reaches the title bar as it stands.
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(title);
}

// Setting the field directly leaves the title bar as it was; going through here keeps the two in
// step.
void TSorvaneFrm::SetModified(bool modified) {
    Modified = modified;
    UpdateCaption();
}

// The batch is emptied before its options are shown, so the page shows the new values. The flag is
// cleared last: nothing done on the way can leave it set, and the caption is rebuilt with the file
// name already gone.
void TSorvaneFrm::ResetDefinition() {
    batch_.Reset();
    DefinitionFileName.clear();
    ShowOptionsOfBatch();
    SetModified(false);
}

// Qt sends no change signal when the page is already the current one, so the columns are fitted
// here as well.
void TSorvaneFrm::ShowPage(int page) {
    PageControl1->setCurrentIndex(page);
    FormResize();
}

// The row number comes from the grid and is applied to the table, so the two passed in must belong
// together.
void TSorvaneFrm::DeleteCurrentRow(BatchGrid* grid, Table& table) {
    // The tables stay unchanged while a run is in progress.
    if (RunInProgress())
        return;
    GridDeleteRow(table, grid->CurrentTableRow());
    SetModified(true);
}

// The Delete key, whatever Shift, Ctrl or Alt is held with it: the same as the page's delete button.
void TSorvaneFrm::DeleteKeyInGrid(BatchGrid* grid, Table& table) {
    // The grid calls this directly and not through the delete button, so it needs its own check
    // for a run.
    if (RunInProgress())
        return;
    SetModified(true);
    GridDeleteRow(table, grid->CurrentTableRow());
}

void TSorvaneFrm::DeleteDirBtnClick() {
    DeleteCurrentRow(DirsGrd, batch_.Directories);
}

void TSorvaneFrm::DeleteTypeBtnClick() {
    DeleteCurrentRow(FileTypesGrd, batch_.FileTypes);
}

void TSorvaneFrm::DeleteExclFileBtnClick() {
    DeleteCurrentRow(ExclFileTypesGrd, batch_.ExcludeFileTypes);
}

void TSorvaneFrm::DeleteStringsBtnClick() {
    DeleteCurrentRow(StringsGrd, batch_.Strings);
}

// Shares out the width of each grid among its columns. At the designed width of 638 the folder
// column gets 638 - 100 - 6 = 532 and the second file-type column 638 - 104 - 6 = 528. It uses all
// four grids, so none of them may be missing when it runs.
void TSorvaneFrm::FormResize() {
    const int dirsWidth = DirsGrd->width();
    DirsGrd->SetColumnWidth(1, kDepthColumnWidth);
    DirsGrd->SetColumnWidth(0, dirsWidth - kDepthColumnWidth - kGridBorders);
    for (BatchGrid* grid : {FileTypesGrd, ExclFileTypesGrd})
        grid->SetColumnWidth(1, grid->width() - grid->ColumnWidth(0) - kGridBorders);
    // Half of what the letters column leaves, less 3 for each text column: (638 - 121) / 2 - 3 =
    // 255, with the half rounded down.
    const int textColumns = (StringsGrd->width() - StringsGrd->ColumnWidth(2)) / 2 - 3;
    StringsGrd->SetColumnWidth(0, textColumns);
    StringsGrd->SetColumnWidth(1, textColumns);
}

// A page behind the others gets its new size only when it comes to the front, so its columns are
// fitted then.
void TSorvaneFrm::PageControl1Change() {
    FormResize();
}

void TSorvaneFrm::Exit1Click() {
    // Goes through closeEvent, so leaving by the menu meets the same checks as the close box.
    close();
}

void TSorvaneFrm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window; the user's page is then left alone.
    if (!event->spontaneous()) {
        PageControl1->setCurrentIndex(Page::Folders);
        UpdateCaption();
    }
    // The zero timer lets the showing finish before FormActivate runs. Neither this nor
    // changeEvent sets the flags it tests, so both can queue a call before the first one has run.
    if (!Activated && !firstActivationStarted_)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TSorvaneFrm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Brought back from the task list after an unattended start, the window comes from far off the
    // screen: it is put on the screen whole.
    if (event->type() == QEvent::WindowStateChange && IsUnattended() &&
        (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) && !isMinimized())
        BringFullyOnScreen(*this);
    // The same delayed start as in showEvent, here for the moment the window becomes the active
    // one.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !Activated &&
        !firstActivationStarted_)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TSorvaneFrm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

// The run is checked before the question about saving, so that question does not come up in the
// middle of a run. After a command line run that ends the program, both are passed over and the
// window closes at once.
void TSorvaneFrm::closeEvent(QCloseEvent* event) {
    if (!endingAfterCommandLineRun_) {
        if (RunInProgress()) {
            // The wish to close is handed on before this attempt is refused, so it is not lost
            // while the run continues.
            RequestCloseAfterRun();
            event->ignore();
            return;
        }
        if (!QuerySaveChanges()) {
            event->ignore();
            return;
        }
    }
    event->accept();
    QMainWindow::closeEvent(event);
    // Called from the event loop, when this event has been dealt with, so the handler does not run
    // inside the closing of the window. If the window is destroyed first, the call is dropped.
    if (OnClosed)
        QTimer::singleShot(0, this, [this] { OnClosed(); });
}
