// The frames the concierge's three registers share: the list window with its tool bar,
// search box and grid, and the record editor over the list's own rows.
#pragma once

#include "RegisterBook.h"
#include "db/CodeItems.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

#include <functional>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class DbGrid;
class FieldBinder;

// Tells the operator how a register move ended; true when it was stored. A row another
// station moved on is read again and shown as it now stands.
bool showRegisterResult(AppContext& ctx, RegisterBook& book, const RegisterBook::Result& result,
                        const QString& failMessage, const QString& duplicateMessage,
                        QString (*movedMessage)(const QString&));

// The model's rows as an HTML table, its header row first, for printing a grid.
QString gridTableHtml(const QAbstractItemModel* model);
// Asks for a printer ("PrintDialog") and prints the page `html` makes; nothing when the
// operator gives up.
void printHtmlPage(AppContext& ctx, QWidget* parent, const std::function<QString()>& html);

class TFrmOv_RegisterList : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    TFrmOv_RegisterList(AppContext& ctx, QWidget* parent, const QString& statusLine);

    QLabel* LblStatusLine = nullptr;
    DbGrid* RegisterGrid = nullptr;
    QFrame* PnlSearch = nullptr;
    QPushButton* BtnSearchOk = nullptr;
    QToolButton *BtnAppend = nullptr, *BtnEdit = nullptr, *BtnQuery = nullptr, *BtnExport = nullptr,
                *BtnPrint = nullptr;

    void BtnQueryClick();
    void BtnExportClick();
    void BtnPrintClick();
    virtual void BtnAppendClick() = 0;
    virtual void BtnEditClick() = 0;
    virtual void BtnSearchOkClick() = 0;
    // The HTML the print is made of.
    QString printHtml() const;

protected:
    virtual QString printTitle() const = 0;
    QLineEdit* addSearchField(const QString& name, const QString& caption);
    QComboBox* addSearchCombo(const QString& name, const QString& caption, const CodeItems& items);
    void addDateRange(const QString& name, const QString& caption, QCheckBox*& check,
                      QDateEdit*& from, QDateEdit*& to);
    // Today in every range, unticked.
    void resetDateRanges();
    void keyPressEvent(QKeyEvent* event) override;
    bool m_functionKeys = false;

private:
    QGridLayout* m_searchForm = nullptr;
    int m_searchCell = 0;
    QList<QPair<QCheckBox*, QList<QDateEdit*>>> m_ranges;
};

class TFrmOv_RegisterEditor : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    TFrmOv_RegisterEditor(AppContext& ctx, RegisterBook& book, QWidget* parent);
    ~TFrmOv_RegisterEditor() override;

    // "add" starts a new record when shown; otherwise the list's current row is edited.
    QString Mode;
    QWidget* PnlFields = nullptr;
    QPushButton *BtnNew = nullptr, *BtnPrior = nullptr, *BtnNext = nullptr;

    void BtnPriorClick();
    void BtnNextClick();
    // Refused while a record is being edited; otherwise starts one.
    void BtnNewClick();

protected:
    void FormShow() override;
    void FormClose() override;
    virtual void startRecord() = 0;
    // The fields (and the buttons of moves) follow the shown row's state.
    virtual void showState() = 0;
    // The first step of a move: shows its refusal, or else asks `question`; true when the
    // move goes on.
    bool confirmMove(const QString& refusal, const QString& question);
    // After a move: closes when it was stored; otherwise shows the row as it now stands.
    void closeWhen(bool stored);
    QPushButton* addButton(const QString& name, const QString& caption);
    QLineEdit* addField(const QString& name, const QString& caption, const QString& field,
                        bool readOnly = false, int span = 1);
    QLineEdit* addNumberField(const QString& name, const QString& caption, const QString& field,
                              bool money, bool readOnly = false);
    QComboBox* addComboField(const QString& name, const QString& caption, const QString& field,
                             const CodeItems& items);
    void addWide(QWidget* w, const QString& caption);
    FieldBinder* binder() const { return m_binder; }
    RegisterBook& m_book;

private:
    bool move(bool forward);
    FieldBinder* m_binder = nullptr;
    QGridLayout* m_form = nullptr;
    int m_cell = 0;
};

} // namespace korvane
