-- Brings a branch database of schema version 3 to version 4.
-- Warehouse: providers and receivable customers.
@create CK_Provider
@create CK_Client
