#include "ReplaceConfirm.h"

#include "DesignedFont.h"
#include "DialogLook.h"
#include "SizeGrip.h"
#include "WidgetText.h"
#include "engine/ModalAnswer.h"
#include "guidance/ReadableColour.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace {

QTextEdit* MakeView(QWidget* parent) {
    auto* view = new QTextEdit(parent);
    view->setReadOnly(true);
    // Never takes the focus, yet still scrolls: the context can be longer than the view.
    view->setFocusPolicy(Qt::NoFocus);
    view->setTextInteractionFlags(Qt::NoTextInteraction);
    view->setAcceptRichText(false);
    view->setLineWrapMode(QTextEdit::NoWrap);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = view->palette();
    const QColor base = palette.color(QPalette::Active, QPalette::ToolTipBase);
    // Black as designed while it is readable on the palette's tip colour, else the palette's tip text.
    const QColor text = ReadableOn(base, {Qt::black, palette.color(QPalette::Active, QPalette::ToolTipText),
                                          palette.color(QPalette::Active, QPalette::Text)});
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::Text, text);
    }
    view->setPalette(palette);
    return view;
}

// Laying out a line costs time by its length: a piece longer than this shows its two ends around "…"
// (an occurrence of a pasted megabyte would otherwise hold the dialog up for seconds).
constexpr qsizetype kLongestPiece = 64 * 1024;

// A piece of the context as the view shows it: every kind of line break as one break, NUL bytes, which
// a text view cannot show, as blanks, and a very long piece abridged.
QString ShownPiece(std::string_view bytes) {
    QString text = ShownText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar(0), QLatin1Char(' '));
    if (text.size() > kLongestPiece)
        text = text.left(kLongestPiece / 2) + QChar(0x2026) + text.right(kLongestPiece / 2);
    return text;
}

// Writes before + span + after in the view's text colour, regular, then makes the span bold in the
// designed colour, or a shade of it, that is readable on the view; where none is, the span is marked
// as the palette marks a selection.
void ShowWithSpan(QTextEdit* view, const QString& before, const QString& span, const QString& after,
                  const QColor& spanColour) {
    view->clear();
    QTextCursor cursor(view->document());
    const QPalette& palette = view->palette();
    QTextCharFormat plain;
    plain.setForeground(palette.color(QPalette::Text));
    plain.setFontWeight(QFont::Normal);
    cursor.insertText(before + span + after, plain);
    QTextCharFormat marked = plain;
    const QColor shade = SameHueReadableOn(palette.color(QPalette::Base), spanColour);
    if (shade.isValid()) {
        marked.setForeground(shade);
    } else {
        marked.setBackground(palette.color(QPalette::Highlight));
        marked.setForeground(palette.color(QPalette::HighlightedText));
    }
    marked.setFontWeight(QFont::Bold);
    cursor.setPosition(static_cast<int>(before.size()));
    cursor.setPosition(static_cast<int>(before.size() + span.size()), QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(marked);
    view->setTextCursor(QTextCursor(view->document()));
}

} // namespace

TReplaceConfirmFrm::TReplaceConfirmFrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      anchors_(QSize(678, 450)) {
    setWindowTitle(QStringLiteral("替换确认"));
    setFont(DesignedFont());
    resize(678, 450);

    Label3 = new QLabel(QStringLiteral("文件:"), this);
    Label3->move(7, 7);
    FileNameLbl = new QLabel(this);
    FileNameLbl->setTextFormat(Qt::PlainText);
    QFont bold = font();
    bold.setBold(true);
    FileNameLbl->setFont(bold);
    FileNameLbl->setGeometry(47, 7, 620, 14);
    StringFoundLbl = new QLabel(QStringLiteral("找到的字符串:"), this);
    StringFoundLbl->move(6, 28);
    FoundWhatEdt = MakeView(this);
    FoundWhatEdt->setGeometry(5, 44, 668, 161);
    ReplaceWithLbl = new QLabel(QStringLiteral("替换为:"), this);
    ReplaceWithLbl->move(6, 217);
    BeReplacedWithEdt = MakeView(this);
    BeReplacedWithEdt->setGeometry(5, 233, 668, 161);
    Label4 = new QLabel(QStringLiteral("您要替换这个?"), this);
    Label4->setFont(bold);
    Label4->setGeometry(11, 400, 300, 14);

    struct {
        QPushButton*& Button;
        const char16_t* Caption;
        int Left;
        int Answer;
    } buttons[] = {{YesBtn, u"是", 9, AnswerYes},
                   {YesToAllBtn, u"全是", 125, AnswerYesToAll},
                   {NoBtn, u"否", 241, AnswerNo},
                   {CancelBtn, u"取消", 357, AnswerCancel}};
    for (auto& b : buttons) {
        b.Button = new QPushButton(QString::fromUtf16(b.Caption), this);
        b.Button->setGeometry(b.Left, 420, 113, 25);
        const int answer = b.Answer;
        connect(b.Button, &QPushButton::clicked, this, [this, answer] { done(answer); });
        anchors_.Add(b.Button, AnchorEdge::LeftBottom);
    }
    setTabOrder(YesBtn, YesToAllBtn);
    setTabOrder(YesToAllBtn, NoBtn);
    setTabOrder(NoBtn, CancelBtn);

    anchors_.Add(FoundWhatEdt, AnchorEdge::Left | AnchorEdge::Top | AnchorEdge::Right);
    anchors_.Add(BeReplacedWithEdt, AnchorEdge::Left | AnchorEdge::Top | AnchorEdge::Right);
    anchors_.Add(FileNameLbl, AnchorEdge::Left | AnchorEdge::Top | AnchorEdge::Right);
    anchors_.Add(Label4, AnchorEdge::LeftBottom);

    SizeGrip1 = new TSizeGrip(this);

    // FormCreate: the smallest size.
    setMinimumSize(ClientSizeOf(500, 250));
    FormResize();
}

int TReplaceConfirmFrm::ConfirmReplacement(const std::string& context, std::size_t offset, std::size_t length,
                                           const std::string& replaceText, const std::string& fileName) {
    offset = std::min(offset, context.size());
    length = std::min(length, context.size() - offset);
    const std::string_view all(context);
    const QString before = ShownPiece(all.substr(0, offset));
    const QString found = ShownPiece(all.substr(offset, length));
    const QString after = ShownPiece(all.substr(offset + length));

    ShowWithSpan(FoundWhatEdt, before, found, after, QColor(255, 0, 0));
    ShowWithSpan(BeReplacedWithEdt, before, ShownPiece(replaceText), after, QColor(0, 128, 0));
    FileNameLbl->setText(ShownText(fileName));

    YesBtn->setFocus();
    return exec();
}

void TReplaceConfirmFrm::reject() {
    done(AnswerCancel);
}

void TReplaceConfirmFrm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TReplaceConfirmFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TReplaceConfirmFrm::FormResize() {
    anchors_.Apply(size());
    const int viewHeight = (OuterHeight(*this) - 130) / 2 - 15;
    FoundWhatEdt->resize(FoundWhatEdt->width(), viewHeight);
    ReplaceWithLbl->move(ReplaceWithLbl->x(), FoundWhatEdt->y() + viewHeight + 9);
    BeReplacedWithEdt->setGeometry(BeReplacedWithEdt->x(), FoundWhatEdt->y() + viewHeight + 25,
                                   BeReplacedWithEdt->width(), viewHeight);
}
