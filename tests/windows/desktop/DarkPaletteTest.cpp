// Under a light and under dark palettes, every text of the confirmation views, the wizard and the About
// box reaches 4.5:1 on what it is drawn on, designed colours stay where they do, and the tool bar takes
// the palette's window colour.
#include "DialogDriving.h"
#include "ShellTestSupport.h"

#include "guidance/AboutDialog.h"
#include "guidance/HelpLauncher.h"
#include "guidance/HelpViewer.h"
#include "guidance/LinkLabel.h"
#include "guidance/ReadableColour.h"
#include "guidance/Wizard.h"
#include "shell/ReplaceConfirm.h"

#include <QFrame>
#include <QLabel>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace {

struct Drawn {
    QString Text;
    QColor Foreground;
    QColor Background;
    bool Bold = false;
};

// Each piece of a view's text with the colour it is drawn in and the colour behind it: its own
// background, else its table cell's, else the view's base; its own colour, else the view's text colour.
QList<Drawn> PiecesOf(QTextEdit* view) {
    QList<Drawn> pieces;
    const QColor base = view->palette().color(QPalette::Base);
    const QColor text = view->palette().color(QPalette::Text);
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        QColor behind = base;
        const QTextCursor place(block);
        if (QTextTable* table = place.currentTable()) {
            const QBrush cell = table->cellAt(place).format().background();
            if (cell.style() != Qt::NoBrush)
                behind = cell.color();
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QBrush background = format.background();
            const QBrush foreground = format.foreground();
            pieces.append({it.fragment().text(),
                           foreground.style() == Qt::NoBrush ? text : foreground.color(),
                           background.style() == Qt::NoBrush ? behind : background.color(),
                           format.fontWeight() == QFont::Bold});
        }
    }
    return pieces;
}

// Every text a window shows on a label or a flat button, with its colour and the colour behind it.
QList<Drawn> TextsOf(QWidget& window) {
    QList<Drawn> texts;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisible())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(control))
            text = label->text();
        else if (auto* button = qobject_cast<QToolButton*>(control); button && button->autoRaise())
            text = button->text();
        if (text.isEmpty() || text == QStringLiteral("*"))
            continue;
        const QPalette::ColorGroup group = control->isEnabled() ? QPalette::Active : QPalette::Disabled;
        if (group == QPalette::Disabled)
            continue; // a disabled link is greyed by the style, as every disabled text
        texts.append(
            {text, control->palette().color(group, control->foregroundRole()), BackgroundBehind(*control)});
    }
    return texts;
}

QString Describe(const Drawn& d) {
    return QStringLiteral("\"%1\" %2 on %3: %4:1")
        .arg(d.Text.left(20), d.Foreground.name(), d.Background.name())
        .arg(ContrastRatio(d.Foreground, d.Background), 0, 'f', 2);
}

void AllReadable(const QList<Drawn>& texts) {
    QVERIFY(!texts.isEmpty());
    for (const Drawn& d : texts)
        QVERIFY2(ContrastRatio(d.Foreground, d.Background) >= kReadableContrast, qPrintable(Describe(d)));
}

QPalette DarkPalette(const QColor& tip, const QColor& tipText, const QColor& link) {
    QPalette palette;
    const QColor window(49, 54, 59), text(239, 240, 241);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
        palette.setColor(role, window);
    palette.setColor(QPalette::Base, QColor(35, 38, 41));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Highlight, QColor(61, 174, 233));
    palette.setColor(QPalette::HighlightedText, QColor(20, 20, 20));
    palette.setColor(QPalette::Link, link);
    palette.setColor(QPalette::ToolTipBase, tip);
    palette.setColor(QPalette::ToolTipText, tipText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    return palette;
}

} // namespace

class DarkPaletteTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        light_ = QApplication::style()->standardPalette();
        QFETCH(QPalette, palette);
        // A theme gives the tips a palette of their own as well.
        QApplication::setPalette(palette);
        QToolTip::setPalette(palette);
    }

    void cleanup() {
        QApplication::setPalette(light_);
        QToolTip::setPalette(light_);
    }

    void theConfirmationViewsAreReadable_data() { Palettes(); }
    void theConfirmationViewsAreReadable() {
        QFETCH(bool, designedKept);
        TReplaceConfirmFrm dialog;
        QList<Drawn> found, replacement;
        WhenShown<TReplaceConfirmFrm>([&](TReplaceConfirmFrm& d) {
            found = PiecesOf(d.FoundWhatEdt);
            replacement = PiecesOf(d.BeReplacedWithEdt);
            d.reject();
        });
        // "前面 " is five bytes in the code page.
        dialog.ConfirmReplacement(ToCodePage("前面 old 后面"), 5, 3, "new", "/a.txt");
        AllReadable(found);
        AllReadable(replacement);
        // Context, occurrence, context: the occurrence stands out in red, its replacement in green.
        QCOMPARE(found.size(), 3);
        QCOMPARE(replacement.size(), 3);
        QCOMPARE(found[1].Text, QStringLiteral("old"));
        QVERIFY(found[1].Bold && found[1].Foreground.hslHue() == 0 &&
                found[1].Foreground.hslSaturation() > 0);
        QVERIFY(replacement[1].Bold && std::abs(replacement[1].Foreground.hslHue() - 120) <= 2);
        if (designedKept) {
            QCOMPARE(found[0].Foreground, QColor(Qt::black));
            QCOMPARE(replacement[1].Foreground, QColor(0, 128, 0));
        }
    }

    void theWizardIsReadable_data() { Palettes(); }
    void theWizardIsReadable() {
        QFETCH(bool, designedKept);
        QWidget mainWindow;
        TWizardFrm wizard(&mainWindow, nullptr);
        wizard.GoToStep(2);
        wizard.ShowWizard();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        const QList<Drawn> texts = TextsOf(wizard);
        AllReadable(texts);
        QVERIFY(wizard.NextLbl->isVisible() && wizard.PrevLbl->isVisible());
        if (designedKept)
            QCOMPARE(wizard.NextLbl->palette().color(QPalette::WindowText), QColor(Qt::blue));
    }

    void theAboutBoxIsReadable_data() { Palettes(); }
    void theAboutBoxIsReadable() {
        TAboutBox box(nullptr);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        AllReadable(TextsOf(box));
        // The designed white panel, and the close button dark on it, in every theme.
        QCOMPARE(BackgroundBehind(*box.SpeedButton1), QColor(Qt::white));
    }

    void theHelpPagesAreReadable_data() { Palettes(); }
    void theHelpPagesAreReadable() {
        QFETCH(bool, designedKept);
        QTemporaryDir program;
        QVERIFY(QFile::copy(QStringLiteral(SORVANE_BUILT_HELP_FILE), program.path() + "/sorvane.chm"));
        for (const char* topic : {"", "Folders.htm", "File Types.htm", "Strings.htm", "Options.htm"}) {
            ShowHelpFor(nullptr, CodePage(program.path() + "/"), "sorvane", topic);
            THelpViewerFrm* viewer = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* v = qobject_cast<THelpViewerFrm*>(window); v && v->isVisible())
                    viewer = v;
            QVERIFY(viewer);
            const QList<Drawn> pieces = PiecesOf(viewer->PageBrw);
            AllReadable(pieces);
            // The heading keeps its designed blue where it is readable.
            if (designedKept)
                QVERIFY(std::any_of(pieces.begin(), pieces.end(),
                                    [](const Drawn& d) { return d.Foreground == QColor(0x1f, 0x3f, 0x7f); }));
            viewer->close();
            QApplication::processEvents();
        }
    }

    void theToolBarTakesThePalettesWindowColour_data() { Palettes(); }
    void theToolBarTakesThePalettesWindowColour() {
        QFETCH(QPalette, palette);
        ShellFixture shell;
        shell.Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.Window.get()));
        const QImage picture = shell.Window->grab().toImage();
        // The right end of the tool bar, where no button lies.
        const QPoint place =
            shell.Window->ToolsPnl->mapTo(shell.Window.get(), QPoint(shell.Window->ToolsPnl->width() - 4, 4));
        const QColor seen = picture.pixelColor(place * picture.devicePixelRatio());
        // Hidden before it goes: a main window destroyed while shown still lays out its grids over the
        // batch it has already destroyed.
        shell.Window->hide();
        QCOMPARE(seen, palette.color(QPalette::Window));
    }

private:
    void Palettes() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("designedKept");
        QTest::newRow("light: the designed colours") << QApplication::style()->standardPalette() << true;
        QTest::newRow("dark, dark tips")
            << DarkPalette(QColor(49, 54, 59), QColor(239, 240, 241), QColor(41, 128, 185)) << false;
        QTest::newRow("dark, olive tips, a dark link colour")
            << DarkPalette(QColor(74, 74, 38), QColor(255, 255, 220), QColor(0, 0, 170)) << false;
    }

    QPalette light_;
};

SHELL_TEST_MAIN(DarkPaletteTest)
#include "DarkPaletteTest.moc"
