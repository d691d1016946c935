#include "guidance/Wizard.h"
#include "guidance/LinkLabel.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// A stand-in for the main window: a window with the four pages the wizard switches.
struct MainWindowStandIn {
    // Window is held by value and adopts Pages through its layout, so destroying the struct frees
    // the tab widget as well.
    QWidget Window;
    QTabWidget* Pages;

    MainWindowStandIn() {
        Pages = new QTabWidget;
        // The order gives the tab indexes 0 to 3, and the page numbers in
        // eachStepSelectsItsPage_data count on it.
        for (const char* page : {"文件夹", "文件类型", "字符串", "选项"})
            Pages->addTab(new QWidget, QString::fromUtf8(page));
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(Pages);
        Window.resize(664, 481);
    }
};

// The pixels of a control's text, by the colour they are drawn in.
struct InkCount {
    int Grey = 0;
    int Dark = 0;
    int Blue = 0;
};

// Renders the control and puts a pixel in at most one class. Pure blue (0, 0, 255) counts as Blue,
// (128, 128, 128) as Grey, and a white background pixel fits none because its red is not below
// 200.
InkCount Ink(QWidget* control) {
    const QImage image = control->grab().toImage();
    InkCount count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The Dark test has to come before the Grey one: black has equal channels and red
            // below 200, so it would otherwise count as grey and the check for a greyed link would
            // lose its meaning.
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                ++count.Blue;
            else if (c.red() < 60 && c.green() < 60 && c.blue() < 60)
                ++count.Dark;
            else if (std::abs(c.red() - c.green()) < 16 && std::abs(c.green() - c.blue()) < 16 &&
                     c.red() < 200)
                ++count.Grey;
        }
    return count;
}

