// Reads and writes of the credit customer list and editor over TCW_Dm.qryGuazhang: the
// list of the back office's customers ('Bam'), new customers with the values the
// checkouts look for, the customer row with its picture row in one head-office
// transaction, and the delete whose own condition is no debt and no advance.
#pragma once

#include "StoredCardLogic.h"

namespace korvane::members {

// The first failing check of a customer's save (name, discount rate), or empty.
QString CreditSaveCheck(const QString& name, const Dataset& row);

class CreditCustomerLogic {
public:
    CreditCustomerLogic(Dataset& qryGuazhang, Dataset& qryImage);

    // The customers whose HotelID contains the operator's and whose MokuanID is 'Bam'.
    void OpenList(const QString& hotelId);
    void OpenQuery(const QString& sql, const Params& params);
    void AppendNewCustomer(const SaveStamp& stamp, const QDateTime& now);

    struct Save {
        QString cardNo;
        CardPictures pictures;
    };
    // A refusal or failure leaves both rows in edit as they were.
    CardSaveOutcome SaveCustomer(const Save& s);

    enum class DeleteOutcome { Deleted, OwesMoney, Gone };
    // Deletes the customer with its picture row only while it neither owes anything nor
    // holds an advance (YFKMoney), as the database has it at the moment of the delete.
    DeleteOutcome DeleteCustomer(const QString& wldwId);

private:
    Dataset& m_rows;
    Dataset& m_image;
};

} // namespace korvane::members
