/*
 * Runs a small frameless guide window that walks the user through numbered steps and turns the
 * main window's tabs to match. The links and GoToStep change the current step, and ShowStep then
 * brings the text, the progress, the links and the tab into line with it. Showing the window
 * starts again at step 1 and starts a timer, which hides the links while another window is active;
 * hiding it stops the timer. Mouse events on the panel and its labels pass through an event filter
 * that drags the window.
 */
#include "Wizard.h"

#include "DesignFont.h"
#include "LinkLabel.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>

#include <array>

namespace {

struct WizardStep {
    int Page; // the main window's page to bring forward, or -1 for none
    const char* Text;
};

constexpr int NoPage = -1;

// Step n stands at index n - 1. Steps 5 and 6 both bring page 3 forward; steps without a page
// leave the tab as it is.
const std::array<WizardStep, TWizardFrm::HighestStep> Steps = {{
    {NoPage, "这是帮助您设定所有必需的设置并开始批处理的向导. 点击[下一步]继续, 或点击[关闭]撤消"},
    {0, "您将准备在文件中进行字符串替换. 您必须指定所要搜索的文件夹.\n必须至少指定一个文件夹.\n"
        "点击文件夹标签中的[添加]按钮可添加文件夹."},
    {1, "必须指定将要替换什么文件. 您可以用通配符来指定文件, 如 *.htm 则表示选择所有的 HTML 文件.\n"
        "点击文件类型标签中的[添加]按钮可添加新定义. 如果您想排除某些文件, 可将其添加到排除文件区域中."},
    {2, "接下来是指定您所要搜索的字符串(文本),以及找到后所要用于替换的字符串(文本). 该文本可以是多行的.\n"
        "点击字符串标签中的[添加]可添加新的字符串对."},
    {3, "最后, 再来定义搜索替换选项. 不过, 为了让您能完全控制上面的过程及可从本应用程序自动创建的备份中进行恢复, "
        "我们强烈建议您不要修改默认值."},
    {3, "现在是保存设置的最好时机, 以便您下载可以载入使用它们. 请从主菜单选择[文件|保存]即可把该设置保存到文件中."},
    {NoPage, "您正准备开始搜索替换. 请从主菜单中选择操作|搜索替换]开始.\n"
             "想先看看会修改什么而不改动任何文件, 可以选择[操作|预览]."},
    {NoPage, "这是已在指定文件夹中找到的且符合指定类型的文件列表.\n要排除一个文件可点击[从列表中移除].\n"
             "点击[继续]则开始搜索与替换."},
    {NoPage, "这个对话框显示的是已找到的字符串(红色)及要进行替换的字符串(绿色).\n点击[是]则进行替换然后继续.\n"
             "点击[取消]则不替换任何内容且停止批处理."},
    {NoPage, "搜索替换完毕.\n该表显示的是文件都进行搜索哪些字符串及替换情况.\n"
             "我们建议立即核对该结果. 如果它不是您所要求的, 则可以从 BACKUP 文件恢复所修改的文件."
             "\n也可以选择[文件|撤销上次运行]一次恢复所有文件."},
}};

} // namespace

TWizardFrm::TWizardFrm(QWidget* mainWindow, QTabWidget* pageControl)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint), mainWindow_(mainWindow), pageControl_(pageControl) {
    setFont(DesignFont());
    setFixedSize(426, 123);

    MainPnl = new QFrame(this);
    MainPnl->setGeometry(0, 0, 426, 123);
    MainPnl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    MainPnl->setAutoFillBackground(true);
    // Starts from the panel's own palette and changes only two roles, so the window looks like a
    // tooltip and the rest keeps the style's colours.
    QPalette tipPalette = MainPnl->palette();
    tipPalette.setColor(QPalette::Window, QToolTip::palette().color(QPalette::ToolTipBase));
    // The text colour of tooltips for the enabled states only: a disabled link keeps the style's grey.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        tipPalette.setColor(group, QPalette::WindowText, QToolTip::palette().color(QPalette::ToolTipText));
    MainPnl->setPalette(tipPalette);

    MainTextTxt = new QLabel(QStringLiteral("*"), MainPnl);
    MainTextTxt->setGeometry(7, 7, 413, 94);
    MainTextTxt->setFont(DesignFont(12, true));
    MainTextTxt->setWordWrap(true);
    MainTextTxt->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ProgressLbl = new QLabel(MainPnl);
    ProgressLbl->setGeometry(7, 106, 45, 14);

    PrevLbl = new LinkLabel(QStringLiteral("<<< 上一步"), MainPnl);
    PrevLbl->move(201, 106);
    NextLbl = new LinkLabel(QStringLiteral("下一步 >>>"), MainPnl);
    NextLbl->move(290, 106);
    CancelLbl = new LinkLabel(QStringLiteral("关闭"), MainPnl);
    CancelLbl->move(376, 106);
    for (LinkLabel* link : {PrevLbl, NextLbl, CancelLbl})
        link->adjustSize();
    connect(PrevLbl, &LinkLabel::clicked, this, &TWizardFrm::PrevLblClick);
    connect(NextLbl, &LinkLabel::clicked, this, &TWizardFrm::NextLblClick);
    connect(CancelLbl, &LinkLabel::clicked, this, &TWizardFrm::CancelLblClick);

    MainTmr = new QTimer(this);
    MainTmr->setInterval(250);
    connect(MainTmr, &QTimer::timeout, this, &TWizardFrm::MainTmrTimer);

    // The panel and the text drag the window; the progress label takes its presses so that it does not.
    for (QWidget* control : {static_cast<QWidget*>(MainPnl), static_cast<QWidget*>(MainTextTxt),
                             static_cast<QWidget*>(ProgressLbl)})
        control->installEventFilter(this);
}

