/*
 * Checks the progress window over a plain widget, and once in a real run of the main window.
 * CreateWithOptions shows the window and, depending on the option, disables the main widget;
 * stopping or finishing gives that widget back the state it had before. Several tests call Finish
 * and then destroy the window, since neither step may upset a state that was already restored.
 * Values that exist only while another window is open are noted in a callback and compared
 * afterwards.
 */
#include "ShellTestSupport.h"

#include "../dialogs/DialogDriving.h"
#include "shell/Statistics.h"
#include "shell/Thermo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

class ProgressWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheTextLineAndDisablesTheMainWindow();
    void finishEnablesTheMainWindowAgain();
    void stopHidesTheWindowAndEnablesTheMainWindowAtOnce();
    void keepMainEnabledLeavesTheMainWindowAlone();
    void theFormerDisabledStateComesBack();
    void theUserCannotCloseIt();
    void longTextIsCutAtTheLabel();
    void plainConstructorWaitsItsMinimumTime();
    void engineRunOpensOneAndEndsWithTheMainWindowEnabled();
    void aQuestionThatFillsTheScreenHasItToItself();
};

void ProgressWindowTest::showsTheTextLineAndDisablesTheMainWindow() {
    QWidget main;
    main.show();
    auto window = TProgressDialog::CreateWithOptions(&main, ProgressOption::TextInsteadOfGauge,
                                                     ToCodePage("正在搜索文件..."));
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("正在搜索文件..."));
    QCOMPARE(window->size(), QSize(320, 33));
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!main.isEnabled());
    // The progress window has to stay enabled while the main widget is disabled, or its stop
    // button could not be pressed.
    QVERIFY(window->isEnabled());
    QVERIFY(window->Label1->isVisible());
    QVERIFY(!window->Gauge1->isVisible());
    QCOMPARE(window->CancelBtn->text(), QStringLiteral("停止"));
    // Messages come in the code page, and the label must show them decoded.
    window->SetMessage(ToCodePage("/数据/a.txt"));
    QCOMPARE(window->Label1->text(), QStringLiteral("/数据/a.txt"));
    QVERIFY(!window->Cancelled());
}

void ProgressWindowTest::finishEnablesTheMainWindowAgain() {
    QWidget main;
    main.show();
    auto window = TProgressDialog::CreateWithOptions(&main, ProgressOption::TextInsteadOfGauge, "x");
    window->Finish();
    QVERIFY(main.isEnabled());
    QVERIFY(!window->isVisible());
    // Destroying the window after Finish must not touch the main widget's state again.
    window.reset();
    QVERIFY(main.isEnabled());
}

void ProgressWindowTest::stopHidesTheWindowAndEnablesTheMainWindowAtOnce() {
    QWidget main;
    main.show();
    auto window = TProgressDialog::CreateWithOptions(&main, ProgressOption::TextInsteadOfGauge, "x");
    QTest::mouseClick(window->CancelBtn, Qt::LeftButton);
    QVERIFY(window->Cancelled());
    QVERIFY(!window->isVisible());
    QVERIFY(main.isEnabled());
    // A run that was stopped still finishes and destroys its window later; these late calls must
    // leave the main widget enabled.
    window->Finish();
    window.reset();
    QVERIFY(main.isEnabled());
}

void ProgressWindowTest::keepMainEnabledLeavesTheMainWindowAlone() {
    QWidget main;
    main.show();
    // Without TextInsteadOfGauge the gauge is shown and the label hidden.
    auto window = TProgressDialog::CreateWithOptions(&main, ProgressOption::KeepMainEnabled, "x");
    QVERIFY(main.isEnabled());
    QVERIFY(window->Gauge1->isVisible());
    QVERIFY(!window->Label1->isVisible());
    // Disabled here by somebody else. As this window never disabled the widget, neither stop nor
    // Finish may enable it.
    main.setEnabled(false);
    window->CancelBtn->click();
    QVERIFY(!main.isEnabled());
    window->Finish();
    QVERIFY(!main.isEnabled());
}

void ProgressWindowTest::theFormerDisabledStateComesBack() {
    QWidget main;
    main.show();
    // Already disabled before the window opens, so restoring means staying disabled, not simply
    // enabling.
    main.setEnabled(false);
    auto window = TProgressDialog::CreateWithOptions(&main, ProgressOption::TextInsteadOfGauge, "x");
    window->Finish();
    window.reset();
    QVERIFY(!main.isEnabled());
}

