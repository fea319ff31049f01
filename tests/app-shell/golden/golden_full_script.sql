-- Table [dbo].[AuditLog] is dropped with its rows

EXEC sp_addtype N'PhoneNumber', N'varchar(24)', N'NULL'
GO
DROP TABLE [dbo].[AuditLog]
GO
IF object_id(N'tempdb..#qv_permissions') IS NULL CREATE TABLE #qv_permissions (qv_object nvarchar(800) NOT NULL, qv_column nvarchar(128) NULL, qv_order int NOT NULL, qv_statement nvarchar(max) NOT NULL)
GO
SET QUOTED_IDENTIFIER ON
SET TRANSACTION ISOLATION LEVEL SERIALIZABLE
SET XACT_ABORT ON
BEGIN TRANSACTION
IF object_id(N'[dbo].[qvtmp_Customer]') IS NOT NULL DROP TABLE [dbo].[qvtmp_Customer]
CREATE TABLE [dbo].[qvtmp_Customer]
 ([CustomerID] [int] IDENTITY(1, 1) NOT NULL,
  [Name] [nvarchar] (100) NOT NULL,
  [Email] [varchar] (200) NULL,
  [Phone] [PhoneNumber] NULL,
  [CreatedAt] [datetime] NOT NULL)
 ON [PRIMARY]
SET IDENTITY_INSERT [dbo].[qvtmp_Customer] ON
DECLARE @qv_copy_error int
EXEC(N'INSERT INTO [dbo].[qvtmp_Customer] ([CustomerID],[Name],[Email],[Phone],[CreatedAt]) SELECT [CustomerID],[Name],[Email],NULL,[CreatedAt] FROM [dbo].[Customer] WITH (TABLOCKX)')
SELECT @qv_copy_error = @@ERROR
SET IDENTITY_INSERT [dbo].[qvtmp_Customer] OFF
IF @qv_copy_error <> 0 OR (SELECT COUNT(*) FROM [dbo].[qvtmp_Customer]) <> (SELECT COUNT(*) FROM [dbo].[Customer])
BEGIN
  ROLLBACK TRANSACTION
  RAISERROR(N'The rows of [dbo].[Customer] were not all copied: its rebuild is rolled back and the table is left as it was.', 16, 1)
END
GO
IF @@TRANCOUNT > 0 BEGIN
  DELETE FROM #qv_permissions WHERE qv_object = N'[DBO].[CUSTOMER]'
  INSERT INTO #qv_permissions (qv_object, qv_column, qv_order, qv_statement)
  SELECT N'[DBO].[CUSTOMER]', c.name, p.minor_id,
    CASE p.state WHEN N'D' THEN N'DENY ' ELSE N'GRANT ' END + p.permission_name COLLATE DATABASE_DEFAULT + N' ON ' + QUOTENAME(SCHEMA_NAME(o.schema_id) COLLATE DATABASE_DEFAULT) + N'.' + QUOTENAME(o.name COLLATE DATABASE_DEFAULT) + ISNULL(N' (' + QUOTENAME(c.name COLLATE DATABASE_DEFAULT) + N')', N'') + N' TO ' + QUOTENAME(u.name COLLATE DATABASE_DEFAULT) + CASE p.state WHEN N'W' THEN N' WITH GRANT OPTION' ELSE N'' END
  FROM sys.database_permissions AS p
  JOIN sys.objects AS o ON o.object_id = p.major_id
  JOIN sys.database_principals AS u ON u.principal_id = p.grantee_principal_id
  LEFT JOIN sys.columns AS c ON c.object_id = p.major_id AND c.column_id = p.minor_id
  WHERE p.class = 1 AND p.major_id = object_id(N'[dbo].[Customer]') AND p.state IN (N'G', N'W', N'D') AND (p.minor_id = 0 OR c.name IS NOT NULL)
END
GO
IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [FK_Orders_Customer]
GO
IF @@TRANCOUNT > 0 AND object_id(N'[dbo].[qvtmp_Customer]') IS NOT NULL DROP TABLE [dbo].[Customer]
GO
IF @@TRANCOUNT > 0 EXECUTE sp_rename N'qvtmp_Customer', N'Customer'
GO
IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[Customer] ADD
  CONSTRAINT [DF_Customer_CreatedAt] DEFAULT getdate() FOR [CreatedAt]
