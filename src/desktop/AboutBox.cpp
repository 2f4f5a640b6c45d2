/*
 * Builds a fixed-size About dialog from a header (the icon beside name, version, origin and
 * licence lines), a separator, a grid of labelled link rows and an OK button. Every widget is
 * parented to the dialog, and the link targets are read only while the constructor runs.
 */
#include "desktop/AboutBox.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "desktop/ProgramIcons.h"
#include "desktop/ProgramInfo.h"

namespace tervane {

namespace {

constexpr int kIconSide = 48;

QLabel* LinkLabel(const QUrl& target, QWidget* parent)
{
    auto* label = new QLabel(parent);
    if (!target.isEmpty()) {
        // Local files show their path and other links show without their scheme, while the href
        // keeps the fully encoded URL; the shown text is HTML-escaped.
        const QString shown = target.isLocalFile() ? target.toLocalFile() : target.toString(QUrl::RemoveScheme);
        label->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toString(QUrl::FullyEncoded), shown.toHtmlEscaped()));
        // A click opens the target through Qt's desktop services rather than only emitting a
        // signal.
        label->setOpenExternalLinks(true);
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    }
    return label;
}

}  // namespace

CAboutBox::CAboutBox(const Links& links, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kProgramName));

    auto* icon = new QLabel(this);
    // The icon is drawn at up to 48 pixels a side.
    icon->setPixmap(ProgramIcon().pixmap(kIconSide));
    auto* title = new QVBoxLayout;
    const QString nameAndVersion = QString::fromLatin1(kProgramName) + u' ' + QString::fromLatin1(kProgramVersion);
    for (const QString& line : {nameAndVersion, QStringLiteral("Original from BK 0010(01)"),
                                QStringLiteral("GNU General Public License, version 3 or later")})
        title->addWidget(new QLabel(line, this));
    auto* header = new QHBoxLayout;
    header->addWidget(icon, 0, Qt::AlignTop);
    header->addLayout(title, 1);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    auto* rows = new QGridLayout;
    // Each row pairs its label with a pointer into links, so the loop below reads the caller's
    // URLs without copying the struct.
    const std::pair<const char*, const QUrl*> linkRows[] = {
        {"Visit Emulator Homepage :", &links.homepage},
        {"Games for the BK :", &links.games},
        {"Mail to author :", &links.mail},
    };
    int row = 0;
    for (const auto& [label, target] : linkRows) {
        rows->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        rows->addWidget(LinkLabel(*target, this), row, 1);
        ++row;
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(separator);
    layout->addLayout(rows);
    layout->addWidget(buttons);
    // Fixes the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace tervane