// On a hidden wizard show() leads to FormShow and so to step 1. On a visible one it changes
// nothing, and the current step stays while the window comes to the front.
void TWizardFrm::ShowWizard() {
    show();
    raise();
    activateWindow();
}

// Does not show the window. Showing it resets the step to 1, so a caller that wants another step
// must show the wizard first and then come here.
void TWizardFrm::GoToStep(int step) {
    if (step > HighestStep)
        return;
    currentStep_ = step;
    ShowStep();
}

void TWizardFrm::HideWizard() {
    if (isVisible())
        hide();
}

// Every change of step ends here. The progress reads step/LastGuidedStep and is blank for later
// steps, which have no place in the guided sequence.
void TWizardFrm::ShowStep() {
    UpdateNavigation();
    ProgressLbl->setText(currentStep_ <= LastGuidedStep ? QStringLiteral("%1/%2").arg(currentStep_).arg(LastGuidedStep)
                                                        : QString());
    if (currentStep_ >= 1 && currentStep_ <= HighestStep) {
        const WizardStep& step = Steps[currentStep_ - 1];
        MainTextTxt->setText(QString::fromUtf8(step.Text));
        if (step.Page != NoPage && pageControl_)
            pageControl_->setCurrentIndex(step.Page);
    }
    // Sent last, when the text and the tab already match the step.
    emit StepShown(currentStep_);
}

// Two conditions meet here: the step decides which links make sense, and navigationAllowed_
// whether links show at all. Past the last guided step only the closing link can remain.
void TWizardFrm::UpdateNavigation() {
    PrevLbl->setEnabled(currentStep_ > 1);
    NextLbl->setEnabled(currentStep_ < LastGuidedStep);
    const bool guided = currentStep_ <= LastGuidedStep && navigationAllowed_;
    PrevLbl->setVisible(guided);
    NextLbl->setVisible(guided);
    CancelLbl->setVisible(navigationAllowed_);
}

void TWizardFrm::SetNavigationVisible(bool visible) {
    navigationAllowed_ = visible;
    UpdateNavigation();
}

void TWizardFrm::NextLblClick() {
    if (currentStep_ < LastGuidedStep) {
        ++currentStep_;
        ShowStep();
    }
}

void TWizardFrm::PrevLblClick() {
    if (currentStep_ > 1) {
        --currentStep_;
        ShowStep();
    }
}

void TWizardFrm::CancelLblClick() {
    hide();
}

// Runs four times a second while the wizard is shown. When no window of the program is active,
// activeWindow() is null and the links disappear as well.
void TWizardFrm::MainTmrTimer() {
    // While any other window (a dialog of the run, an editing dialog) has the focus, only the text stays.
    const QWidget* active = QApplication::activeWindow();
    SetNavigationVisible(active == this || (mainWindow_ && active == mainWindow_));
}

void TWizardFrm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored; they must not throw the user back to step 1.
    if (!event->spontaneous())
        FormShow();
}

void TWizardFrm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TWizardFrm::FormShow() {
    const QScreen* screen = mainWindow_ && mainWindow_->screen() ? mainWindow_->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        // Top right corner, 5 pixels from both edges: on a 1920 wide screen at x = 0 the window
        // starts at 1920 - 426 - 5 = 1489.
        move(area.x() + area.width() - width() - 5, area.y() + 5);
    }
    // Both values are set before ShowStep, which reads them for the links and the text.
    currentStep_ = 1;
    navigationAllowed_ = true;
    ShowStep();
    // Ends a drag whose release never arrived because the window was hidden with the button down.
    drag_.Release();
    MainTmr->start();
}

void TWizardFrm::FormHide() {
    MainTmr->stop();
}

// Presses, moves and releases on the three watched controls end here, whether or not they drag.
// Positions are relative to the control, which travels with the window, so each move adds only the
// distance still left to the mouse.
bool TWizardFrm::eventFilter(QObject* watched, QEvent* event) {
    const bool dragSurface = watched == MainPnl || watched == MainTextTxt;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (dragSurface)
            drag_.Press(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    case QEvent::MouseMove:
        if (dragSurface)
            drag_.Move(this, static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        if (dragSurface)
            drag_.Release();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