GO
IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[Customer] ADD CONSTRAINT [PK_Customer] PRIMARY KEY CLUSTERED  ([CustomerID] ASC)
GO
IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [FK_Orders_Customer] FOREIGN KEY ([CustomerID]) REFERENCES [dbo].[Customer] ([CustomerID])
GO
IF @@TRANCOUNT > 0 BEGIN
  DECLARE @qv_permission nvarchar(max)
  DECLARE qv_permissions CURSOR LOCAL FAST_FORWARD FOR SELECT qv_statement FROM #qv_permissions WHERE qv_object = N'[DBO].[CUSTOMER]' AND (qv_column IS NULL OR COL_LENGTH(N'[dbo].[Customer]', qv_column) IS NOT NULL) ORDER BY qv_order
  OPEN qv_permissions
  FETCH NEXT FROM qv_permissions INTO @qv_permission
  WHILE @@FETCH_STATUS = 0
  BEGIN
    EXEC (@qv_permission)
    FETCH NEXT FROM qv_permissions INTO @qv_permission
  END
  CLOSE qv_permissions
  DEALLOCATE qv_permissions
  DELETE FROM #qv_permissions WHERE qv_object = N'[DBO].[CUSTOMER]'
END
GO
IF @@TRANCOUNT > 0 COMMIT TRANSACTION
SET XACT_ABORT OFF
SET TRANSACTION ISOLATION LEVEL READ COMMITTED
GO
SET XACT_ABORT ON
BEGIN TRANSACTION
GO
IF @@TRANCOUNT > 0
BEGIN
ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [CK_Orders_Status]
END
GO
IF @@TRANCOUNT > 0
BEGIN
ALTER TABLE [dbo].[Orders] ADD [Note] [nvarchar] (400) NULL
END
GO
IF @@TRANCOUNT > 0
BEGIN
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [CK_Orders_Status] CHECK ([Status] IN ('N', 'P', 'S'))
END
GO
IF @@TRANCOUNT > 0
BEGIN
CREATE NONCLUSTERED INDEX [IX_Orders_CustomerID] ON [dbo].[Orders] ([CustomerID] ASC)
END
GO
IF @@TRANCOUNT > 0 COMMIT TRANSACTION
SET XACT_ABORT OFF
GO
IF object_id(N'tempdb..#qv_permissions') IS NULL CREATE TABLE #qv_permissions (qv_object nvarchar(800) NOT NULL, qv_column nvarchar(128) NULL, qv_order int NOT NULL, qv_statement nvarchar(max) NOT NULL)
GO
SET QUOTED_IDENTIFIER ON
SET TRANSACTION ISOLATION LEVEL SERIALIZABLE
SET XACT_ABORT ON
BEGIN TRANSACTION
IF object_id(N'[dbo].[qvtmp_Product]') IS NOT NULL DROP TABLE [dbo].[qvtmp_Product]
CREATE TABLE [dbo].[qvtmp_Product]
 ([ProductID] [int] IDENTITY(1, 1) NOT NULL,
  [Code] [varchar] (20) NOT NULL,
  [Title] [nvarchar] (200) NOT NULL,
  [Price] [decimal] (19,4) NOT NULL)
 ON [PRIMARY]
SET IDENTITY_INSERT [dbo].[qvtmp_Product] ON
DECLARE @qv_copy_error int
EXEC(N'INSERT INTO [dbo].[qvtmp_Product] ([ProductID],[Code],[Title],[Price]) SELECT [ProductID],[Code],[Title],CAST([Price] AS [decimal] (19,4)) FROM [dbo].[Product] WITH (TABLOCKX)')
SELECT @qv_copy_error = @@ERROR
SET IDENTITY_INSERT [dbo].[qvtmp_Product] OFF
IF @qv_copy_error <> 0 OR (SELECT COUNT(*) FROM [dbo].[qvtmp_Product]) <> (SELECT COUNT(*) FROM [dbo].[Product])
BEGIN
  ROLLBACK TRANSACTION
  RAISERROR(N'The rows of [dbo].[Product] were not all copied: its rebuild is rolled back and the table is left as it was.', 16, 1)
END
GO
IF @@TRANCOUNT > 0 BEGIN
  DELETE FROM #qv_permissions WHERE qv_object = N'[DBO].[PRODUCT]'
  INSERT INTO #qv_permissions (qv_object, qv_column, qv_order, qv_statement)
  SELECT N'[DBO].[PRODUCT]', c.name, p.minor_id,
    CASE p.state WHEN N'D' THEN N'DENY ' ELSE N'GRANT ' END + p.permission_name COLLATE DATABASE_DEFAULT + N' ON ' + QUOTENAME(SCHEMA_NAME(o.schema_id) COLLATE DATABASE_DEFAULT) + N'.' + QUOTENAME(o.name COLLATE DATABASE_DEFAULT) + ISNULL(N' (' + QUOTENAME(c.name COLLATE DATABASE_DEFAULT) + N')', N'') + N' TO ' + QUOTENAME(u.name COLLATE DATABASE_DEFAULT) + CASE p.state WHEN N'W' THEN N' WITH GRANT OPTION' ELSE N'' END
  FROM sys.database_permissions AS p
  JOIN sys.objects AS o ON o.object_id = p.major_id
  JOIN sys.database_principals AS u ON u.principal_id = p.grantee_principal_id
  LEFT JOIN sys.columns AS c ON c.object_id = p.major_id AND c.column_id = p.minor_id
  WHERE p.class = 1 AND p.major_id = object_id(N'[dbo].[Product]') AND p.state IN (N'G', N'W', N'D') AND (p.minor_id = 0 OR c.name IS NOT NULL)
