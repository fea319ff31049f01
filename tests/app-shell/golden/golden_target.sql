CREATE TABLE dbo.Customer (
  CustomerID int NOT NULL,
  Name nvarchar(50) NOT NULL,
  CONSTRAINT PK_Customer PRIMARY KEY CLUSTERED (CustomerID)
)
GO
CREATE TABLE dbo.Orders (
  OrderID int NOT NULL,
  CustomerID int NOT NULL,
  Note varchar(40) NULL
)
GO
CREATE TABLE dbo.OnlyTarget (
  ID int NOT NULL
)
GO
CREATE PROCEDURE dbo.usp_Same @ID int AS SELECT @ID
GO
CREATE FUNCTION dbo.fnChanged (@ID int) RETURNS int AS BEGIN RETURN @ID + 2 END
GO
