/*
 * Checks how messages with a "don't show again" box are keyed, remembered and displayed. The first
 * tests compare value names built from a message, an owner name and a title. The next ones ask
 * whether a message is wanted, suppress it and ask again, against a preferences file on disk. The
 * last ones open the dialog through ShowAndAnswer, where a timer answers it while the show call
 * blocks. A silenced message stays silenced in the store, so every test gets a new temporary
 * configuration folder.
 */
#include "guidance/StickyMessage.h"
#include "batch/ApplicationKeyName.h"
#include "guidance/StickyForm.h"
#include "platform/CodePage.h"
#include "platform/PreferencesStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Value names are worked out on code page bytes, so Chinese literals in the UTF-8 source are
// converted first.
std::string Cp(const char* utf8) {
    return ToCodePage(utf8);
}

enum class CloseBy { OkButton, EnterKey, CloseBox };

// What a shown sticky dialog looked like, and how the test answered it.
struct ShownForm {
    // Stays false when no dialog came up, which is how a test recognises a silenced message.
    bool Shown = false;
    QString Caption;
    QString Text;
};

} // namespace

class StickyMessageTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Qt Test calls this before every test function and every data row, so no row sees what an
        // earlier one stored.
        config_ = std::make_unique<QTemporaryDir>();
        QVERIFY(config_->isValid());
        qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
    }

    void cleanup() {
        qunsetenv("XDG_CONFIG_HOME");
        config_.reset();
    }

    void theStartupTipOfTheMainWindowKeepsFourBytesOfItsFirstLine() {
        // A Chinese character takes two bytes in the code page and bytes are kept or dropped
        // singly. Those above 175 go, so of the whole first line only three trail bytes and the
        // full stop remain.
        QCOMPARE(StickyValueName(StartupTipText(), "SorvaneFrm"),
                 std::string("Sorvane.SorvaneFrm:\xA8\xA5\xA8."));
        QCOMPARE(StickyValueName(StartupTipText(), NoOwnerName), std::string("Sorvane.NoForm:\xA8\xA5\xA8."));
    }

    void messagesThatShareAValueName_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::newRow("differing after the first line feed")
            << QByteArray("Tip one.\nmore") << QByteArray("Tip one.\nother");
        // Both reduce to "tipone.": spaces go wherever they stand, not just at the ends.
        QTest::newRow("differing in spaces") << QByteArray("Tip one.") << QByteArray(" Tip  one . ");
        QTest::newRow("differing in the case of A to Z") << QByteArray("Tip One.") << QByteArray("TIP one.");
        // Both bytes of each Chinese character here lie above 175, so either text leaves just
        // "tip".
        QTest::newRow("differing in bytes beyond 175")
            << QByteArray::fromStdString(Cp("提示 Tip")) << QByteArray::fromStdString(Cp("说明 Tip"));
        // The 48 x's fill the key, so the differing tails never reach it.
        QTest::newRow("agreeing in the first 48 kept bytes")
            << QByteArray(48, 'x').append("tail one") << QByteArray(48, 'x').append("tail two");
        // The cut has to come before the spaces are dropped: 250 spaces and "abcde" make 255
        // bytes, which loses the "f". Dropping spaces first would leave "abcdef" against "abcde",
        // two different keys.
        QTest::newRow("the first line cut at 255 bytes")
            << QByteArray(250, ' ').append("abcdef") << QByteArray(250, ' ').append("abcde");
    }
    void messagesThatShareAValueName() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QCOMPARE(StickyValueName(first.toStdString(), "SorvaneFrm"),
                 StickyValueName(second.toStdString(), "SorvaneFrm"));
    }

    void messagesThatAreAskedAboutApart() {
        const std::string tip = StartupTipText();
        QVERIFY(StickyValueName(tip, "SorvaneFrm") != StickyValueName(tip, "WizardFrm"));
        QVERIFY(StickyValueName(tip, "SorvaneFrm") != StickyValueName(tip, NoOwnerName));
        // The title loses its space but keeps its capitals, unlike the message part, which is
        // lowercased.
        QCOMPARE(StickyValueName(tip, "SorvaneFrm", "Other Title"),
                 std::string("OtherTitle.SorvaneFrm:\xA8\xA5\xA8."));
        QVERIFY(StickyValueName("Tip one.", "SorvaneFrm") != StickyValueName("Tip two.", "SorvaneFrm"));
        // Without a line feed the whole text is the key.
        QCOMPARE(StickyValueName("Whole text", "F"), std::string("Sorvane.F:wholetext"));
    }

    void silencingIsOneEmptyValueInTheCommonGroup() {
        const QString file = QString::fromStdString(ToUtf8(PreferencesFilePath(ApplicationKeyName())));
        // Proves the folder starts empty, so the later existence check can only be met by the
        // question itself.
        QVERIFY(!QFile::exists(file));
        const StickyAnswer answer = StickyMessageWanted(StartupTipText(), "SorvaneFrm");
        QVERIFY(answer.Wanted);
        QVERIFY(QFile::exists(file)); // asking creates the key
        QCOMPARE(answer.StickyValueName, StickyValueName(StartupTipText(), "SorvaneFrm"));

        SuppressStickyMessage(answer.StickyValueName);
        QVERIFY(!StickyMessageWanted(StartupTipText(), "SorvaneFrm").Wanted);
        // Silencing holds for one owner only; the same text under another form is still wanted.
        QVERIFY(StickyMessageWanted(StartupTipText(), "WizardFrm").Wanted);

        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The colon and the high bytes are stored as percent escapes, while the full stop stays as
        // it is. Comparing the whole file also shows that asking for WizardFrm left no value
        // behind.
        QCOMPARE(stored.readAll(), QByteArray("[Common]\nSorvane.SorvaneFrm%3A%A8%A5%A8.=\n"));
    }

    void silencingOneOfTwoMessagesWithOneKeySilencesBoth() {
        SuppressStickyMessage(StickyMessageWanted("Tip one.\nfirst text", "SorvaneFrm").StickyValueName);
        // Both first lines reduce to "tipone.", so the second message is never offered although
        // its text differs.
        QVERIFY(!StickyMessageWanted("TIP ONE.\nsecond text", "SorvaneFrm").Wanted);
    }

    void anUnusableStoreShowsTheMessageAndSilencesNothing() {
        // A regular file where the Harrowick folder should be.
        QFile blocker(config_->filePath(QStringLiteral("Harrowick")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const StickyAnswer answer = StickyMessageWanted(StartupTipText(), "SorvaneFrm");
        QVERIFY(answer.Wanted);
        SuppressStickyMessage(answer.StickyValueName);
        QVERIFY(StickyMessageWanted(StartupTipText(), "SorvaneFrm").Wanted);
    }

    void theDialogIsLaidOutAsDesigned() {
        TStickyForm form;
        QCOMPARE(form.size(), QSize(397, 125));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog, so the fixed
        // positions below stay valid.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(form.Text->geometry(), QRect(8, 8, 383, 51));
        // Plain text keeps a message containing markup characters from being rendered as rich
        // text.
        QCOMPARE(form.Text->textFormat(), Qt::PlainText);
        QCOMPARE(form.Bevel1->geometry().topLeft(), QPoint(7, 66));
        QCOMPARE(form.Bevel1->width(), 384);
        QCOMPARE(form.Bevel1->frameShape(), QFrame::HLine);
        QCOMPARE(form.DontShowChk->text(), QStringLiteral("不再显示这条消息"));
        QCOMPARE(form.DontShowChk->pos(), QPoint(8, 75));
        QVERIFY(!form.DontShowChk->isChecked());
        QCOMPARE(form.OkBtn->text(), QStringLiteral("确定"));
        QCOMPARE(form.OkBtn->pos(), QPoint(161, 95));
        QVERIFY(form.OkBtn->isDefault());
        QCOMPARE(form.font().pixelSize(), 12);
        const Qt::WindowFlags flags = form.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }

    void theMessageShowsInTheDialogCentredOnTheScreen() {
        QWidget owner;
        owner.setObjectName(QStringLiteral("SorvaneFrm"));
        // A small owner near the corner has its centre around (109, 59), so a dialog centred on
        // the owner instead of the screen would fail the last check.
        owner.setGeometry(10, 10, 200, 100);
        owner.show();
        QPoint centre;
        const ShownForm shown = ShowAndAnswer(StartupTipText(), &owner, false, CloseBy::OkButton, &centre);
        QVERIFY(shown.Shown);
        QCOMPARE(shown.Caption, QStringLiteral("Sorvane"));
        // The dialog gets the full text with its line breaks, although only the first line goes
        // into the key.
        QCOMPARE(
            shown.Text,
            QStringLiteral("设定所有设置的最简单方法是采用向导.\n\n请从主菜单中[文件|新建|向导...]启动它."));
        QCOMPARE(centre, owner.screen()->availableGeometry().center());
    }

    void anUntickedBoxShowsTheMessageAgain_data() {
        // Passed as int because a test data column needs a type known to Qt's meta-type system.
        QTest::addColumn<int>("closeBy");
        QTest::newRow("closed by OK") << int(CloseBy::OkButton);
        QTest::newRow("closed by Enter") << int(CloseBy::EnterKey);
        QTest::newRow("closed by the close box") << int(CloseBy::CloseBox);
    }
    void anUntickedBoxShowsTheMessageAgain() {
        QFETCH(int, closeBy);
        QVERIFY(ShowAndAnswer("Tip.", nullptr, false, CloseBy(closeBy)).Shown);
        // The second showing is the actual check; OK merely closes it.
        QVERIFY(ShowAndAnswer("Tip.", nullptr, false, CloseBy::OkButton).Shown);
    }

    void aTickedBoxSilencesTheMessageHoweverTheDialogCloses_data() {
        // Runs the same three ways of closing, so both tests cover identical rows.
        anUntickedBoxShowsTheMessageAgain_data();
    }
    void aTickedBoxSilencesTheMessageHoweverTheDialogCloses() {
        QFETCH(int, closeBy);
        QVERIFY(ShowAndAnswer("Tip.", nullptr, true, CloseBy(closeBy)).Shown);
        // A message shown without an owner is stored under NoOwnerName, so the question must use
        // that name too.
        QVERIFY(!StickyMessageWanted("Tip.", NoOwnerName).Wanted);
        QVERIFY(!ShowAndAnswer("Tip.", nullptr, false, CloseBy::OkButton).Shown);
    }

private:
    // Shows the message and answers the dialog, if one comes, once the modal loop runs.
    ShownForm ShowAndAnswer(const std::string& message, QWidget* owner, bool tick, CloseBy closeBy,
                            QPoint* centre = nullptr) {
        ShownForm shown;
        // Declared after the result it writes to, so it is destroyed first and cannot fire into a
        // dead variable.
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* form = qobject_cast<TStickyForm*>(QApplication::activeModalWidget());
            // The dialog may not be up yet; returning leaves the timer running, and the next tick
            // looks again.
            if (!form || !form->isVisible())
                return;
            // Stopped before anything else, so a later tick cannot answer the same dialog twice.
            answer.stop();
            shown.Shown = true;
            // Everything is read before the dialog is closed, while the form certainly still
            // exists.
            shown.Caption = form->windowTitle();
            shown.Text = form->Text->text();
            if (centre)
                *centre = form->frameGeometry().center();
            form->DontShowChk->setChecked(tick);
            switch (closeBy) {
            case CloseBy::OkButton:
                form->OkBtn->click();
                break;
            case CloseBy::EnterKey:
                QTest::keyClick(form, Qt::Key_Return);
                break;
            case CloseBy::CloseBox:
                form->close();
                break;
            }
        });
        // Must start before the call below, which blocks in the dialog's modal loop until the
        // timer closes it.
        answer.start();
        ShowStickyMessage(message, owner);
        return shown;
    }

    std::unique_ptr<QTemporaryDir> config_;
};

QTEST_MAIN(StickyMessageTest)
#include "StickyMessageTest.moc"
