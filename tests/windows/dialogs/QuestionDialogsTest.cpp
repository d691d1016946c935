/*
 * Runs the replacement confirmation and the four-button question as real dialogs, clicking and
 * typing in them as a user would. Both calls block until the dialog is answered, so a test first
 * hands WhenShown a handler, then makes the call, and compares results once it has returned. The
 * handler copies what the dialog shows into the test's locals and then answers, which is what lets
 * the call return. One test goes further and lets the engine's replacing loop ask its questions
 * through the dialog, checking that the answers shape the buffer.
 */
#include "DialogDriving.h"

#include "engine/ModalAnswer.h"
#include "engine/ReplaceInBuffer.h"
#include "support/ScriptedRunServices.h"
#include "platform/CodePage.h"
#include "shell/Continue.h"
#include "shell/ReplaceConfirm.h"

#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <cstdlib>

namespace {

// The characters of a view drawn bold in a colour of the hue (in degrees), and where they start (line
// breaks, having no format of their own, are left out); every other character must be regular, in the
// view's text colour. The shade of the hue follows the theme, so that the span stays readable.
struct Span {
    // Stays -1 when no character has the hue, which is what a replacement by nothing expects of
    // the lower view.
    int Start = -1;
    QString Text;
    bool OthersPlain = true;
};

// Visits the fragments block by block, a fragment being a run of characters with one format. Start
// is a position in the whole document, where a line break counts as one character, while Text
// joins the fragments alone. In "a\nB\nc" with a green B, Start is 2 and Text is "B".
Span SpanOf(QTextEdit* view, int hue) {
    Span span;
    const QColor text = view->palette().color(QPalette::Text);
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QColor colour = format.foreground().color();
            // The saturation test has to stay: Qt gives colours without a hue, such as black or
            // grey, the hue -1, which is within 2 of red's 0, so bold black text would otherwise
            // pass for red.
            if (format.fontWeight() == QFont::Bold && colour.hslSaturation() > 0 &&
                std::abs(colour.hslHue() - hue) <= 2) {
                // Only the first matching fragment sets the start; later ones just add their text,
                // so a span split over several fragments still comes out as one.
                if (span.Start < 0)
                    span.Start = fragment.position();
                span.Text += fragment.text();
            } else if (colour != text || format.fontWeight() == QFont::Bold) {
                // Reached by bold text of another hue or none, and by regular text in any colour
                // but the view's own.
                span.OthersPlain = false;
            }
        }
    }
    return span;
}

// Degrees on the HSL colour wheel, as QColor::hslHue reports them.
constexpr int kRed = 0;
constexpr int kGreen = 120;

// Services that put the engine's questions to the real dialogs, as the main window does.
class DialogServices : public ScriptedRunServices {
public:
    // The dialog is captured by reference and reused for each confirmation, so it must outlive the
    // services. The test below declares it first, so that it is destroyed last.
    explicit DialogServices(TReplaceConfirmFrm& confirm) {
        AnswerConfirmation = [&confirm](const std::string& context, std::size_t offset, std::size_t length,
                                        const std::string& replaceText, const std::string& fileName) {
            return confirm.ConfirmReplacement(context, offset, length, replaceText, fileName);
        };
        // The leading :: selects the global function even if the class has a member of the same
        // name in scope.
        AnswerContinue = [](const std::string& question, const std::string& c1, const std::string& c2,
                            const std::string& c3, const std::string& c4) {
            return ::AskContinue(nullptr, question, c1, c2, c3, c4);
        };
        // Lets waiting events be delivered whenever the engine pauses to pump messages in the
        // middle of a run.
        OnPumpMessages = [] { QCoreApplication::processEvents(); };
    }
    // Cast to int because QCOMPARE wants both sides of the same type, and the data column is an
    // int.
    int Confirmations() const { return static_cast<int>(CallCount("ConfirmReplacement")); }
};

using ConfirmButton = QPushButton* TReplaceConfirmFrm::*;

