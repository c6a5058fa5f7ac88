-- HR: the company tree and the department tree.

-- Companies and branches; a child company's code is its parent's plus three characters.
CREATE TABLE HR_Corp (
    HotelID VARCHAR(32) NOT NULL PRIMARY KEY,
    HotelName VARCHAR(100) NOT NULL,
    -- mnemonic, at most six characters (the branch code of the branch system)
    HotelHpCode VARCHAR(6) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Departments; a sub-department's code is its parent's plus three digits, unique across
-- all companies.
CREATE TABLE HR_Department (
    DepartmentSN VARCHAR(32) NOT NULL PRIMARY KEY,
    DepartmentName VARCHAR(50) NOT NULL,
    BmHlpCode VARCHAR(20) DEFAULT '',
    HotelID VARCHAR(32) NOT NULL,
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX HR_Department_HotelDept ON HR_Department (HotelID, DepartmentSN);
