#include "core/ui/qt_panes.h"

#include <QLabel>
#include <QList>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>

#include <algorithm>

namespace quenby {

QtTextPane::QtTextPane(QTextEdit* edit)
    : m_edit(edit)
{
    ResetFormats();
    m_hasLines = !m_edit->document()->isEmpty();
}

void QtTextPane::ResetFormats()
{
    m_block = QTextBlockFormat();
    m_block.setAlignment(Qt::AlignLeft);
    m_char = QTextCharFormat();
    m_char.setFontWeight(QFont::Normal);
    m_char.setFontUnderline(false);
}

int QtTextPane::LineCount() const
{
    const QTextDocument* document = m_edit->document();
    if (!m_hasLines && document->isEmpty())
        return 0;
    return document->blockCount();
}

bool QtTextPane::AppendLine(const std::string& line)
{
    const QString text = QString::fromStdString(line);
    const bool first = LineCount() == 0;
    if (m_maxLength > 0 && TextLength() + (first ? 0 : 1) + text.size() > m_maxLength)
        return false;
    QTextCursor cursor(m_edit->document());
    cursor.movePosition(QTextCursor::End);
    if (first) {
        cursor.setBlockFormat(m_block);
        cursor.setBlockCharFormat(m_char);
    } else {
        cursor.insertBlock(m_block, m_char);
    }
    cursor.insertText(text, m_char);
    m_hasLines = true;
    return true;
}

void QtTextPane::Clear()
{
    m_edit->clear();
    ResetFormats();
    m_hasLines = false;
}

std::string QtTextPane::Text() const { return m_edit->document()->toPlainText().toStdString(); }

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
}

int QtTextPane::TextLength() const
{
    // The document counts the closing paragraph mark, which holds no text.
    return std::max(0, m_edit->document()->characterCount() - 1);
}

void QtTextPane::SetCaret(int position)
{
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
}

QLabel* QtStatusPanels::Panel(int panel) const
{
    return panel == 0 || panel == 1 ? m_panels[panel] : nullptr;
}

std::string QtStatusPanels::PanelText(int panel) const
{
    const QLabel* label = Panel(panel);
    return label ? label->text().toStdString() : std::string();
}

void QtStatusPanels::SetPanelText(int panel, const std::string& text)
{
    if (QLabel* label = Panel(panel))
        label->setText(QString::fromStdString(text));
}

void QtStatusPanels::SetPanelWidth(int panel, int width)
{
    if (panel == 0)
        m_panels[0]->setFixedWidth(std::max(0, width));
    else if (panel == 1)
        m_panels[1]->setMinimumWidth(std::max(0, width));
}

int QtStatusPanels::Height() const { return m_bar->height(); }

void QtStatusPanels::Repaint()
{
    if (!m_bar->isVisible())
        return;
    m_bar->repaint();
}

} // namespace quenby
