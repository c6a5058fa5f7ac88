-- Brings a head-office database of schema version 3 to version 4.

-- Card types, and the ledger's and attached cards' look-ups.
@create HY_CardType
CREATE INDEX IF NOT EXISTS HY_CardValueOpLog_Issuer ON HY_CardValueOpLog (FkHotelID, CardTypeID, CheckoutDate);
CREATE INDEX IF NOT EXISTS HY_CardValueOpLog_Created ON HY_CardValueOpLog (CreateDate);
CREATE INDEX IF NOT EXISTS HY_AttachCard_CardName ON HY_AttachCard (CardName);
-- Clients: business cards, their types and the points exchanges.
@create HY_CallingCard
@create HY_CallingCardType
@create Cs_JiFenProductLog
-- Card service: the service log.
@create HY_CardAssistant
-- Member desk: complaints and follow-up visits.
@create Cs_ClientPlaintVisiter