class WizardTest : public QObject {
    Q_OBJECT

private slots:
    // Test mode moves the standard paths to separate test locations, so a run does not touch the
    // user's own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Runs before each test function and before each data row. The window is exposed before the
    // wizard is built, so visibility and position checks work on a real shown window.
    void init() {
        main_ = std::make_unique<MainWindowStandIn>();
        main_->Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main_->Window));
        wizard_ = new TWizardFrm(&main_->Window, main_->Pages);
    }

    // The wizard is deleted first, while the window and the tab widget it was given still exist.
    void cleanup() {
        delete wizard_;
        main_.reset();
    }

    void showingPlacesTheWindowTopRightAtStepOne() {
        wizard_->ShowWizard();
        const QRect screen = wizard_->screen()->geometry();
        // QRect::right() is the last pixel inside, hence the + 1. On a screen 1920 wide that
        // starts at 0, right() is 1919 and x becomes 1919 + 1 - 426 - 5 = 1489, which leaves a gap
        // of 5 pixels at the edge.
        QCOMPARE(wizard_->pos(), QPoint(screen.right() + 1 - 426 - 5, screen.top() + 5));
        QCOMPARE(wizard_->size(), QSize(426, 123));
        QCOMPARE(wizard_->CurrentStep(), 1);
        QCOMPARE(wizard_->ProgressLbl->text(), QStringLiteral("1/7"));
        QVERIFY(wizard_->MainTextTxt->text().startsWith(
            QStringLiteral("这是帮助您设定所有必需的设置并开始批处理的向导.")));
        QVERIFY(wizard_->MainTmr->isActive());
    }

    void atStepOnePrevIsGreyedAndDoesNothing() {
        wizard_->ShowWizard();
        QVERIFY(wizard_->PrevLbl->isVisible());
        QVERIFY(!wizard_->PrevLbl->isEnabled());
        // As drawn: the greyed link has no black in it, the enabled one is blue.
        const InkCount prev = Ink(wizard_->PrevLbl);
        const InkCount next = Ink(wizard_->NextLbl);
        // Prints the three counts on failure, since the thresholds in Ink depend on how the style
        // draws disabled text.
        QVERIFY2(prev.Grey > 0 && prev.Dark == 0 && prev.Blue == 0,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(prev.Grey).arg(prev.Dark).arg(prev.Blue)));
        QVERIFY(next.Blue > 0);
        QVERIFY(wizard_->NextLbl->isEnabled());
        QVERIFY(wizard_->CancelLbl->isVisible());
        // The click tests that the disabled link swallows the mouse; the direct handler call after
        // it tests that the handler itself stops at step 1.
        QTest::mouseClick(wizard_->PrevLbl, Qt::LeftButton);
        wizard_->PrevLblClick();
        QCOMPARE(wizard_->CurrentStep(), 1);
    }

    void atStepSevenNextIsGreyedAndDoesNothing() {
        wizard_->ShowWizard();
        // Six clicks lead from step 1 to step 7.
        for (int i = 0; i < 6; ++i)
            QTest::mouseClick(wizard_->NextLbl, Qt::LeftButton);
        QCOMPARE(wizard_->CurrentStep(), 7);
        QCOMPARE(wizard_->ProgressLbl->text(), QStringLiteral("7/7"));
        QVERIFY(wizard_->NextLbl->isVisible());
        QVERIFY(!wizard_->NextLbl->isEnabled());
        QVERIFY(wizard_->PrevLbl->isEnabled());
        QTest::mouseClick(wizard_->NextLbl, Qt::LeftButton);
        wizard_->NextLblClick();
        QCOMPARE(wizard_->CurrentStep(), 7);
        QVERIFY(wizard_->MainTextTxt->text().startsWith(
            QStringLiteral("您正准备开始搜索替换. 请从主菜单中选择操作|搜索替换]开始.\n")));
        // The step tells of the preview too.
        QVERIFY(wizard_->MainTextTxt->text().contains(QStringLiteral("[操作|预览]")));
        QTest::mouseClick(wizard_->PrevLbl, Qt::LeftButton);
        QCOMPARE(wizard_->CurrentStep(), 6);
    }

    // In the rows for steps 2 to 6 pageBefore differs from pageAfter, so a pass proves that the
    // step switched the page. In the other rows both are equal and the step has to leave the page
    // alone.
    void eachStepSelectsItsPage_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("pageBefore");
        QTest::addColumn<int>("pageAfter");
        QTest::newRow("welcome leaves the page") << 1 << 2 << 2;
        QTest::newRow("folders") << 2 << 3 << 0;
        QTest::newRow("file types") << 3 << 0 << 1;
        QTest::newRow("strings") << 4 << 0 << 2;
        QTest::newRow("options") << 5 << 0 << 3;
        QTest::newRow("save advice also on options") << 6 << 1 << 3;
        QTest::newRow("start the run leaves the page") << 7 << 1 << 1;
        QTest::newRow("file list leaves the page") << 8 << 2 << 2;
        QTest::newRow("confirmation leaves the page") << 9 << 0 << 0;
        QTest::newRow("statistics leaves the page") << 10 << 1 << 1;
    }

    void eachStepSelectsItsPage() {
        QFETCH(int, step);
        QFETCH(int, pageBefore);
        QFETCH(int, pageAfter);
        wizard_->ShowWizard();
        if (step <= TWizardFrm::LastGuidedStep) {
            // Stops one step short of the target, so the page can be set before the step under
            // test is entered. For step 4 it clicks twice and reaches step 3, and the later click
            // enters step 4. For step 2 it does not click at all.
            for (int i = 1; i < step - 1; ++i)
                wizard_->NextLblClick();
            main_->Pages->setCurrentIndex(pageBefore);
            if (step > 1)
                wizard_->NextLblClick();
            else
                wizard_->ShowStep();
        } else {
            // Steps after the guided ones are not reached through the Next link, so they are
            // entered directly.
            main_->Pages->setCurrentIndex(pageBefore);
            wizard_->GoToStep(step);
        }
        QCOMPARE(wizard_->CurrentStep(), step);
        QCOMPARE(main_->Pages->currentIndex(), pageAfter);
    }

    void runStepsHideTheStepLinksAndTheProgress() {
        wizard_->ShowWizard();
        // The links are hidden while a window outside the wizard and its main window is active, so
        // CancelLbl could fail the visibility check below without this.
        wizard_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(wizard_));
        for (int step : {8, 9, 10}) {
            wizard_->GoToStep(step);
            QCOMPARE(wizard_->CurrentStep(), step);
            QCOMPARE(wizard_->ProgressLbl->text(), QString());
            QVERIFY(!wizard_->PrevLbl->isVisible());
            QVERIFY(!wizard_->NextLbl->isVisible());
            QVERIFY(wizard_->CancelLbl->isVisible());
        }
        QVERIFY(wizard_->MainTextTxt->text().startsWith(QStringLiteral("搜索替换完毕.\n该表显示的是")));
        const QString text = wizard_->MainTextTxt->text();
        // A step past the last one is ignored: the step stays at 10 and the text does not change.
        wizard_->GoToStep(11);
        QCOMPARE(wizard_->CurrentStep(), 10);
        QCOMPARE(wizard_->MainTextTxt->text(), text);
    }

    void anotherActiveWindowHidesTheNavigationUntilOursIsBack() {
        wizard_->ShowWizard();
        QDialog dialog(&main_->Window);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Waits up to a second, as the links need not vanish in the same moment the dialog becomes
        // active.
        QTRY_VERIFY_WITH_TIMEOUT(!wizard_->CancelLbl->isVisible(), 1000);
        QVERIFY(!wizard_->PrevLbl->isVisible());
        QVERIFY(!wizard_->NextLbl->isVisible());
        QVERIFY(wizard_->MainTextTxt->isVisible());
        QCOMPARE(wizard_->ProgressLbl->text(), QStringLiteral("1/7"));

        dialog.hide();
        // Activating the main window is enough to bring the links back; the wizard itself need not
        // be active.
        main_->Window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main_->Window));
        QTRY_VERIFY_WITH_TIMEOUT(wizard_->CancelLbl->isVisible(), 1000);
        QVERIFY(wizard_->PrevLbl->isVisible());
        QVERIFY(wizard_->NextLbl->isVisible());
    }

    // Two clicks lead to step 3, and a second ShowWizard on the visible wizard must not reset it
    // to 1.
    void theWizardCommandWhileShownKeepsTheStep() {
        wizard_->ShowWizard();
        wizard_->NextLblClick();
        wizard_->NextLblClick();
        wizard_->ShowWizard();
        QCOMPARE(wizard_->CurrentStep(), 3);
    }

    void everyNewShowingStartsAtStepOne() {
        wizard_->ShowWizard();
        wizard_->NextLblClick();
        wizard_->CancelLblClick();
        QVERIFY(!wizard_->isVisible());
        QVERIFY(!wizard_->MainTmr->isActive());
        // A run while the wizard is hidden moves its labels only.
        main_->Pages->setCurrentIndex(2);
        wizard_->GoToStep(9);
        QVERIFY(!wizard_->isVisible());
        QCOMPARE(main_->Pages->currentIndex(), 2);
        // Hiding a wizard that is already hidden has to be harmless.
        wizard_->HideWizard();
        QVERIFY(!wizard_->isVisible());
        wizard_->ShowWizard();
        QCOMPARE(wizard_->CurrentStep(), 1);
        QCOMPARE(wizard_->ProgressLbl->text(), QStringLiteral("1/7"));
    }

    // The window must follow by the distance between press and move: from (10, 10) to (30, 25) is
    // (20, 15), and from (3, 3) to (5, 7) adds (2, 4).
    void dragsByTheTextAndThePanelButNotByTheLinks() {
        wizard_->ShowWizard();
        const QPoint start = wizard_->pos();
        Drag(wizard_->MainTextTxt, QPoint(10, 10), {QPoint(30, 25)});
        QCOMPARE(wizard_->pos(), start + QPoint(20, 15));

        Drag(wizard_->MainPnl, QPoint(3, 3), {QPoint(5, 7)});
        QCOMPARE(wizard_->pos(), start + QPoint(20, 15) + QPoint(2, 4));

        const QPoint beforeLink = wizard_->pos();
        // The casts give both list elements the type QWidget*, without which the loop could not
        // deduce one element type.
        for (QWidget* control :
             {static_cast<QWidget*>(wizard_->NextLbl), static_cast<QWidget*>(wizard_->ProgressLbl)})
            Drag(control, QPoint(2, 2), {QPoint(40, 40)});
        QCOMPARE(wizard_->pos(), beforeLink);
    }

private:
    // Presses on the control, moves to each position within it with the button held, and lets go.
    static void Drag(QWidget* control, QPoint from, const QList<QPoint>& moves) {
        // Positions are local to the control, and the global one is worked out at the moment of
        // sending, so it takes in any move the window has already made. A move event carries no
        // button of its own, only the set held down.
        auto send = [control](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, control->mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(control, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (QPoint to : moves)
            send(QEvent::MouseMove, to, Qt::LeftButton);
        // The release comes at the last move position, so moves must not be empty.
        send(QEvent::MouseButtonRelease, moves.last(), Qt::NoButton);
    }

    std::unique_ptr<MainWindowStandIn> main_;
    // Not owned by a smart pointer: init creates it and cleanup deletes it.
    TWizardFrm* wizard_ = nullptr;
};

QTEST_MAIN(WizardTest)
#include "WizardTest.moc"
