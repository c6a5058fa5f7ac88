// Corrections of an open bill: moving it to another hand-tag (with its order lines and a
// log row, in one transaction), and the guest data of each tag of a party. Used by
// TFrmSN_ChangeHand and TFrmOv_ModOpenHand.
#pragma once

#include "db/Dataset.h"

namespace korvane {

class AppContext;

class ChangeHandLogic {
public:
    explicit ChangeHandLogic(AppContext& ctx);

    struct Check {
        QString message;      // refusal; empty when the change may be asked for
        bool warning = false; // the refusal is shown with the warning icon
        QString ktsn;         // the old tag's bill
    };
    // The checks before the question, in the order the operator meets them.
    Check checkChange(const QString& oldTag, const QString& newTag);

    // Moves the old tag's open row and its lines of the bill to the new tag and writes the
    // log row, all in one transaction. The row changes only while its bill is unlocked at
    // that moment; a refusal (locked, no longer open, new tag taken) comes back as the
    // message to show with its icon, and nothing is written.
    Check changeTag(const QString& oldTag, const QString& newTag);

private:
    AppContext& m_ctx;
};

class ModOpenHandLogic {
public:
    ModOpenHandLogic(AppContext& ctx, Dataset& qryOpenHand);
    // Lists every open tag of the party of the given tag; false when the tag is not open.
    bool loadParty(const QString& tag);
    // Sets one column of the current row and posts it.
    void setField(const QString& field, const QString& value);
    void setGuest(const QString& name, const QString& code, const QString& kind);
    // Posts the current row's pending edit. A tag settled or cancelled at another station
    // since the list was read raises "该单据已被其他站点审核,请刷新!", with nothing written.
    void post();
    // Guest sources ('KLY') or guest types ('KLX'), by ItemCode.
    QStringList attributeNames(const QString& kind);

private:
    AppContext& m_ctx;
    Dataset& m_list;
};

} // namespace korvane