void ProgressWindowTest::theUserCannotCloseIt() {
    QWidget main;
    main.show();
    auto window = TProgressDialog::CreateWithOptions(&main, ProgressOption::TextInsteadOfGauge, "x");
    // close() returns false when the close event is refused.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    // Escape would dismiss an ordinary dialog; here it neither hides the window nor counts as a
    // stop.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(window->isVisible());
    QVERIFY(!window->Cancelled());
}

void ProgressWindowTest::longTextIsCutAtTheLabel() {
    QWidget main;
    auto window = TProgressDialog::CreateWithOptions(&main, ProgressOption::TextInsteadOfGauge, "x");
    window->SetMessage(std::string(300, 'a'));
    QCOMPARE(window->Label1->text(), QString(255, 'a'));
    // The label keeps its size however long the text is.
    QCOMPARE(window->Label1->size(), QSize(225, 22));
    // Cut at 255 bytes without splitting a character of two bytes.
    window->SetMessage("a" + ToCodePage(QString(200, QChar(0x6587)).toStdString()));
    QCOMPARE(window->Label1->text(), "a" + QString(127, QChar(0x6587)));
}

void ProgressWindowTest::plainConstructorWaitsItsMinimumTime() {
    QWidget main;
    TProgressDialog window(&main);
    QCOMPARE(window.windowTitle(), QStringLiteral("请稍候..."));
    QCOMPARE(window.MinimumShowTime, 1250);
    // Shortened from the default of 1250 ms to keep the test quick.
    window.MinimumShowTime = 200;
    window.show();
    const std::uint32_t before = TickCount();
    window.Finish();
    // Finish holds the window until its minimum time is up. The clock is read after show(), when
    // part of the 200 ms may have passed, so 150 is enough.
    QVERIFY(TickCount() - before >= 150);
    QVERIFY(!window.isVisible());
}

void ProgressWindowTest::engineRunOpensOneAndEndsWithTheMainWindowEnabled() {
    QTemporaryDir dir;
    WriteBytes(dir.filePath("a.txt"), "alpha");
    ShellFixture shell;
    TSorvaneFrm& w = *shell.Window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    AppendEntry(w.Batch().Directories, {CodePage(dir.path()), ToCodePage("无")});
    AppendEntry(w.Batch().FileTypes, {"*.txt", ""});
    AppendEntry(w.Batch().Strings, {"alpha", "beta", ""});
    // The file list and the prompts are switched off through the check boxes; the statistics stay
    // on, as the callback below depends on them.
    w.ShowFileListChk->setChecked(false);
    w.PromptEachReplaceChk->setChecked(false);
    bool disabledDuringRun = false;
    WhenShown<TStatisticsFrm>([&](TStatisticsFrm& statistics) {
        // The statistics come after the progress window closed.
        disabledDuringRun = !w.isEnabled() || w.CurrentProgressWindow() != nullptr;
        statistics.CloseBtn->click();
    });
    w.FindAndReplaceMnuClick();
    QVERIFY(!disabledDuringRun);
    QVERIFY(w.isEnabled());
    QCOMPARE(ReadBytes(dir.filePath("a.txt")), QByteArray("beta"));
    QCOMPARE(shell.Boxes.Unexpected, 0);
}

SHELL_TEST_MAIN(ProgressWindowTest)
#include "ProgressWindowTest.moc"

// A question with no room beside it (here as large as the screen): the progress window goes while it is
// open and comes back, with "停止" usable again, once it is answered.
void ProgressWindowTest::aQuestionThatFillsTheScreenHasItToItself() {
    QWidget main;
    main.show();
    auto window = TProgressDialog::CreateWithOptions(&main, ProgressOption::TextInsteadOfGauge, "x");
    QDialog question(&main);
    question.setGeometry(main.screen()->availableGeometry());
    bool progressShown = true;
    bool stopEnabled = true;
    // The timer fires inside exec(), the only time the question is open; with the question as its
    // context it cannot fire after the question is gone.
    QTimer::singleShot(0, &question, [&] {
        progressShown = window->isVisible();
        stopEnabled = window->CancelBtn->isEnabled();
        // Ends exec(), so the checks that follow see the state after the answer.
        question.accept();
    });
    question.exec();
    QVERIFY(!progressShown);
    QVERIFY(!stopEnabled);
    QVERIFY(window->isVisible());
    QVERIFY(window->CancelBtn->isEnabled());
    window->Finish();
}
