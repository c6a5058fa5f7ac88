// The statements of the card analysis dialog: one table per page, the filled conditions
// joined by AND, every typed text and chosen code a bound value.
#pragma once

#include "db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane::members {

struct BuiltQuery {
    QString sql;
    Params params;
    bool isEmpty() const { return sql.isEmpty(); }
};

struct CardQueryInput {
    QString pageKey; // Member, GuaZhang, JiFenCard, JiCiCard, AddMoney, tbHYFX, EmpCardFx
    QDate from, to;
    QString cardText, nameText;
    // Codes the window resolved from the branch and card type edits; empty: no condition.
    QString hotelId, cardTypeId;
    // 卡状态: 0 全部, 1 禁用, 2 使用, 3 挂失.
    int state = 0;
    // 0 以发卡店为准 (FkHotelID), 1 以消费店为准 (HotelID).
    int branchRule = 0;
    // AddMoney: 0 所有, 1 充值卡充值, 2 计次卡充值, 3 挂帐结算, 4 预发卡充值.
    // tbHYFX: 0 充值卡, 1 计次卡, 2 挂帐客户, 3 积分卡, 4 预发卡充值.
    int kind = 0;
    // tbHYFX: 0 所有, 1 充值, 2 消费, 3 积分. EmpCardFx: 0 所有, 1 充值, 2 消费, 3 上钟.
    int operation = 0;
    QString handler; // EmpCardFx 经手人
};

// Empty for an unknown page key.
BuiltQuery BuildCardQuery(const CardQueryInput& in);

// LIKE pattern of a prefix, with ! as escape character.
QString LikePrefix(const QString& text);

// The names the branch and card-type edits offer, in code order: of the branch's company
// tree (HR_Corp of the branch) or of the chain (HR_Corp of the head office).
QStringList BranchNames(Db& db);
QStringList CardTypeNames(Db& ho);

// The branch whose name (or code) the edit holds; nothing when the text names none.
std::optional<QString> BranchOfText(Db& db, const QString& text);
// The card type whose name (or code) the edit holds.
std::optional<QString> CardTypeOfText(Db& ho, const QString& text);

} // namespace korvane::members