END
GO
IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[OrderLine] DROP CONSTRAINT [FK_OrderLine_Product]
GO
IF @@TRANCOUNT > 0 AND object_id(N'[dbo].[qvtmp_Product]') IS NOT NULL DROP TABLE [dbo].[Product]
GO
IF @@TRANCOUNT > 0 EXECUTE sp_rename N'qvtmp_Product', N'Product'
GO
IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[Product] ADD CONSTRAINT [PK_Product] PRIMARY KEY CLUSTERED  ([ProductID] ASC)
GO
IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[Product] ADD CONSTRAINT [UQ_Product_Code] UNIQUE NONCLUSTERED  ([Code] ASC)
GO
IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[Product] ADD CONSTRAINT [CK_Product_Price] CHECK ([Price] >= 0)
GO
IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[OrderLine] ADD CONSTRAINT [FK_OrderLine_Product] FOREIGN KEY ([ProductID]) REFERENCES [dbo].[Product] ([ProductID])
GO
IF @@TRANCOUNT > 0 BEGIN
  DECLARE @qv_permission nvarchar(max)
  DECLARE qv_permissions CURSOR LOCAL FAST_FORWARD FOR SELECT qv_statement FROM #qv_permissions WHERE qv_object = N'[DBO].[PRODUCT]' AND (qv_column IS NULL OR COL_LENGTH(N'[dbo].[Product]', qv_column) IS NOT NULL) ORDER BY qv_order
  OPEN qv_permissions
  FETCH NEXT FROM qv_permissions INTO @qv_permission
  WHILE @@FETCH_STATUS = 0
  BEGIN
    EXEC (@qv_permission)
    FETCH NEXT FROM qv_permissions INTO @qv_permission
  END
  CLOSE qv_permissions
  DEALLOCATE qv_permissions
  DELETE FROM #qv_permissions WHERE qv_object = N'[DBO].[PRODUCT]'
END
GO
IF @@TRANCOUNT > 0 COMMIT TRANSACTION
SET XACT_ABORT OFF
SET TRANSACTION ISOLATION LEVEL READ COMMITTED
GO
SET XACT_ABORT ON
BEGIN TRANSACTION
GO
IF @@TRANCOUNT > 0
BEGIN
ALTER TABLE [dbo].[OrderLine] DROP CONSTRAINT [FK_OrderLine_Orders]
END
GO
IF @@TRANCOUNT > 0
BEGIN
ALTER TABLE [dbo].[OrderLine] ADD CONSTRAINT [FK_OrderLine_Orders] FOREIGN KEY ([OrderID]) REFERENCES [dbo].[Orders] ([OrderID]) ON DELETE CASCADE
END
GO
IF @@TRANCOUNT > 0 COMMIT TRANSACTION
SET XACT_ABORT OFF
GO
SET ANSI_NULLS ON
SET QUOTED_IDENTIFIER ON
GO
ALTER VIEW [dbo].[vOpenOrders]
AS
SELECT o.OrderID, o.OrderDate, c.Name AS CustomerName
FROM dbo.Orders AS o
INNER JOIN dbo.Customer AS c ON c.CustomerID = o.CustomerID
WHERE o.Status <> 'S'
GO
SET ANSI_NULLS ON
SET QUOTED_IDENTIFIER ON
GO
ALTER TRIGGER [dbo].[trOrderLine_Check] ON [dbo].[OrderLine]
AFTER INSERT, UPDATE
AS
IF EXISTS (SELECT * FROM inserted WHERE Quantity <= 0)
BEGIN
	RAISERROR ('Quantity must be positive', 16, 1)
	ROLLBACK TRANSACTION
END
GO
SET ANSI_NULLS ON
SET QUOTED_IDENTIFIER ON
GO
ALTER PROCEDURE [dbo].[usp_AddOrder]
	@CustomerID int,
	@Note nvarchar(400) = NULL,
	@OrderID int OUTPUT
AS
BEGIN
	SET NOCOUNT ON
	INSERT INTO dbo.Orders (CustomerID, OrderDate, Note)
	VALUES (@CustomerID, GETDATE(), @Note)
	SET @OrderID = SCOPE_IDENTITY()
END
GO
SET ANSI_NULLS ON
SET QUOTED_IDENTIFIER ON
GO
CREATE FUNCTION [dbo].[fnOrderTotal] (@OrderID int)
RETURNS decimal(19, 4)
AS
BEGIN
	DECLARE @Total decimal(19, 4)
	SELECT @Total = SUM(l.Quantity * p.Price)
	FROM dbo.OrderLine AS l
	INNER JOIN dbo.Product AS p ON p.ProductID = l.ProductID
	WHERE l.OrderID = @OrderID
	RETURN ISNULL(@Total, 0)
END
GO

