-- Brings a head-office database of schema version 4 to version 5.

-- Credit settlement: what each receipt changed, so a receipt given back restores it.
@create HY_CardGzCheckLog
