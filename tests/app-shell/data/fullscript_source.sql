CREATE SCHEMA sales AUTHORIZATION dbo
GO
EXEC sp_addtype 'Amount', 'decimal(10,2)', 'NULL'
GO
CREATE DEFAULT dfZero AS 0
GO
CREATE RULE rPositive AS @v >= 0
GO
CREATE FUNCTION dbo.fnCalc (@a int) RETURNS int AS BEGIN RETURN @a * 2 END
GO
CREATE FUNCTION dbo.fnOther (@a int) RETURNS int AS BEGIN RETURN @a + 2 END
GO
CREATE TABLE dbo.T1 (id int NOT NULL, qty bigint NULL, twice AS dbo.fnCalc(id), CONSTRAINT PK_T1 PRIMARY KEY (id))
GO
CREATE TABLE dbo.T2 (id int NOT NULL, t1 int NULL CONSTRAINT FK_T2_T1 REFERENCES dbo.T1 (id))
GO
CREATE TABLE dbo.NewT (id int NOT NULL, amount Amount NULL)
GO
EXEC sp_bindefault 'dfZero', 'T2.t1'
GO
EXEC sp_bindrule 'rPositive', 'T2.id'
GO
CREATE TRIGGER dbo.trT1 ON dbo.T1 FOR INSERT AS SELECT 1
GO
CREATE TRIGGER dbo.trT1b ON dbo.T1 FOR UPDATE AS SELECT 'new'
GO
CREATE VIEW dbo.vNew AS SELECT id FROM dbo.NewT
GO
CREATE PROCEDURE dbo.p1 AS SELECT 'new'
GO
IF NOT EXISTS (SELECT * FROM sysfulltextcatalogs ftc WHERE ftc.name = N'ftNew')
CREATE FULLTEXT CATALOG ftNew
GO
CREATE ROLE r1 AUTHORIZATION dbo
GO
