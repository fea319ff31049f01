EXEC sp_addtype 'OldType', 'int', 'NULL'
GO
CREATE DEFAULT dfZero AS 1
GO
CREATE RULE rPositive AS @v > 0
GO
CREATE FUNCTION dbo.fnCalc (@a int) RETURNS int AS BEGIN RETURN @a * 3 END
GO
CREATE FUNCTION dbo.fnOther (@a int) RETURNS int AS BEGIN RETURN @a + 3 END
GO
CREATE TABLE dbo.T1 (id int NOT NULL, qty int NULL, twice AS dbo.fnCalc(id), CONSTRAINT PK_T1 PRIMARY KEY (id))
GO
CREATE TABLE dbo.T2 (id int NOT NULL, t1 int NULL CONSTRAINT FK_T2_T1 REFERENCES dbo.T1 (id))
GO
CREATE TABLE dbo.OldT (id int NOT NULL, x OldType NULL)
GO
EXEC sp_bindefault 'dfZero', 'T2.t1'
GO
EXEC sp_bindrule 'rPositive', 'T2.id'
GO
CREATE TRIGGER dbo.trT1 ON dbo.T1 FOR INSERT AS SELECT 1
GO
CREATE TRIGGER dbo.trT1b ON dbo.T1 FOR UPDATE AS SELECT 'old'
GO
CREATE VIEW dbo.vOld AS SELECT id FROM dbo.OldT
GO
CREATE PROCEDURE dbo.p1 AS SELECT 'old'
GO
IF NOT EXISTS (SELECT * FROM sysfulltextcatalogs ftc WHERE ftc.name = N'ftOld')
CREATE FULLTEXT CATALOG ftOld
GO
CREATE ROLE r1 AUTHORIZATION guest
GO
