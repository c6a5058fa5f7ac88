// A touch button that shows its whole caption: the caption wraps onto as many lines as
// the button's face holds, and the type gets smaller when even that is not enough. The
// button never grows for a long caption, so a page of them keeps its grid. text() holds
// the lines shown, caption() the caption as given.
#pragma once

#include <QPushButton>

namespace korvane {

class CaptionButton : public QPushButton {
    Q_OBJECT
public:
    explicit CaptionButton(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }

    // The rectangle the style draws the caption in.
    QRect captionRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    QString m_caption;
    bool m_fitting = false;
};

} // namespace korvane
