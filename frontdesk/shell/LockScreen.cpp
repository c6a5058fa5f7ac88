/*
 * Runs a full-window slide show that ends only when an approval sets the unlock flag to "y".
 * TPicShow animates from one picture to the next and reports started and stopped; the window
 * answers started by loading the following picture and stopped by arming SlideTimer, whose tick
 * begins the next transition. Clicks and window activation lead to AskUnlock, and UnlockTimer
 * polls the flag it leaves. FormShow must have read the settings and the picture list before an
 * activation is acted on.
 */
#include "LockScreen.h"

#include "ui/SupervisorAuth.h"

#include <QCloseEvent>
#include <QDir>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

TPicShow::TPicShow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PicShow"));
    // Qt then skips erasing the background, which holds only because paintEvent fills the whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_clock = new QTimer(this);
    m_clock->setInterval(40);
    connect(m_clock, &QTimer::timeout, this, &TPicShow::advance);
}

void TPicShow::setDelay(int ms)
{
    // The floor of 10 ms keeps a zero or negative setting from making the clock fire without
    // pause.
    m_clock->setInterval(qMax(10, ms));
}

void TPicShow::loadPicture(const QPixmap& picture)
{
    m_next = picture;
}

void TPicShow::execute(int style)
{
    if (m_next.isNull())
        return;
    // Styles repeat in rounds of six: 7 becomes 1, and 150 becomes (149 % 6) + 1 = 6. Zero and
    // negative values count as 1.
    m_style = ((qMax(1, style) - 1) % StyleCount) + 1;
    m_from = m_shown;
    // Must precede started(), because the window's handler replaces m_next with the following
    // picture while this one is still to be drawn.
    m_shown = m_next;
    m_progress = 0;
    m_busy = true;
    Q_EMIT started();
    m_clock->start();
    update();
}

void TPicShow::stop()
{
    // Without a running transition nothing is emitted, so each stopped() answers one started().
    if (!m_busy)
        return;
    m_clock->stop();
    m_progress = 1;
    // Cleared before stopped() goes out, since enableSlideTimer refuses to start the timer while
    // busy() is true.
    m_busy = false;
    update();
    Q_EMIT stopped();
}

void TPicShow::advance()
{
    // A step of 4 adds 0.04 a tick, so at 40 ms a transition takes about one second. The cap keeps
    // a step such as 30 from passing 1.0 on its fourth tick.
    m_progress = qMin(1.0, m_progress + m_step / 100.0);
    update();
    if (m_progress >= 1.0)
        stop();
}

void TPicShow::mousePressEvent(QMouseEvent* event)
{
    // Taken here, so the window does not ask a second time for the same click.
    event->accept();
    Q_EMIT clicked();
}

void TPicShow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(12, 22, 34));
    // Largest size that fits with the proportions kept, centred. A 400 by 300 picture in a 1000 by
    // 600 widget is drawn 800 by 600 at x = 100, with the dark fill left at both sides.
    const auto fitted = [this](const QPixmap& pm) {
        const QSize s = pm.size().scaled(size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    };
    // The old picture lies under the new one only during the move; at 1.0 it would show round a
    // new picture of another shape.
    if (!m_from.isNull() && m_progress < 1.0)
        p.drawPixmap(fitted(m_from), m_from);
    if (m_shown.isNull())
        return;
    const QRect to = fitted(m_shown);
    const double t = m_progress;
    switch (m_style) {
    case 1: // fade
        p.setOpacity(t);
        p.drawPixmap(to, m_shown);
        break;
    case 2: { // wipe from the left
        p.setClipRect(QRect(0, 0, int(width() * t), height()));
        p.drawPixmap(to, m_shown);
        break;
    }
    case 3: { // wipe from the top
        p.setClipRect(QRect(0, 0, width(), int(height() * t)));
        p.drawPixmap(to, m_shown);
        break;
    }
    case 4: { // circle from the centre
        QPainterPath path;
        // Half the diagonal, so that at t = 1 the circle reaches the corners.
        const double r = std::hypot(width(), height()) / 2 * t;
        path.addEllipse(QPointF(width() / 2.0, height() / 2.0), r, r);
        p.setClipPath(path);
        p.drawPixmap(to, m_shown);
        break;
    }
    case 5: { // blinds
        QPainterPath path;
        const int bands = 10;
        const double band = height() / double(bands);
        // Each band opens downward from its own top edge: at height 600 and t = 0.5, ten strips of
        // 30 pixels show, one every 60.
        for (int i = 0; i < bands; ++i)
            path.addRect(QRectF(0, i * band, width(), band * t));
        p.setClipPath(path);
        p.drawPixmap(to, m_shown);
        break;
    }
    default: { // slide in from the right
        // At width 1000 and t = 0.25 the picture still stands 750 pixels to the right of its
        // place.
        const int dx = int((1.0 - t) * width());
        p.drawPixmap(to.translated(dx, 0), m_shown);
        break;
    }
    }
}

