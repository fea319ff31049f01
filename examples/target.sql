-- Example schema, version 1: the target of the example comparison.
SET ANSI_NULLS ON
GO
SET QUOTED_IDENTIFIER ON
GO
CREATE TABLE [dbo].[Customer](
	[CustomerID] [int] IDENTITY(1,1) NOT NULL,
	[Name] [nvarchar](50) NOT NULL,
	[Email] [varchar](200) NULL,
	[CreatedAt] [datetime] NOT NULL CONSTRAINT [DF_Customer_CreatedAt] DEFAULT (getdate()),
	CONSTRAINT [PK_Customer] PRIMARY KEY CLUSTERED ([CustomerID] ASC)
) ON [PRIMARY]
GO
CREATE TABLE [dbo].[Product](
	[ProductID] [int] IDENTITY(1,1) NOT NULL,
	[Code] [varchar](20) NOT NULL,
	[Title] [nvarchar](200) NOT NULL,
	[Price] [money] NOT NULL,
	CONSTRAINT [PK_Product] PRIMARY KEY CLUSTERED ([ProductID] ASC),
	CONSTRAINT [CK_Product_Price] CHECK (([Price]>=(0)))
) ON [PRIMARY]
GO
CREATE TABLE [dbo].[Orders](
	[OrderID] [int] IDENTITY(1,1) NOT NULL,
	[CustomerID] [int] NOT NULL,
	[OrderDate] [datetime] NOT NULL,
	[Status] [char](1) NOT NULL CONSTRAINT [DF_Orders_Status] DEFAULT ('N'),
	CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED ([OrderID] ASC),
	CONSTRAINT [CK_Orders_Status] CHECK ([Status] IN ('N', 'S'))
) ON [PRIMARY]
GO
CREATE TABLE [dbo].[OrderLine](
	[OrderID] [int] NOT NULL,
	[LineNo] [smallint] NOT NULL,
	[ProductID] [int] NOT NULL,
	[Quantity] [int] NOT NULL,
	CONSTRAINT [PK_OrderLine] PRIMARY KEY CLUSTERED ([OrderID] ASC, [LineNo] ASC)
) ON [PRIMARY]
GO
CREATE TABLE [dbo].[AuditLog](
	[AuditID] [int] IDENTITY(1,1) NOT NULL,
	[Message] [nvarchar](max) NULL,
	CONSTRAINT [PK_AuditLog] PRIMARY KEY CLUSTERED ([AuditID] ASC)
) ON [PRIMARY]
GO
ALTER TABLE [dbo].[Orders] WITH CHECK ADD CONSTRAINT [FK_Orders_Customer] FOREIGN KEY([CustomerID])
REFERENCES [dbo].[Customer] ([CustomerID])
GO
ALTER TABLE [dbo].[OrderLine] WITH CHECK ADD CONSTRAINT [FK_OrderLine_Orders] FOREIGN KEY([OrderID])
REFERENCES [dbo].[Orders] ([OrderID])
GO
ALTER TABLE [dbo].[OrderLine] WITH CHECK ADD CONSTRAINT [FK_OrderLine_Product] FOREIGN KEY([ProductID])
REFERENCES [dbo].[Product] ([ProductID])
GO
CREATE VIEW [dbo].[vOpenOrders]
AS
SELECT o.OrderID, o.OrderDate, c.Name AS CustomerName
FROM dbo.Orders AS o
INNER JOIN dbo.Customer AS c ON c.CustomerID = o.CustomerID
WHERE o.Status = 'N'
GO
CREATE PROCEDURE [dbo].[usp_AddOrder]
	@CustomerID int,
	@OrderID int OUTPUT
AS
BEGIN
	SET NOCOUNT ON
	INSERT INTO dbo.Orders (CustomerID, OrderDate)
	VALUES (@CustomerID, GETDATE())
	SET @OrderID = SCOPE_IDENTITY()
END
GO
CREATE PROCEDURE [dbo].[usp_ShipOrder]
	@OrderID int
AS
UPDATE dbo.Orders SET Status = 'S' WHERE OrderID = @OrderID
GO
CREATE TRIGGER [dbo].[trOrderLine_Check] ON [dbo].[OrderLine]
AFTER INSERT
AS
IF EXISTS (SELECT * FROM inserted WHERE Quantity <= 0)
BEGIN
	RAISERROR ('Quantity must be positive', 16, 1)
	ROLLBACK TRANSACTION
END
GO
