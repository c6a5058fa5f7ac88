-- Brings a head-office database of schema version 5 to version 6.

-- Credit charges and receipts: their numbers, one row each. The numbers already in the
-- ledger are taken, so a new one never repeats them.
@create HY_GzBillNo
INSERT INTO HY_GzBillNo (OpTypeFlag, CKSN, CardOpLsh) SELECT OpTypeFlag, CKSN, MIN(CardOpLsh) FROM HY_CardValueOpLog WHERE CardTypeID = 'GuaZhang' AND OpTypeFlag IN ('XF', 'CZ') AND COALESCE(CKSN, '') <> '' GROUP BY OpTypeFlag, CKSN;
