/*
 * Edits one file mask with an optional description. SetFields puts both into the line edits; done
 * passes each attempt to close through FormCloseQuery, which trims the mask and, for OK, checks
 * both fields. Mask and Description return the stored copies, which change only after a fully
 * passed check, so they are meant to be read after acceptance. The message boxes are held by
 * reference and must outlive the dialog.
 */
#include "EditFileTypes.h"

#include "ApplicationTitle.h"
#include "DesignedFont.h"
#include "DialogLook.h"
#include "DialogMessages.h"
#include "SizeGrip.h"
#include "StandardBoxes.h"
#include "WidgetText.h"
#include "common/TrimBlanks.h"
#include "platform/CodePage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TEditFileTypeFrm::TEditFileTypeFrm(MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint),
      boxes_(boxes), anchors_(ClientSizeOf(548, 186)) {
    setWindowTitle(QStringLiteral("编辑文件类型"));
    setFont(DesignedFont());
    const QSize client = ClientSizeOf(548, 186);
    resize(client);

    Label1 = new QLabel(QStringLiteral("文件掩蔽(通配符):"), this);
    Label1->setGeometry(8, 10, 250, 14);
    FileMaskEdt = new QLineEdit(this);
    FileMaskEdt->setGeometry(8, 26, 524, 22);
    FileMaskEdt->setToolTip(QStringLiteral("排除的掩蔽以 \"/\" 结尾时 (例如 node_modules/ 或 build*/), "
                                           "所有名字与它相符的子文件夹都不会被搜索"));
    Label2 = new QLabel(QStringLiteral("描述(可选):"), this);
    Label2->setGeometry(8, 60, 250, 14);
    FileDescriptionEdt = new QLineEdit(this);
    FileDescriptionEdt->setGeometry(8, 76, 524, 22);
    OkBtn = new QPushButton(QStringLiteral("确定"), this);
    OkBtn->setGeometry(193, client.height() - 35, 75, 25);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn->setGeometry(272, client.height() - 35, 75, 25);
    Label1->setBuddy(FileMaskEdt);
    Label2->setBuddy(FileDescriptionEdt);

    // The anchors start from the same 540 x 159 client size as the geometry above; the two edits
    // stretch with the width.
    anchors_.Add(FileMaskEdt, AnchorEdge::Left | AnchorEdge::Top | AnchorEdge::Right);
    anchors_.Add(FileDescriptionEdt, AnchorEdge::Left | AnchorEdge::Top | AnchorEdge::Right);
    anchors_.Add(OkBtn, AnchorEdge::LeftBottom);
    anchors_.Add(CancelBtn, AnchorEdge::LeftBottom);

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    SizeGrip1 = new TSizeGrip(this);

    // Fixes the height and leaves the width free down to an outer 300, which is 292 of client
    // area.
    setMinimumHeight(height());
    setMaximumHeight(height());
    setMinimumWidth(ClientSizeOf(300, 0).width());
    FormResize();
}

// Only the controls are filled; Mask and Description keep their earlier values until OK succeeds.
void TEditFileTypeFrm::SetFields(const std::string& mask, const std::string& description) {
    FileMaskEdt->setText(maskText_.Fill(mask));
    FileDescriptionEdt->setText(descriptionText_.Fill(description));
}

// OK, Cancel and the close box all end here; skipping the base call keeps the dialog open.
void TEditFileTypeFrm::done(int result) {
    if (FormCloseQuery(result))
        QDialog::done(result);
}

// The mask is trimmed and written back even on cancel, but only OK goes on to the checks. Each
// refusal shows its message and returns false, so the user can correct the field and try again.
bool TEditFileTypeFrm::FormCloseQuery(int result) {
    std::optional<std::string> mask = maskText_.Read(FileMaskEdt->text());
    if (mask) {
        const std::string trimmed = TrimBlanks(*mask);
        if (trimmed != *mask)
            FileMaskEdt->setText(maskText_.Fill(trimmed));
        // The checks below must see the trimmed mask, so that one made of blanks alone is refused
        // as empty.
        mask = trimmed;
    } else if (TrimmedShown(FileMaskEdt->text()) != FileMaskEdt->text()) {
        // Without a code-page form to trim, the shown text itself is trimmed.
        FileMaskEdt->setText(TrimmedShown(FileMaskEdt->text()));
    }
    if (result != QDialog::Accepted)
        return true;
    if (!mask) {
        ShowPlainMessage(boxes_, this, kApplicationTitle, NotInCodePageMessage(ToCodePage("文件掩蔽")));
        return false;
    }
    if (mask->empty()) {
        ShowPlainMessage(boxes_, this, kApplicationTitle,
                         ToCodePage("没有指定文件掩蔽. 请给所选的文件指定掩蔽(可用通配符 * 和 ?)."));
        return false;
    }
    // Read only for OK, so a description that cannot be converted never blocks a cancel. It is
    // neither trimmed nor required.
    const std::optional<std::string> description = descriptionText_.Read(FileDescriptionEdt->text());
    if (!description) {
        ShowPlainMessage(boxes_, this, kApplicationTitle, NotInCodePageMessage(ToCodePage("描述")));
        return false;
    }
    // Both values are stored together after the last check, so a refusal cannot leave a new mask
    // beside an old description.
    mask_ = *mask;
    description_ = *description;
    return true;
}

void TEditFileTypeFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

// Centres the button pair on the outer width. At 548, w / 2 is 274, which puts OK at 197 and
// Cancel at 276, four pixels apart.
void TEditFileTypeFrm::FormResize() {
    anchors_.Apply(size());
    const int w = OuterWidth(*this);
    OkBtn->move(w / 2 - OkBtn->width() - 2, OkBtn->y());
    CancelBtn->move(w / 2 + 2, CancelBtn->y());
}
