#include "core/ui/qt_panes.h"

#include "core/messages.h"
#include "core/shared_state.h"
#include "core/text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QList>
#include <QProgressBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QTimer>

#include <algorithm>

namespace quenby {

namespace {
    // How long lines appended while busy wait before they are put into the edit together.
    constexpr int PANE_FLUSH_MILLISECONDS = 300;
} // namespace

QtTextPane::QtTextPane(QTextEdit* edit)
    : m_edit(edit)
    , m_flushTimer(std::make_unique<QTimer>())
{
    ResetFormats();
    m_hasLines = !m_edit->document()->isEmpty();
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(PANE_FLUSH_MILLISECONDS);
    QObject::connect(m_flushTimer.get(), &QTimer::timeout, [this] { Flush(); });
}

QtTextPane::~QtTextPane() = default;

void QtTextPane::ResetFormats()
{
    m_block = QTextBlockFormat();
    m_block.setAlignment(Qt::AlignLeft);
    m_char = QTextCharFormat();
    m_char.setFontWeight(QFont::Normal);
    m_char.setFontUnderline(false);
}

// The formats the setters would have made from the defaults.
void QtTextPane::TakeStyle(const PaneStyle& style)
{
    ResetFormats();
    SetCentred(style.centred);
    SetBoldUnderline(style.underline);
    SetBold(style.bold);
    if (!style.tabStops.empty())
        SetTabStops(style.tabStops);
}

int QtTextPane::EditLineCount() const
{
    const QTextDocument* document = m_edit->document();
    if (!m_hasLines && document->isEmpty())
        return 0;
    return document->blockCount();
}

int QtTextPane::EditTextLength() const
{
    // The document counts the closing paragraph mark, which holds no text.
    return std::max(0, m_edit->document()->characterCount() - 1);
}

int QtTextPane::LineCount() const { return EditLineCount() + static_cast<int>(m_pending.size()); }

int QtTextPane::TextLength() const { return EditTextLength() + m_pendingLength; }

bool QtTextPane::AppendLine(const std::string& line)
{
    PendingLine pending { QString::fromStdString(line), m_block, m_char };
    const bool first = LineCount() == 0;
    const int added = (first ? 0 : 1) + static_cast<int>(pending.text.size());
    if (m_maxLength > 0 && TextLength() + added > m_maxLength)
        return false;
    if (Program().BusyMode) {
        m_pending.push_back(std::move(pending));
        m_pendingLength += added;
        if (!m_flushTimer->isActive())
            m_flushTimer->start();
        return true;
    }
    Flush();
    QTextCursor cursor(m_edit->document());
    cursor.movePosition(QTextCursor::End);
    Insert(cursor, pending, first);
    m_hasLines = true;
    return true;
}

void QtTextPane::Insert(QTextCursor& cursor, const PendingLine& line, bool first)
{
    if (first) {
        cursor.setBlockFormat(line.block);
        cursor.setBlockCharFormat(line.format);
    } else {
        cursor.insertBlock(line.block, line.format);
    }
    cursor.insertText(line.text, line.format);
}

void QtTextPane::Flush()
{
    m_flushTimer->stop();
    if (m_pending.empty())
        return;
    // One edit: the document is laid out once for all the lines.
    QTextCursor cursor(m_edit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    bool first = EditLineCount() == 0;
    for (const PendingLine& line : m_pending) {
        Insert(cursor, line, first);
        first = false;
    }
    cursor.endEditBlock();
    m_hasLines = true;
    m_pending.clear();
    m_pendingLength = 0;
}

void QtTextPane::AppendText(const StyledLines& text)
{
    Flush();
    if (!text.runs.empty()) {
        QTextCursor cursor(m_edit->document());
        cursor.movePosition(QTextCursor::End);
        cursor.beginEditBlock();
        bool first = EditLineCount() == 0;
        for (const StyledLines::Run& run : text.runs) {
            TakeStyle(run.style);
            // The line feeds of the run open paragraphs of the run's formats.
            Insert(cursor, { QString::fromStdString(run.text), m_block, m_char }, first);
            first = false;
        }
        cursor.endEditBlock();
        m_hasLines = true;
    }
    TakeStyle(text.style);
}

void QtTextPane::Clear()
{
    m_flushTimer->stop();
    m_pending.clear();
    m_pendingLength = 0;
    m_edit->clear();
    ResetFormats();
    m_hasLines = false;
}

std::string QtTextPane::Text() const
{
    const_cast<QtTextPane*>(this)->Flush();
    return m_edit->document()->toPlainText().toStdString();
}

void QtTextPane::SetText(const std::string& text)
{
    Clear();
    if (text.empty())
        return;
    const int keptLimit = m_maxLength;
    m_maxLength = 0; // a replaced content is taken whole
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        AppendLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    m_maxLength = keptLimit;
    Flush();
}

void QtTextPane::SetCaret(int position)
{
    Flush();
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(std::clamp(position, 0, TextLength()));
    m_edit->setTextCursor(cursor);
    m_edit->ensureCursorVisible();
}

void QtTextPane::SetCentred(bool centred)
{
    m_block.setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
}

void QtTextPane::SetBoldUnderline(bool on)
{
    m_char.setFontWeight(on ? QFont::Bold : QFont::Normal);
    m_char.setFontUnderline(on);
}

void QtTextPane::SetBold(bool on) { m_char.setFontWeight(on ? QFont::Bold : QFont::Normal); }

void QtTextPane::SetFixedPitchText()
{
    QTextCursor cursor(m_edit->document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat fixed;
    fixed.setFontFamilies({ QStringLiteral("Courier New"), QStringLiteral("monospace") });
    fixed.setFontFixedPitch(true);
    cursor.mergeCharFormat(fixed);
}

void QtTextPane::SetTabStops(const std::vector<int>& points)
{
    const qreal pixelsPerPoint = m_edit->logicalDpiX() / 72.0;
    QList<QTextOption::Tab> tabs;
    for (int point : points)
        tabs.append(QTextOption::Tab(point * pixelsPerPoint, QTextOption::LeftTab));
    m_block.setTabPositions(tabs);
}

QtStatusPanels::QtStatusPanels(QStatusBar* bar)
    : m_bar(bar)
    , m_showTimer(std::make_unique<QTimer>())
{
    m_panels[0] = new QLabel(bar);
    m_panels[1] = new QLabel(bar);
    // File names can look like markup; the panels show them as they are.
    m_panels[0]->setTextFormat(Qt::PlainText);
    m_panels[1]->setTextFormat(Qt::PlainText);
    m_panels[0]->setFixedWidth(DefaultCodeWidth);
    // A long file name must not widen the window: panel 1 shows what fits.
    m_panels[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_panels[0], 0);
    bar->addWidget(m_panels[1], 1);
    m_count = new QLabel(bar);
    m_count->setTextFormat(Qt::PlainText);
    // Room for a large count from the start, so that the bar does not shift as it grows.
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_count->setMinimumWidth(
        m_count->fontMetrics().horizontalAdvance(QStringLiteral("000,000 of 000,000")) + 8);
    m_progressBar = new QProgressBar(bar);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedWidth(140);
    bar->addPermanentWidget(m_count, 0);
    bar->addPermanentWidget(m_progressBar, 0);
    m_count->hide();
    m_progressBar->hide();
    m_showTimer->setSingleShot(true);
    QObject::connect(m_showTimer.get(), &QTimer::timeout, [this] { Show(); });
}

QtStatusPanels::~QtStatusPanels() = default;

QLabel* QtStatusPanels::Panel(int panel) const
{
    return panel == 0 || panel == 1 ? m_panels[panel] : nullptr;
}

std::string QtStatusPanels::PanelText(int panel) const
{
    return panel == 0 || panel == 1 ? m_texts[panel] : std::string();
}

void QtStatusPanels::SetPanelText(int panel, const std::string& text)
{
    if ((panel != 0 && panel != 1) || m_texts[panel] == text)
        return;
    m_texts[panel] = text;
    m_changed = true;
    ShowSoon();
}

void QtStatusPanels::SetProgress(long long done, long long total)
{
    if (total < 0)
        total = 0;
    if (done == m_done && total == m_total)
        return;
    m_done = std::clamp(done, 0LL, total);
    m_total = total;
    m_changed = true;
    ShowSoon();
}

// At once after a quiet while, so that a single change shows without delay; else when the
// interval since the last showing is over.
void QtStatusPanels::ShowSoon()
{
    const Clock::duration since = Clock::now() - m_lastShown;
    if (since >= ShowInterval) {
        Show();
        return;
    }
    if (!m_showTimer->isActive())
        m_showTimer->start(std::max<int>(1,
            static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(ShowInterval - since)
                    .count())));
}

void QtStatusPanels::Show()
{
    m_showTimer->stop();
    m_lastShown = Clock::now();
    if (!m_changed)
        return;
    m_changed = false;
    for (int panel = 0; panel < 2; ++panel) {
        const QString text = QString::fromStdString(m_texts[panel]);
        if (m_panels[panel]->text() != text)
            m_panels[panel]->setText(text);
    }
    const bool wasShown = m_count->isVisibleTo(m_bar);
    if (m_total <= 0) {
        m_count->hide();
        m_progressBar->hide();
        if (wasShown) {
            FitPanel1();
            LayOutNow();
        }
        return;
    }
    m_count->setText(QString::fromStdString(
        FormatThousands(m_done) + Msg("STATUS_TEXT_PROGRESS_OF") + FormatThousands(m_total)));
    // The bar counts in thousandths, whatever the total.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setValue(static_cast<int>(m_done * 1000 / m_total));
    m_count->show();
    m_progressBar->show();
    if (!wasShown) {
        FitPanel1();
        LayOutNow();
    }
}

// Long work holds the event loop: the panels make room for the count at once, not when the
// layout request is handled.
void QtStatusPanels::LayOutNow()
{
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_bar, &request);
}

void QtStatusPanels::SetPanelWidth(int panel, int width)
{
    if (panel == 0)
        m_panels[0]->setFixedWidth(std::max(0, width));
    else if (panel == 1) {
        m_panel1Width = std::max(0, width);
        FitPanel1();
    }
}

// Panel 1 takes the width it was given less what the count and the bar need while they show.
void QtStatusPanels::FitPanel1()
{
    int width = m_panel1Width;
    if (m_count->isVisibleTo(m_bar))
        width -= m_count->minimumWidth() + m_progressBar->width() + 12;
    m_panels[1]->setMinimumWidth(std::max(0, width));
}

int QtStatusPanels::Height() const { return m_bar->height(); }

void QtStatusPanels::Repaint()
{
    const Clock::time_point now = Clock::now();
    if (now - m_lastPaint < ShowInterval)
        return;
    m_lastPaint = now;
    Show();
    if (!m_bar->isVisible())
        return;
    m_bar->repaint();
}

} // namespace quenby
