// A code field with a drop-down grid (TCodeEdMlt and its drop-down TFrmSelDialog): the
// chosen row's code goes into CodeText while the field may show a friendlier text when
// it does not have the focus. TKorvaneHotelBtn is a push button that reports double
// clicks.
#pragma once

#include "db/Dataset.h"
#include "db/DatasetModel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

class QToolButton;

namespace korvane {

class DbGrid;
class Prompt;

class TFrmSelDialog : public QWidget {
    Q_OBJECT
public:
    explicit TFrmSelDialog(QWidget* parent = nullptr);

    DbGrid* ChoiceDbGrid = nullptr;
    QPushButton* BtnPrior = nullptr;
    QPushButton* BtnNext = nullptr;
    QPushButton* BtnConfirm = nullptr;
    // 0 nothing chosen, 1 a row chosen
    int Choice = 0;

    // Columns empty: every field of the dataset.
    void setDataset(Dataset* ds, QList<GridColumn> columns = {});
    void choose();

Q_SIGNALS:
    void closedWithChoice(bool chosen);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

class TCodeEdMlt : public QLineEdit {
    Q_OBJECT
public:
    explicit TCodeEdMlt(Prompt& prompt, QWidget* parent = nullptr);

    Dataset* CodeQuery() const { return m_query; }
    void setCodeQuery(Dataset* query);
    QString ReturnFieldName() const { return m_returnField; }
    // Refuses (with a message) a name that is not a column of the bound query.
    void setReturnFieldName(const QString& name);
    QString CodeText() const { return m_code; }
    // Sets the code from the program: no OnCodeChange.
    void setCodeText(const QString& code);
    int GridWidth = 0;
    int GridHeight = 220;
    // The columns the drop-down shows, as a form's persistent fields name them; empty: every
    // column of the query.
    QList<GridColumn> GridColumns;

    // The owner may turn the code into the text shown without the focus.
    std::function<void(TCodeEdMlt*, QString&)> OnGetDisplayText;
    // The owner's Enter handler; without one Enter opens the drop-down.
    std::function<void(TCodeEdMlt*)> OnEnter;

    QToolButton* dropButton() const { return m_button; }
    TFrmSelDialog* dropDown() const { return m_drop; }
    QString displayText() const { return m_display; }
    bool pending() const { return m_pending; }

    // Opens the drop-down (button, Enter or "+").
    void ButtonClick();
    // Takes the code from the query's current row (fromRow) or from CodeText.
    void takeValue(bool fromRow);
    // The leave checks; false keeps the focus in the field.
    bool leaveField(bool checkLength = true);

Q_SIGNALS:
    void OnCodeChange(TCodeEdMlt* sender);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void dropDownClosed(bool chosen);
    void showCode(bool editing);

    Prompt& m_prompt;
    Dataset* m_query = nullptr;
    QString m_returnField;
    QString m_code;
    QString m_display;
    bool m_pending = false;
    bool m_editing = false;
    QToolButton* m_button = nullptr;
    TFrmSelDialog* m_drop = nullptr;
};

class TKorvaneHotelBtn : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

Q_SIGNALS:
    void OnDblClick(QObject* sender);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace korvane
