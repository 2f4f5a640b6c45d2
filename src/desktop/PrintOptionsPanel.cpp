/*
 * Shows a print request's emulator options as a form and keeps it consistent. Each radio toggle or
 * address edit reruns UpdateState, which enables the fields that apply, reports the request's
 * problem and recounts the pages. Request reads the widgets back over a copy of the starting
 * request, so the request's other fields pass through unchanged. The memory reader given at
 * construction is used only to count pages.
 */
#include "desktop/PrintOptionsPanel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace tervane {

namespace {

// Six octal digits at most, so every address fits the BK's 16 bits.
QLineEdit* AddressEdit(uint16_t address, QWidget* parent)
{
    auto* edit = new QLineEdit(QString::number(address, 8), parent);
    // The validator accepts zero to six octal digits, so the field may be empty while typing.
    // AddressOf reads an empty field as 0.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-7]{0,6}")), edit));
    return edit;
}

// An empty field is address 0.
uint16_t AddressOf(const QLineEdit& edit) { return static_cast<uint16_t>(edit.text().toUInt(nullptr, 8)); }

}  // namespace

CPrintOptionsPanel::CPrintOptionsPanel(const PrintRequest& request, WordReader read, QWidget* parent)
    : QWidget(parent), m_request(request), m_read(std::move(read))
{
    setWindowTitle(QStringLiteral("Emulator options"));
    auto* form = new QFormLayout(this);
    m_title = new QLineEdit(QString::fromStdString(request.title), this);
    form->addRow(QStringLiteral("Title string"), m_title);
    m_screen = new QRadioButton(QStringLiteral("Print screen"), this);
    m_code = new QRadioButton(QStringLiteral("Print code"), this);
    (request.printScreen ? m_screen : m_code)->setChecked(true);
    m_invers = new QCheckBox(QStringLiteral("Invers"), this);
    m_invers->setChecked(request.invers);
    form->addRow(m_screen, m_invers);
    form->addRow(m_code);
    m_from = AddressEdit(request.from, this);
    m_to = AddressEdit(request.to, this);
    auto* range = new QHBoxLayout;
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("to"), this));
    range->addWidget(m_to);
    form->addRow(QStringLiteral("From address"), range);
    m_pages = new QLineEdit(this);
    m_pages->setReadOnly(true);
    form->addRow(QStringLiteral("Pages"), m_pages);
    m_problem = new QLabel(this);
    m_problem->setWordWrap(true);
    form->addRow(m_problem);

    // The title and the invers box are not connected, so editing them leaves the page count and
    // problem text as they were.
    for (QRadioButton* button : {m_screen, m_code})
        connect(button, &QRadioButton::toggled, this, &CPrintOptionsPanel::UpdateState);
    for (QLineEdit* edit : {m_from, m_to})
        connect(edit, &QLineEdit::textChanged, this, &CPrintOptionsPanel::UpdateState);
    // Sets the enabled fields, the problem text and the page count for the starting values before
    // any signal fires.
    UpdateState();
}

PrintRequest CPrintOptionsPanel::Request() const
{
    PrintRequest request = m_request;
    request.title = m_title->text().toStdString();
    request.printScreen = m_screen->isChecked();
    request.invers = m_invers->isChecked();
    request.from = AddressOf(*m_from);
    request.to = AddressOf(*m_to);
    return request;
}

// Returns the text UpdateState last wrote to the field: a page count, or 0 while the request has a
// problem.
QString CPrintOptionsPanel::PagesText() const { return m_pages->text(); }

void CPrintOptionsPanel::UpdateState()
{
    const bool screen = m_screen->isChecked();
    m_invers->setEnabled(screen);
    m_from->setEnabled(!screen);
    m_to->setEnabled(!screen);
    const PrintRequest request = Request();
    const std::string problem = PrintRequestProblem(request);
    m_problem->setText(QString::fromStdString(problem));
    // With a problem, the pages field shows 0 and the problem text goes in the label below, so the
    // pages field never holds the problem itself.
    m_pages->setText(problem.empty() ? QString::number(PrintPageCount(request, m_read)) : QStringLiteral("0"));
}

}  // namespace tervane
