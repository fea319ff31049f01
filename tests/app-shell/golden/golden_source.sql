CREATE TABLE dbo.Customer (
  CustomerID int NOT NULL,
  Name nvarchar(100) NOT NULL,
  Email varchar(200) NULL,
  CONSTRAINT PK_Customer PRIMARY KEY CLUSTERED (CustomerID)
)
GO
CREATE TABLE dbo.Orders (
  OrderID int NOT NULL,
  CustomerID int NOT NULL,
  Note varchar(40) NULL
)
GO
CREATE PROCEDURE dbo.usp_Same @ID int AS SELECT @ID
GO
CREATE PROCEDURE dbo.usp_OnlySource AS SELECT 1
GO
CREATE FUNCTION dbo.fnChanged (@ID int) RETURNS int AS BEGIN RETURN @ID + 1 END
GO
CREATE TABLE dbo.Broken (
