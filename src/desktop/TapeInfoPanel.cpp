/*
 * Shows five read-only fields, one per Field, and fills them from ReadTapeInfo when ShowFile gets
 * a readable tape or wave file. Empty paths, folders and unreadable files return before any field
 * is touched, so the previous file's values stay.
 */
#include "desktop/TapeInfoPanel.h"

#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>

#include "tape/TapeInfo.h"

namespace tervane {

CTapeInfoPanel::CTapeInfoPanel(QWidget* parent) : QWidget(parent)
{
    // The labels are indexed by Field, so their order must follow the enum.
    static constexpr const char* kLabels[kFieldCount] = {"Type", "Name", "Address", "Length", "Time"};
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int field = 0; field < kFieldCount; ++field) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMMMMMMMM")));
        // Numeric fields are right-aligned so their digits line up.
        if (field == Address || field == Length || field == Time) edit->setAlignment(Qt::AlignRight);
        layout->addRow(QString::fromLatin1(kLabels[field]), edit);
        m_fields[field] = edit;
    }
}

void CTapeInfoPanel::ShowFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    const std::optional<TapeInfo> info = ReadTapeInfo(QFile::encodeName(path).toStdString());
    if (!info) return;
    m_fields[Type]->setText(info->kind == TapeFileKind::Wave ? QStringLiteral(".wav") : QStringLiteral(".tap"));
    // For example, 12345 ms of samples reads "12.3 s".
    m_fields[Time]->setText(QString::number(double(TapeMilliseconds(info->samples)) / 1000, 'f', 1) + QStringLiteral(" s"));
    // The address and length are cleared so that a previous file's values are not shown next to
    // this file's name.
    if (info->records.empty()) {
        m_fields[Name]->setText(QStringLiteral("(no record found)"));
        m_fields[Address]->clear();
        m_fields[Length]->clear();
        return;
    }
    const TapeHeader& header = info->records.front().header;
    m_fields[Name]->setText(QString::fromStdString(TapeNameText(header, false)));
    // The address and length are written in octal. For example, an address of 512 reads "1000".
    m_fields[Address]->setText(QString::number(header.address, 8));
    m_fields[Length]->setText(QString::number(header.length, 8));
}

QString CTapeInfoPanel::FieldText(Field field) const { return m_fields[field]->text(); }

}  // namespace tervane
