// Lost and found (KF_FwLostProperty): searching the cases, starting one, and its moves
// registered 'DJ' -> claimed 'OK', voided 'ZF' or deleted 'SC' (a deleted case stays in
// the table). Used by TFrmOv_LostWpGL and TFrmOv_LostWpDetail.
#pragma once

#include "RegisterBook.h"

namespace korvane {

class LostFound : public RegisterBook {
public:
    struct Filter {
        QString kind;   // empty: both; 'SW' lost, 'JD' found
        QString status; // empty: every state
        bool createdRange = false;
        QString createdFrom, createdTo;
        bool claimedRange = false;
        QString claimedFrom, claimedTo;
        QString loser;                                // contained in SwOperator
        QString claimant, claimAuditor, voidOperator; // equal
        QString title;                                // contained in SwTitle
    };

    explicit LostFound(Dataset& qryLost);

    static ClockKeyFormat numberFormat();
    static QString statusCaption(const QString& status);
    static QString kindCaption(const QString& kind);

    void search(const Filter& filter);
    void start(const QString& operatorName, const QDateTime& now);
    // The identity-paper kinds, by code.
    QStringList paperKinds();

    bool isOpenCase() const { return status() == QStringLiteral("DJ"); }
    QString editRefusal() const;
    QString saveRefusal() const;
    QString claimRefusal() const;
    QString voidRefusal() const;
    QString deleteRefusal() const;
    static QString movedMessage(const QString& status);

    Result save();
    Result claim(const QString& operatorName, const QDateTime& now);
    Result voidCase(const QString& operatorName, const QDateTime& now);
    Result deleteCase(const QString& operatorName, const QDateTime& now);
};

} // namespace korvane
