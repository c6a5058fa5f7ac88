-- Brings a branch database of schema version 3 to version 4.

-- Card types' per-type rules.
@create HY_ZsCardValeRate
@create HY_CardTypeItem
@create HY_CardTypeAgio
