// The lock screen (TFrmSys_MulAudioPicShow): the venue's name over a slide show of the
// pictures in the folder "公司广告" beside the program, left only through the supervisor
// approval "ScreenSet", which also makes the approver the logged-in operator.
#pragma once

#include "ui/LogoForm.h"

#include <QPixmap>
#include <QStringList>

class QLabel;
class QTimer;

namespace korvane {

// The slide show: draws the move from the shown picture to the loaded one in one of a few
// transition styles, a step of the way every delay milliseconds.
class TPicShow : public QWidget {
    Q_OBJECT
public:
    explicit TPicShow(QWidget* parent = nullptr);

    static constexpr int StyleCount = 6;

    // The picture the next transition moves to.
    void loadPicture(const QPixmap& picture);
    bool hasLoaded() const { return !m_next.isNull(); }
    // style 1..150, folded onto the styles there are.
    void execute(int style);
    void stop();
    bool busy() const { return m_busy; }
    int style() const { return m_style; }
    const QPixmap& shown() const { return m_shown; }

    // Percent of the way per step, and milliseconds between steps.
    void setStep(int step) { m_step = qMax(1, step); }
    void setDelay(int ms);

Q_SIGNALS:
    void started();
    void stopped();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void advance();

    QPixmap m_shown, m_from, m_next;
    QTimer* m_clock = nullptr;
    int m_step = 4;
    int m_style = 1;
    double m_progress = 1;
    bool m_busy = false;
};

class TFrmSys_MulAudioPicShow : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSys_MulAudioPicShow(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmSys_MulAudioPicShow() override;

    QLabel* Header = nullptr;
    TPicShow* PicShow = nullptr;
    QTimer* SlideTimer = nullptr;
    QTimer* UnlockTimer = nullptr;

    QString pictureDir() const;
    const QStringList& pictures() const { return m_pictures; }
    QString currentPicture() const { return m_current; }
    QString previousPicture() const { return m_previous; }
    QString UnlockFlag() const { return m_unlock; }

    void NextPicture();
    void NextTransition();
    // Opens the supervisor approval; its AuditResult becomes the unlock flag.
    void AskUnlock();
    // Every second: closes the window once unlocked.
    void UnlockTimerTimer();

    // Only the approval ends the lock: a close asked by the window system (Alt+F4, the
    // task bar) or a reject is refused until the unlock flag is "y".
    void done(int result) override;

protected:
    void FormShow() override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void activated();
    void slideShowStarted();
    void slideShowStopped();
    void enableSlideTimer();

    QStringList m_pictures;
    QString m_current, m_previous;
    QString m_unlock = QStringLiteral("n");
    bool m_firstActivation = false;
    bool m_asking = false;
    bool m_shown = false;
};

} // namespace korvane
