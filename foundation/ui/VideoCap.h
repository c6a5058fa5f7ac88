// Camera capture: a window with the live picture ("视频") and the last picture taken
// ("效果"). Each capture leaves <yyyymmdd><HHmmsszzz>.Bmp and .Jpg in the photo folder;
// the last JPEG written is the result.
#pragma once

#include "LogoForm.h"

#include <memory>

class QLabel;
class QPushButton;
class QGroupBox;

namespace korvane {

class CameraDevice;

class TFrmPub_VideoCap : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_VideoCap(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmPub_VideoCap() override;

    // "n" until a picture has been written, then the full name of the last JPEG file.
    QString Result = QStringLiteral("n");

    void BtnCaptureClick();
    void BtnOkClick();
    void BtnCancelClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<CameraDevice> m_camera;
    bool m_connected = false;
    QGroupBox* PnlVideo;
    QWidget* VideoArea;
    QLabel* ImgResult;
    QPushButton *BtnCapture, *BtnOk, *BtnCancel;
};

// Shows the capture window and gives the JPEG file of the last picture taken, or "n"
// when the operator gave up or no picture was written.
QString CapturePhoto(AppContext& ctx);

} // namespace korvane