// Answers the next confirmations in turn by clicking the given buttons.
void ClickInTurn(std::vector<ConfirmButton> buttons, bool* missed) {
    // Ends the recursion. Once the list is used up no further handler is registered, so a
    // confirmation beyond it would find nobody to click.
    if (buttons.empty())
        return;
    // The list is captured by value, since this call has returned and its parameter is gone by the
    // time the dialog shows.
    WhenShown<TReplaceConfirmFrm>(
        [buttons, missed](TReplaceConfirmFrm& d) {
            // The handler for the next confirmation is registered before this click, because the
            // click lets the engine run on to its next question, and the handler must be waiting
            // by then.
            ClickInTurn(std::vector<ConfirmButton>(buttons.begin() + 1, buttons.end()), missed);
            // The call to front() binds tighter than .*, so the first member pointer is fetched
            // and then applied to the dialog that is showing.
            QTest::mouseClick(d.*buttons.front(), Qt::LeftButton);
        },
        missed);
}

} // namespace

// Qt Test runs the private slots. A slot named like another with _data added fills that one's
// table, and init and cleanup then surround each row, so the guard is restarted for each of them.
class QuestionDialogsTest : public QObject {
    Q_OBJECT

    HangGuard guard_;

private slots:
    // Sends Qt's standard writable locations to test directories, so that the user's own settings
    // stay untouched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { guard_.Start(); }
    void cleanup() { QVERIFY2(!guard_.Stop(), "a dialog was left open"); }

