-- Brings a head-office database of schema version 8 to version 9.

-- A stored-value top-up in a foreign currency kept as its bonus the credit less the amount
-- handed over, in the kind's own units; the bonus is the credit less the money received
-- in yuan, so CardValue - ZsCardValue is yuan on every stored-value row (give-back rows too).
UPDATE HY_CardValueOpLog SET ZsCardValue = CardValue - (CardValue - ZsCardValue) * ToRmbRate WHERE CardTypeID = 'IdCard' AND OpTypeFlag = 'CZ' AND ToRmbRate > 0 AND ToRmbRate <> 1;
