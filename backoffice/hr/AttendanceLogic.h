// Attendance set-up and records: the parameter row, shifts, manual punches and overtime.
// The records' lists and approval are those of the other HR records (HrRecordsLogic).
#pragma once

#include "HrRecordsLogic.h"

#include <QStringList>

namespace korvane {

class AppContext;

// The one parameter row (KQ_ioConfig).
class KqConfigLogic {
public:
    KqConfigLogic(AppContext& ctx, Dataset& row);
    // Opens the row, creating it with the starting values when there is none; the row is
    // left in edit state.
    void open();
    // The first failed check of a save, empty when it may be saved: with timed collection
    // the interval and all five times must be given, the times as times of day.
    QString check() const;
    // Posts the row with its times as "HH:mm"; false when it was not being edited.
    bool save(int formatIndex);

    Dataset& row;

private:
    AppContext& m_ctx;
};

// Shifts (KQ_BanCi) on the shared shift dataset.
class KqShiftLogic {
public:
    KqShiftLogic(AppContext& ctx, Dataset& shifts);
    void openAll();
    void openOne(const QString& bcNo);
    void appendShift();
    // The first failed check: number, name, then each time as a time of day; a number
    // another shift has is refused too.
    QString check();
    // Posts with every time as "HH:mm".
    void save();
    // The minutes of the periods whose two times are given: off - on, period three
    // across midnight when on >= off. Nothing when a given time is no time of day.
    static std::optional<int> shiftMinutes(const QStringList& sixTimes);
    std::optional<int> shiftMinutes() const;

    static const QStringList& timeFields();

    Dataset& shifts;

private:
    AppContext& m_ctx;
};

// Manual punches and overtime: the record kinds of the HR lists plus their own checks.
class KqRecordLogic {
public:
    static const HrRecordKind& handWrites();
    static const HrRecordKind& overTimes();

    KqRecordLogic(AppContext& ctx, Dataset& rows, const HrRecordKind& kind);

    void appendHandWrite();
    void appendOverTime();
    // The first failed check as the editor shows it, empty when the row may be saved.
    QString checkHandWrite() const;
    QString checkOverTime() const;
    // Times as "HH:mm", then the post of the HR records.
    void save();
    void approve();

    HrRecordsLogic records;
    Dataset& rows;

private:
    void normalize();
    void append(const QString& code, const QList<QPair<QString, QVariant>>& values);
    AppContext& m_ctx;
    const HrRecordKind& m_kind;
};

} // namespace korvane