TFrmSys_MulAudioPicShow::TFrmSys_MulAudioPicShow(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmSys_MulAudioPicShow"));
    setWindowTitle(QStringLiteral("离机屏保"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowMaximized);
    setEnterMovesFocus(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Header = new QLabel(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setAlignment(Qt::AlignCenter);
    Header->setMinimumHeight(130);
    Header->setStyleSheet(QStringLiteral("background: #0c1622; color: #f3d27a;"));
    layout->addWidget(Header);
    PicShow = new TPicShow(this);
    layout->addWidget(PicShow, 1);

    SlideTimer = new QTimer(this);
    SlideTimer->setObjectName(QStringLiteral("SlideTimer"));
    UnlockTimer = new QTimer(this);
    UnlockTimer->setObjectName(QStringLiteral("UnlockTimer"));
    UnlockTimer->setInterval(1000);
    connect(SlideTimer, &QTimer::timeout, this, [this] { guard([this] { NextTransition(); }); });
    connect(UnlockTimer, &QTimer::timeout, this, [this] { UnlockTimerTimer(); });
    connect(PicShow, &TPicShow::started, this, [this] { slideShowStarted(); });
    connect(PicShow, &TPicShow::stopped, this, [this] { slideShowStopped(); });
    connect(PicShow, &TPicShow::clicked, this, [this] { guard([this] { AskUnlock(); }); });
    UnlockTimer->start();
    resize(1366, 768);
}

TFrmSys_MulAudioPicShow::~TFrmSys_MulAudioPicShow() = default;

QString TFrmSys_MulAudioPicShow::pictureDir() const
{
    return ctx().programFile(QStringLiteral("公司广告"));
}

void TFrmSys_MulAudioPicShow::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    Dataset& sys = ctx().cyDm().qrySys_System;
    const bool row = sys.isOpen() && !sys.isEmpty();
    const QString hotel = row ? sys.text(QStringLiteral("HotelName")) : QString();
    Header->setText(QStringLiteral("<div style='font-size:40px; font-weight:bold;'>★ %1 ★</div>"
                                   "<div style='font-size:26px;'>★★★欢迎光临 欢迎惠顾★★★</div>")
                        .arg(hotel.toHtmlEscaped()));

    m_pictures.clear();
    QStringList patterns;
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    // A folder that does not exist leaves the list empty, and the transitions then do nothing.
    const QDir dir(pictureDir());
    if (dir.exists())
        m_pictures = dir.entryList(patterns, QDir::Files | QDir::Readable, QDir::Name);

    // NextTime is in seconds. Zero, a negative value or no settings row sets the "off" property,
    // which enableSlideTimer reads.
    const int next = row ? sys.integer(QStringLiteral("NextTime")) : 0;
    SlideTimer->setInterval(qMax(0, next) * 1000);
    // No slide timer at all when the settings ask for no change of pictures.
    SlideTimer->setProperty("off", next <= 0);
    PicShow->setStep(row ? sys.integer(QStringLiteral("stepTime")) : 4);
    PicShow->setDelay(row ? sys.integer(QStringLiteral("delayTime")) : 40);
    // Loads the first picture ahead, because execute() returns at once when nothing is loaded.
    NextPicture();
    m_firstActivation = true;
    // Set last: activated() ignores activations until the list and the timings are ready.
    m_shown = true;
}

void TFrmSys_MulAudioPicShow::NextPicture()
{
    if (m_pictures.isEmpty())
        return;
    QString name;
    // Draws again while the pick equals m_previous, so a picture does not follow itself. With a
    // single file the test is skipped, or the loop would never end.
    do {
        name = m_pictures.at(int(QRandomGenerator::global()->bounded(m_pictures.size())));
    } while (m_pictures.size() >= 2 && name == m_previous);
    m_current = name;
    PicShow->loadPicture(QPixmap(QDir(pictureDir()).filePath(name)));
}

void TFrmSys_MulAudioPicShow::NextTransition()
{
    SlideTimer->stop();
    if (m_pictures.isEmpty())
        return;
    // Finishes a running transition first, so the next one starts from a complete picture.
    PicShow->stop();
    // Recorded before execute(), whose started() signal reaches NextPicture, and that compares its
    // pick with m_previous.
    m_previous = m_current;
    // Gives 1 to 150; folded onto six styles, each gets 25 of the numbers and so an equal chance.
    PicShow->execute(1 + int(QRandomGenerator::global()->bounded(150)));
}

void TFrmSys_MulAudioPicShow::enableSlideTimer()
{
    if (PicShow->busy() || m_pictures.isEmpty() || SlideTimer->property("off").toBool())
        return;
    SlideTimer->start();
}

void TFrmSys_MulAudioPicShow::slideShowStarted()
{
    enableSlideTimer();
    NextPicture();
}

void TFrmSys_MulAudioPicShow::slideShowStopped()
{
    enableSlideTimer();
}

void TFrmSys_MulAudioPicShow::activated()
{
    if (!m_shown)
        return;
    if (m_firstActivation) {
        m_firstActivation = false;
        update();
        NextTransition();
    }
    AskUnlock();
}

void TFrmSys_MulAudioPicShow::AskUnlock()
{
    // An approval already given closes the window at the next tick; no second question.
    if (m_asking || m_unlock == u"y")
        return;
    m_asking = true;
    // Clears m_asking on every way out, an exception included; left set, it would block each later
    // question. The flag is needed because the dialog runs its own event loop, in which clicks and
    // activations still arrive.
    struct Done {
        bool& asking;
        ~Done() { asking = false; }
    } done{m_asking};
    SlideTimer->stop();
    NextTransition();
    TFrmSys_CardAuditLogin auth(ctx(), this);
    auth.AuditCode = QStringLiteral("ScreenSet");
    ctx().dialogs().exec(auth);
    m_unlock = auth.AuditResult;
    enableSlideTimer();
}

void TFrmSys_MulAudioPicShow::UnlockTimerTimer()
{
    if (m_unlock != u"y")
        return;
    UnlockTimer->stop();
    SlideTimer->stop();
    PicShow->stop();
    accept();
}

bool TFrmSys_MulAudioPicShow::event(QEvent* event)
{
    // Queued, so that the approval dialog opens after the activation event has been handled and
    // not inside it.
    if (event->type() == QEvent::WindowActivate)
        QMetaObject::invokeMethod(
            this, [this] { guard([this] { activated(); }); }, Qt::QueuedConnection);
    // Takes presses outside the picture, such as on the header; TPicShow accepts its own and sends
    // clicked() instead.
    if (event->type() == QEvent::MouseButtonPress)
        guard([this] { AskUnlock(); });
    return TFrmPub_UntLogoForm::event(event);
}

void TFrmSys_MulAudioPicShow::done(int result)
{
    // accept() and reject() both end here, so this one test holds back either of them until
    // approval.
    if (m_unlock != u"y")
        return;
    TFrmPub_UntLogoForm::done(result);
}

void TFrmSys_MulAudioPicShow::closeEvent(QCloseEvent* event)
{
    if (m_unlock != u"y") {
        event->ignore();
        return;
    }
    TFrmPub_UntLogoForm::closeEvent(event);
}

void TFrmSys_MulAudioPicShow::keyPressEvent(QKeyEvent* event)
{
    // The screen stays locked whatever is typed.
    event->accept();
}

} // namespace korvane
