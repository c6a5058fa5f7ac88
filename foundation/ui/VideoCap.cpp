/*
 * Shows a camera's live picture and saves captures as files, with Result carrying the outcome from
 * start to end. FormShow sets it to "n" and connects the camera, a successful capture replaces it
 * with a JPEG name, and cancelling sets it back. OK closes the window only once Result names a
 * picture. CapturePhoto runs the window and hands Result to its caller. m_connected tells whether
 * a driver connection has to be given back.
 */
#include "VideoCap.h"

#include "devices/Camera.h"
#include "devices/Devices.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

TFrmPub_VideoCap::TFrmPub_VideoCap(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmPub_VideoCap"));
    setWindowTitle(QStringLiteral("摄像头拍像"));
    QFont f = font();
    f.setPointSize(13);
    setFont(f);

    auto* root = new QVBoxLayout(this);
    auto* panels = new QHBoxLayout;
    PnlVideo = new QGroupBox(QStringLiteral("视频"), this);
    PnlVideo->setObjectName(QStringLiteral("PnlVideo"));
    auto* videoLayout = new QVBoxLayout(PnlVideo);
    VideoArea = new QWidget(PnlVideo);
    VideoArea->setObjectName(QStringLiteral("VideoArea"));
    VideoArea->setFixedSize(320, 240);
    VideoArea->setStyleSheet(QStringLiteral("background: #202020;"));
    videoLayout->addWidget(VideoArea);
    panels->addWidget(PnlVideo);

    auto* result = new QGroupBox(QStringLiteral("效果"), this);
    result->setObjectName(QStringLiteral("PnlResult"));
    auto* resultLayout = new QVBoxLayout(result);
    ImgResult = new QLabel(result);
    ImgResult->setObjectName(QStringLiteral("ImgResult"));
    ImgResult->setFixedSize(320, 240);
    ImgResult->setAlignment(Qt::AlignCenter);
    ImgResult->setFrameShape(QFrame::StyledPanel);
    resultLayout->addWidget(ImgResult);
    panels->addWidget(result);
    root->addLayout(panels);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnCapture = new QPushButton(QStringLiteral("[0] 拍像"), this);
    BtnCapture->setObjectName(QStringLiteral("BtnCapture"));
    BtnOk = new QPushButton(QStringLiteral("[+] 确定"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(QStringLiteral("[Esc] 放弃"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton* b : {BtnCapture, BtnOk, BtnCancel}) {
        b->setMinimumSize(150, 60);
        // Keeps Enter from clicking a button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    connect(BtnCapture, &QPushButton::clicked, this,
            [this] { guard([this] { BtnCaptureClick(); }); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

TFrmPub_VideoCap::~TFrmPub_VideoCap()
{
    // Covers a window destroyed while still connected; after FormClose the flag is false and
    // nothing is disconnected twice.
    if (m_camera && m_connected)
        m_camera->disconnectDriver();
}

void TFrmPub_VideoCap::FormShow()
{
    Result = QStringLiteral("n");
    m_camera = ctx().devices().createCamera();
    // Stays false when no camera object was made or the driver refused; captures then do nothing.
    m_connected = m_camera && m_camera->connectDriver(VideoArea);
}

void TFrmPub_VideoCap::FormClose()
{
    if (m_camera && m_connected)
        m_camera->disconnectDriver();
    m_connected = false;
}

void TFrmPub_VideoCap::BtnCaptureClick()
{
    if (!m_camera || !m_connected)
        return;
    const QString folder = ctx().devices().photoDir();
    // Read once, so date and time in the name belong to the same moment even around midnight.
    // 14:07:09.123 gives the time part 140709123; the milliseconds keep quick captures apart.
    const QDateTime now = ctx().clock().now();
    const QString base = QDir(folder).filePath(now.toString(QStringLiteral("yyyyMMdd")) +
                                               now.toString(QStringLiteral("HHmmsszzz")));
    const QImage frame = m_camera->grabFrame();
    // A capture counts only when the picture was really written.
    if (frame.isNull() || !QDir().mkpath(folder) ||
        !frame.save(base + QStringLiteral(".Bmp"), "BMP")) {
        ctx().prompt().info(QStringLiteral("拍像失败,请检查摄像头!"));
        return;
    }
    // The JPEG is made from the bitmap read back from disk, so a bitmap that cannot be read again
    // also counts as a failed capture.
    const QImage bitmap(base + QStringLiteral(".Bmp"));
    if (bitmap.isNull() || !bitmap.save(base + QStringLiteral(".Jpg"), "JPG", 90)) {
        ctx().prompt().info(QStringLiteral("拍像失败,请检查摄像头!"));
        return;
    }
    // Only the preview is scaled, the files keep the full size: a 1280x720 frame is shown at
    // 320x180.
    ImgResult->setPixmap(QPixmap::fromImage(
        bitmap.scaled(ImgResult->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Set last, so a capture that fails on the way leaves the earlier Result and preview in place.
    Result = base + QStringLiteral(".Jpg");
}

void TFrmPub_VideoCap::BtnOkClick()
{
    if (Result != u"n") {
        close();
        return;
    }
    ctx().prompt().info(QStringLiteral("请先点击[0] 拍像!"));
}

void TFrmPub_VideoCap::BtnCancelClick()
{
    // Drops the picture for the caller only; files already written stay in the folder.
    Result = QStringLiteral("n");
    close();
}

void TFrmPub_VideoCap::keyPressEvent(QKeyEvent* event)
{
    // The keys take the same paths as the buttons, including the guard around a capture. Escape is
    // handled here so that Result is reset before the window closes.
    switch (event->key()) {
    case Qt::Key_0:
        guard([this] { BtnCaptureClick(); });
        return;
    case Qt::Key_Plus:
        BtnOkClick();
        return;
    case Qt::Key_Escape:
        BtnCancelClick();
        return;
    default:
        TFrmPub_UntLogoForm::keyPressEvent(event);
    }
}

QString CapturePhoto(AppContext& ctx)
{
    // The return value of exec is not used; Result alone tells a picture from a cancelled capture.
    TFrmPub_VideoCap window(ctx);
    ctx.dialogs().exec(window);
    return window.Result;
}

} // namespace korvane
