#pragma once

#include "WindowDrag.h"

#include <QWidget>

class LinkLabel;
class QFrame;
class QLabel;
class QTabWidget;
class QTimer;

// The borderless tip window that walks a new user through the pages of the main window. Steps 1 to 7
// are walked with Next and Prev; steps 8 to 10 are reached only from a run (GoToStep).
class TWizardFrm : public QWidget {
    Q_OBJECT
public:
    static constexpr int LastGuidedStep = 7;
    static constexpr int HighestStep = 10;

    // The main window counts as "ours" for the navigation; its page control is switched by the steps.
    TWizardFrm(QWidget* mainWindow, QTabWidget* pageControl);

    // The wizard command: shows the window, or brings it to the front keeping its step.
    void ShowWizard();
    // The run services: move to a step whether shown or not; hide if shown.
    void GoToStep(int step);
    void HideWizard();

    int CurrentStep() const { return currentStep_; }
    bool NavigationAllowed() const { return navigationAllowed_; }

    void ShowStep();
    void UpdateNavigation();
    void SetNavigationVisible(bool visible);

    void NextLblClick();
    void PrevLblClick();
    void CancelLblClick();
    void MainTmrTimer();

    QFrame* MainPnl;
    QLabel* MainTextTxt;
    QLabel* ProgressLbl;
    LinkLabel* PrevLbl;
    LinkLabel* NextLbl;
    LinkLabel* CancelLbl;
    QTimer* MainTmr;

signals:
    // A step's text and navigation are in place (whether the window is shown or not).
    void StepShown(int step);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormHide();

    QWidget* mainWindow_;
    QTabWidget* pageControl_;
    int currentStep_ = 1;
    bool navigationAllowed_ = true;
    WindowDrag drag_;
};
