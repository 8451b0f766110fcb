#include "shell/ui/splash_form.h"

#include "shell/ui/language_texts.h"

#include "core/shared_state.h"
#include "core/ui/image_lists.h"

#include <QApplication>
#include <QFontMetrics>

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

namespace quenby {

namespace {
    constexpr int FIRST_TICK_MS = 1;
    constexpr int STAY_AT_END_MS = 3000;
} // namespace

TSplashForm::TSplashForm(Work work, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_work(std::move(work))
{
    const ProgramState& program = Program();
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("About ") + QString::fromStdString(program.ProductNameText));
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    if (const auto* images = FixedDefsForm())
        icon->setPixmap(images->LargeImageList.Icon(0).pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto addLabel = [this, layout](const char* name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        return label;
    };
    // The product's own name and copyright read the same in every language.
    MarkRuntimeText(addLabel("ProductNameLbl", QString::fromStdString(program.ProductNameText)));
    addLabel("VersionLbl",
        QStringLiteral("Version ") + QString::fromStdString(program.ProductVersionText)
            + QStringLiteral(" (Build ") + QString::fromStdString(program.FileVersionText)
            + QStringLiteral(")"));
    MarkRuntimeText(addLabel("CopyrightLbl", QString::fromStdString(program.CopyrightText)));
    Description = addLabel("Description", QString());
    Description->setWordWrap(true);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    layout->addWidget(ProgressBar);
    Timer1.setSingleShot(false);
    connect(&Timer1, &QTimer::timeout, this, &TSplashForm::Timer1Timer);
}

void TSplashForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_workStarted = false;
    m_workDone = false;
    Timer1.start(FIRST_TICK_MS);
}

void TSplashForm::Timer1Timer()
{
    if (!m_workStarted) {
        m_workStarted = true;
        if (m_work)
            m_work(*this);
        m_workDone = true;
        return;
    }
    // A tick that comes while the work runs (it lets pending events run) does nothing.
    if (m_workDone) {
        Timer1.stop();
        accept();
    }
}

QString TSplashForm::DescriptionText() const { return Description->text(); }

void TSplashForm::ShowText(const std::string& text)
{
    Description->setText(QString::fromStdString(text));
    repaint();
}

void TSplashForm::SetProgress(int position) { ProgressBar->setValue(position); }

int TSplashForm::Progress() const { return ProgressBar->value(); }

void TSplashForm::HideProgress() { ProgressBar->hide(); }

std::string TSplashForm::FitPath(const std::string& path) const
{
    const int width = std::max(Description->width(), 200);
    return Description->fontMetrics()
        .elidedText(QString::fromStdString(path), Qt::ElideMiddle, width)
        .toStdString();
}

void TSplashForm::StayAtEnd() { Timer1.setInterval(STAY_AT_END_MS); }

} // namespace quenby