    // Offset and length count bytes of the context in the code page, as the engine does; foundAt
    // and replacementAt count characters in the views.
    void confirmationShowsBothSpans_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("found");
        QTest::addColumn<int>("foundAt");
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<int>("replacementAt");
        QTest::newRow("in the middle") << "one two three" << 4 << 3 << "2"
                                       << "one two three" << 4 << "one 2 three" << 4;
        // Each of the two Chinese characters takes two bytes and the space one, so byte offset 5
        // is character 3.
        QTest::newRow("Chinese before it counts in characters, not bytes")
            << "甲乙 two 丙" << 5 << 3 << "二"
            << "甲乙 two 丙" << 3 << "甲乙 二 丙" << 3;
        // The bytes before b are a, \r and \n, hence offset 3; the view holds the line break as
        // one character, hence position 2.
        QTest::newRow("a line break before it is one character") << "a\r\nb\r\nc" << 3 << 1 << "B"
                                                                 << "a\nb\nc" << 2 << "a\nB\nc" << 2;
        QTest::newRow("at the start") << "xyz" << 0 << 1 << "XX"
                                      << "xyz" << 0 << "XXyz" << 0;
        QTest::newRow("at the end") << "xyz" << 2 << 1 << "ZZ"
                                    << "xyz" << 2 << "xyZZ" << 2;
        // With nothing inserted there is nothing to colour, so the lower view has no span and its
        // start is -1.
        QTest::newRow("replaced by nothing") << "a-b" << 1 << 1 << ""
                                             << "a-b" << 1 << "ab" << -1;
    }
    void confirmationShowsBothSpans() {
        QFETCH(QString, context);
        QFETCH(int, offset);
        QFETCH(int, length);
        QFETCH(QString, replacement);
        QFETCH(QString, found);
        QFETCH(int, foundAt);
        QFETCH(QString, replaced);
        QFETCH(int, replacementAt);
        TReplaceConfirmFrm dialog;
        Span red, green;
        QString foundText, replacedText, fileShown;
        bool caretAtStart = false;
        // Everything is read while the dialog is up, before the click on No ends the call.
        WhenShown<TReplaceConfirmFrm>([&](TReplaceConfirmFrm& d) {
            red = SpanOf(d.FoundWhatEdt, kRed);
            green = SpanOf(d.BeReplacedWithEdt, kGreen);
            foundText = d.FoundWhatEdt->toPlainText();
            replacedText = d.BeReplacedWithEdt->toPlainText();
            fileShown = d.FileNameLbl->text();
            // Colouring a span may move a cursor or select text; the user should see both texts
            // from their start, with no selection over the colours.
            caretAtStart = d.FoundWhatEdt->textCursor().position() == 0 &&
                           !d.FoundWhatEdt->textCursor().hasSelection() &&
                           d.BeReplacedWithEdt->textCursor().position() == 0;
            QTest::mouseClick(d.NoBtn, Qt::LeftButton);
        });
        // Converted before the call because offset and length refer to these bytes and not to the
        // QString's characters.
        const std::string bytes = ToCodePage(context.toStdString());
        QCOMPARE(dialog.ConfirmReplacement(bytes, offset, length, ToCodePage(replacement.toStdString()),
                                           ToCodePage("/文件/a.txt")),
                 int(AnswerNo));
        QCOMPARE(foundText, found);
        QCOMPARE(replacedText, replaced);
        QCOMPARE(red.Start, foundAt);
        // The expected length is counted from the bytes: the occurrence is cut out in the code
        // page, converted back and measured in characters. In the Chinese row bytes 5 to 7 are
        // "two", so the span is found.mid(3, 3).
        QCOMPARE(red.Text,
                 found.mid(foundAt, QString::fromStdString(ToUtf8(bytes.substr(offset, length))).size()));
        QCOMPARE(green.Start, replacementAt);
        QCOMPARE(green.Text, replacement);
        QVERIFY(red.OthersPlain);
        QVERIFY(green.OthersPlain);
        QVERIFY(caretAtStart);
        QCOMPARE(fileShown, QStringLiteral("/文件/a.txt"));
    }

    // An occurrence this long is abridged in the view to its first and last 32 K characters with
    // an ellipsis between them, while the text around it stays.
    void aMegabyteOccurrenceIsShownByItsEnds() {
        const std::string occurrence = "<" + std::string(1 << 20, 'x') + ">";
        TReplaceConfirmFrm dialog;
        Span red;
        WhenShown<TReplaceConfirmFrm>([&](TReplaceConfirmFrm& d) {
            red = SpanOf(d.FoundWhatEdt, kRed);
            d.close();
        });
        dialog.ConfirmReplacement("a " + occurrence + " b", 2, occurrence.size(), "y", "f");
        QCOMPARE(red.Start, 2);
        // 32768 characters from the front, one ellipsis and 32768 from the back make 65537, which
        // puts the ellipsis (U+2026) at index 32768.
        QCOMPARE(red.Text.size(), 64 * 1024 + 1);
        QVERIFY(red.Text.startsWith(QStringLiteral("<xxx")));
        QVERIFY(red.Text.endsWith(QStringLiteral("xxx>")));
        QCOMPARE(red.Text[32 * 1024], QChar(0x2026));
    }

    void eachAnswerOfTheConfirmation_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::newRow("是") << "yes" << int(AnswerYes);
        QTest::newRow("全是") << "yes to all" << int(AnswerYesToAll);
        QTest::newRow("否") << "no" << int(AnswerNo);
        QTest::newRow("取消") << "cancel" << int(AnswerCancel);
        QTest::newRow("the close box cancels") << "close box" << int(AnswerCancel);
        QTest::newRow("Enter answers the focused 是") << "enter" << int(AnswerYes);
        QTest::newRow("Esc does nothing, a button still answers") << "escape" << int(AnswerNo);
    }
    // Each row answers in one way and expects the value ConfirmReplacement returns for it. The
    // branches compare plain strings, so a new row with an unknown word would fall through to the
    // Esc case.
    void eachAnswerOfTheConfirmation() {
        QFETCH(QString, how);
        QFETCH(int, answer);
        TReplaceConfirmFrm dialog;
        WhenShown<TReplaceConfirmFrm>([&](TReplaceConfirmFrm& d) {
            if (how == "yes")
                QTest::mouseClick(d.YesBtn, Qt::LeftButton);
            else if (how == "yes to all")
                QTest::mouseClick(d.YesToAllBtn, Qt::LeftButton);
            else if (how == "no")
                QTest::mouseClick(d.NoBtn, Qt::LeftButton);
            else if (how == "cancel")
                QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
            else if (how == "close box")
                d.close();
            else if (how == "enter")
                QTest::keyClick(d.YesBtn, Qt::Key_Return);
            else {
                // Esc must leave the dialog open. The click on No then shows that the result comes
                // from the button, as a late effect of Esc would give Cancel. A failed check here
                // leaves only the handler, with the dialog still open.
                QTest::keyClick(d.YesBtn, Qt::Key_Escape);
                QVERIFY(d.isVisible());
                QTest::mouseClick(d.NoBtn, Qt::LeftButton);
            }
        });
        QCOMPARE(dialog.ConfirmReplacement("abc", 1, 1, "x", "f"), answer);
    }

    // Notes the focused widget before each Tab. Four buttons need five steps, the last one showing
    // that the focus wraps round to the first.
    void confirmationFocusAndTabOrder() {
        TReplaceConfirmFrm dialog;
        QList<QWidget*> order;
        WhenShown<TReplaceConfirmFrm>([&](TReplaceConfirmFrm& d) {
            // Without an active window focusWidget() may be null, and there would be no widget to
            // send the Tab to.
            QVERIFY(QTest::qWaitForWindowActive(&d));
            for (int i = 0; i < 5; ++i) {
                order << QApplication::focusWidget();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            d.close();
        });
        dialog.ConfirmReplacement("abc", 1, 1, "x", "f");
        QCOMPARE(order, (QList<QWidget*>{dialog.YesBtn, dialog.YesToAllBtn, dialog.NoBtn, dialog.CancelBtn,
                                         dialog.YesBtn}));
    }

    // Going from the first size to the smallest takes 477 - 250 = 227 pixels of height. Each view
    // gives up 113 of them, from 158 to 45, and the odd pixel is lost in the halving.
    void confirmationViewsShareTheHeight() {
        TReplaceConfirmFrm dialog;
        dialog.show();
        QCOMPARE(dialog.size() + QSize(8, 27), QSize(686, 477));
        QCOMPARE(dialog.FoundWhatEdt->height(), 158);
        QCOMPARE(dialog.BeReplacedWithEdt->height(), 158);
        // Asks for less than the minimum, so the dialog stops at its smallest size.
        dialog.resize(100, 100);
        QCOMPARE(dialog.size() + QSize(8, 27), QSize(500, 250));
        QCOMPARE(dialog.FoundWhatEdt->height(), 45);
        QCOMPARE(dialog.BeReplacedWithEdt->y(), 44 + 45 + 25);
        QCOMPARE(dialog.ReplaceWithLbl->y(), 44 + 45 + 9);
        QCOMPARE(dialog.BeReplacedWithEdt->height(), 45);
        QCOMPARE(dialog.height() - dialog.YesBtn->y(), 450 - 420); // the buttons keep to the bottom
        QCOMPARE(dialog.FoundWhatEdt->width(), dialog.width() - 10);
    }

    void answersReachTheEngine_data() {
        QTest::addColumn<std::vector<ConfirmButton>>("clicks");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("confirmations");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<long long>("replacements");
        using F = TReplaceConfirmFrm;
        // Five occurrences, five questions: the first and third are replaced, the others kept.
        QTest::newRow("yes and no each for one occurrence")
            << std::vector<ConfirmButton>{&F::YesBtn, &F::NoBtn, &F::YesBtn, &F::NoBtn, &F::NoBtn}
            << "b a b a a" << 5 << false << 2LL;
        // The first a is kept by No; the second answer covers itself and the three after it, so
        // two questions lead to four replacements.
        QTest::newRow("yes to all asks no more")
            << std::vector<ConfirmButton>{&F::NoBtn, &F::YesToAllBtn} << "a b b b b" << 2 << false << 4LL;
        QTest::newRow("cancel stops the run and keeps what was replaced")
            << std::vector<ConfirmButton>{&F::YesBtn, &F::CancelBtn} << "b a a a a" << 2 << true << 1LL;
    }
    // Runs the engine itself over "a a a a a" with the dialog answering, then checks the buffer,
    // the number of questions, the stop flag and the count of replacements against each other.
    void answersReachTheEngine() {
        QFETCH(std::vector<ConfirmButton>, clicks);
        QFETCH(QString, result);
        QFETCH(int, confirmations);
        QFETCH(bool, stopped);
        QFETCH(long long, replacements);
        TReplaceConfirmFrm dialog;
        DialogServices services(dialog);
        RunState state;
        state.Reset(true);
        std::string buffer = "a a a a a";
        long long occurrences = 0, replaced = 0;
        bool missed = false;
        // Has to come before the run, as ReplaceInBuffer returns only when its last question has
        // been answered. The one flag is passed down the whole chain of handlers.
        ClickInTurn(clicks, &missed);
        ReplaceInBuffer(buffer, "a", "b", "", "/f.txt", occurrences, replaced, state, services);
        QVERIFY(!missed);
        QCOMPARE(QString::fromStdString(buffer), result);
        QCOMPARE(services.Confirmations(), confirmations);
        QCOMPARE(state.StopRequested, stopped);
        QCOMPARE(replaced, replacements);
    }

    void aQuestionHidesTheButtonsWithoutCaption() {
        QList<bool> visible;
        QList<QRect> places;
        QString text;
        QRect designed[4];
        WhenShown<TContinueFrm>([&](TContinueFrm& d) {
            for (QPushButton* b : {d.Button1Btn, d.Button2Btn, d.Button3Btn, d.Button4Btn}) {
                visible << b->isVisible();
                places << b->geometry();
            }
            text = d.StaticText1->text();
            QTest::mouseClick(d.Button3Btn, Qt::LeftButton);
        });
        // A second dialog that is not shown supplies the places the buttons were designed for.
        // Index 1 is left out, since the second button is the hidden one.
        TContinueFrm fresh;
        designed[0] = fresh.Button1Btn->geometry();
        designed[2] = fresh.Button3Btn->geometry();
        designed[3] = fresh.Button4Btn->geometry();
        // The empty second caption hides that button without moving the others, and the third
        // still answers No: an answer belongs to its button, not to its place among the visible
        // ones.
        const int answer = AskContinue(nullptr, ToCodePage("文件 <b>a.exe</b> 不是文本文件.\n要替换吗?"),
                                       ToCodePage("在这个文件进行替换"), "", ToCodePage("跳过这个文件"),
                                       ToCodePage("全部取消"));
        QCOMPARE(answer, int(AnswerNo));
        QCOMPARE(visible, (QList<bool>{true, false, true, true}));
        QCOMPARE(places[0], designed[0]);
        QCOMPARE(places[2], designed[2]);
        QCOMPARE(places[3], designed[3]);
        // text() returns what was set, so this checks that the tags and the line break reach the
        // label unaltered.
        QCOMPARE(text, QStringLiteral("文件 <b>a.exe</b> 不是文本文件.\n要替换吗?"));
    }

    void eachAnswerOfAQuestion_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::newRow("upper left") << "1" << int(AnswerYes);
        QTest::newRow("upper right") << "2" << int(AnswerYesToAll);
        QTest::newRow("lower left") << "3" << int(AnswerNo);
        QTest::newRow("lower right") << "4" << int(AnswerCancel);
        QTest::newRow("the close box cancels") << "close" << int(AnswerCancel);
        // Button 2 is clicked after Esc, so its answer and not Cancel must come back.
        QTest::newRow("Esc does nothing") << "escape" << int(AnswerYesToAll);
    }
    void eachAnswerOfAQuestion() {
        QFETCH(QString, how);
        QFETCH(int, answer);
        WhenShown<TContinueFrm>([&](TContinueFrm& d) {
            QPushButton* buttons[] = {d.Button1Btn, d.Button2Btn, d.Button3Btn, d.Button4Btn};
            if (how == "close") {
                d.close();
            } else if (how == "escape") {
                QTest::keyClick(d.Button1Btn, Qt::Key_Escape);
                QVERIFY(d.isVisible());
                QTest::mouseClick(d.Button2Btn, Qt::LeftButton);
            } else {
                // The rows name the buttons from 1, the array counts from 0: "3" clicks
                // buttons[2].
                QTest::mouseClick(buttons[how.toInt() - 1], Qt::LeftButton);
            }
        });
        QCOMPARE(AskContinue(nullptr, "?", "a", "b", "c", "d"), answer);
    }

    void aQuestionsFocusAndTabOrder() {
        QList<int> order; // 1 to 4: which button had the focus
        WhenShown<TContinueFrm>([&](TContinueFrm& d) {
            const QList<QWidget*> buttons{d.Button1Btn, d.Button2Btn, d.Button3Btn, d.Button4Btn};
            QVERIFY(QTest::qWaitForWindowActive(&d));
            for (int i = 0; i < 5; ++i) {
                // indexOf gives -1 for a widget outside the list, so a focus elsewhere would be
                // noted as 0.
                order << buttons.indexOf(QApplication::focusWidget()) + 1;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            d.close();
        });
        AskContinue(nullptr, "?", "a", "b", "c", "d");
        // Tab goes from the upper left down to the lower left, across to the lower right, up to
        // the upper right and back to the start.
        QCOMPARE(order, (QList<int>{1, 3, 4, 2, 1}));
    }
};

// The generated .moc is included below because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_MAIN(QuestionDialogsTest)
#include "QuestionDialogsTest.moc"
