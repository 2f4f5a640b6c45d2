/*
 * Builds a dialog of two labelled text fields, filled with the addresses passed in, above OK and
 * Cancel buttons. The caller reads the fields back through DebugAddress and DumpAddress.
 */
#include "desktop/DebugAddressDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tervane {

CDebugAddressDialog::CDebugAddressDialog(const QString& debugAddress, const QString& dumpAddress, QWidget* parent)
    : QDialog(parent), m_debugAddress(new QLineEdit(debugAddress, this)), m_dumpAddress(new QLineEdit(dumpAddress, this))
{
    setWindowTitle(QStringLiteral("Set debug address"));

    auto* fields = new QFormLayout;
    // The ampersands make D and U the keyboard mnemonics of the two fields.
    fields->addRow(QStringLiteral("&Debug address:"), m_debugAddress);
    fields->addRow(QStringLiteral("D&ump address:"), m_dumpAddress);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    // The fixed size constraint holds the dialog at the size its layout asks for, so it cannot be
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The text comes back as typed; nothing here checks that it is octal.
QString CDebugAddressDialog::DebugAddress() const { return m_debugAddress->text(); }

QString CDebugAddressDialog::DumpAddress() const { return m_dumpAddress->text(); }

}  // namespace tervane
