#include "CaptionButton.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QTextLayout>

namespace korvane {

namespace {

constexpr qreal kSmallestPointSize = 8;

// The caption broken where Unicode allows (between Chinese characters, not inside a run
// of letters and digits when it can be helped) into lines of at most `width` pixels.
QStringList wrapCaption(const QString& caption, const QFont& font, int width)
{
    QTextLayout layout(caption, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << caption.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    lines.removeAll(QString());
    return lines;
}

} // namespace

CaptionButton::CaptionButton(QWidget* parent) : QPushButton(parent)
{
    // The face is the layout's to size: the caption adapts to it, never the other way.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void CaptionButton::setCaption(const QString& caption)
{
    m_caption = caption;
    fit();
}

QRect CaptionButton::captionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

void CaptionButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    fit();
}

void CaptionButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        fit();
}

void CaptionButton::fit()
{
    if (m_fitting)
        return;
    m_fitting = true;
    // The size the button would have if it had not shrunk it itself.
    QFont font = parentWidget() ? parentWidget()->font() : QFont();
    const QRect room = captionRect();
    const QSize face(qMax(room.width(), minimumWidth() / 2), qMax(room.height(), 1));
    QStringList lines{m_caption};
    for (qreal size = font.pointSizeF(); size >= kSmallestPointSize; size -= 1) {
        font.setPointSizeF(size);
        lines = wrapCaption(m_caption, font, face.width());
        const QFontMetrics metrics(font);
        bool fits = int(lines.size()) * metrics.lineSpacing() <= face.height();
        for (const QString& l : std::as_const(lines))
            fits = fits && metrics.horizontalAdvance(l) <= face.width();
        if (fits)
            break;
    }
    setFont(font);
    setText(lines.join(u'\n'));
    m_fitting = false;
}

} // namespace korvane
