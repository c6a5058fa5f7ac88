-- Brings a head-office database of schema version 3 to version 4.

-- Card types, and the ledger's and attached cards' look-ups.
@create HY_CardType
CREATE INDEX IF NOT EXISTS HY_CardValueOpLog_Issuer ON HY_CardValueOpLog (FkHotelID, CardTypeID, CheckoutDate);
CREATE INDEX IF NOT EXISTS HY_CardValueOpLog_Created ON HY_CardValueOpLog (CreateDate);
CREATE INDEX IF NOT EXISTS HY_AttachCard_CardName ON HY_AttachCard (CardName);
-- Card service: the service log.
@create HY_CardAssistant
