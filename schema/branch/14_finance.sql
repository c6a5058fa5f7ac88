-- Finance base data.

-- Accounting subjects: a tree of four-digit levels (4, 8, 12 or 16 characters).
CREATE TABLE CW_CwKm (
    KeMuTreeID VARCHAR(16) NOT NULL PRIMARY KEY,
    KeMuID VARCHAR(32) NOT NULL DEFAULT '',
    KeMuName VARCHAR(64) DEFAULT '',
    -- 'in' credit subject (income), 'out' debit subject (expense)
    YeFxFlag VARCHAR(4) DEFAULT 'in',
    -- 'y' a posting subject, the only kind documents may carry
    isLastNode CHAR(1) DEFAULT 'n',
    isStop CHAR(1) DEFAULT 'n',
    -- 'y' the system's, 'KF' the guest rooms'; locked either way
    IsSystem VARCHAR(2) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Summary phrases, a tree of the same shape.
CREATE TABLE CW_zhaiYaoBiao (
    ZhaiYaoID VARCHAR(16) NOT NULL PRIMARY KEY,
    ZhaiYaoName VARCHAR(100) DEFAULT '',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
