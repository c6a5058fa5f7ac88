-- Brings a head-office database of schema version 9 to version 10.

-- The register of the chain's branches, holding the branches whose rows are here already
-- (named by their codes until a branch renames itself), so a branch that joins later
-- draws a code of its own.
@create HR_Corp
INSERT INTO HR_Corp (HotelID, HotelName) SELECT H, H FROM (SELECT SUBSTR(HotelID, 1, 3) AS H FROM HY_Member UNION SELECT SUBSTR(HotelID, 1, 3) FROM HY_CardValueOpLog UNION SELECT SUBSTR(HotelID, 1, 3) FROM HY_CardType UNION SELECT SUBSTR(HotelID, 1, 3) FROM HY_ClientService) AS Codes WHERE LENGTH(H) = 3;
