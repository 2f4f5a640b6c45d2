/*
 * A modal slider for the volume, from 0 to Settings::kMaxVolume, starting at the given percent. A
 * label beside the slider follows its value. The caller reads Volume() after exec, whether the
 * dialog was accepted or not.
 */
#include "desktop/VolumeDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "session/Settings.h"

namespace tervane {

namespace {

QString PercentText(int percent) { return QStringLiteral("%1%").arg(percent); }

}  // namespace

CVolumeDialog::CVolumeDialog(int percent, QWidget* parent)
    : QDialog(parent), m_slider(new QSlider(Qt::Horizontal, this)), m_value(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Volume"));
    m_slider->setRange(0, Settings::kMaxVolume);
    // Page Up, Page Down and clicks on the groove move the slider by 10 percent.
    m_slider->setPageStep(10);
    m_slider->setValue(percent);
    m_slider->setMinimumWidth(240);
    // Room for the widest value, so the slider does not move as the number changes.
    m_value->setMinimumWidth(m_value->fontMetrics().horizontalAdvance(PercentText(Settings::kMaxVolume)));
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label is read from the slider rather than from percent, so it shows the value after the
    // slider clamped it to its range.
    m_value->setText(PercentText(m_slider->value()));
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { m_value->setText(PercentText(value)); });

    auto* label = new QLabel(QStringLiteral("&Volume:"), this);
    // The buddy makes Alt+V move the focus to the slider.
    label->setBuddy(m_slider);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_slider, 1);
    row->addWidget(m_value);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // The dialog keeps its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int CVolumeDialog::Volume() const { return m_slider->value(); }

}  // namespace tervane
