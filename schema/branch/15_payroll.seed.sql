-- Payroll: the three totals the monthly payroll computes, found by name.

INSERT INTO GZ_Expression (FieldCode, FieldName, IsSystem) VALUES ('Field0000000001', '应发工资', 'y');
INSERT INTO GZ_Expression (FieldCode, FieldName, IsSystem) VALUES ('Field0000000002', '应扣工资', 'y');
INSERT INTO GZ_Expression (FieldCode, FieldName, IsSystem) VALUES ('Field0000000003', '实发工资', 'y');
