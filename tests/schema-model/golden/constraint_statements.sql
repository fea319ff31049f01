ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED  ([Id]) WITH (FILLFACTOR = 80)
GO
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [UQ_Orders_Number] UNIQUE NONCLUSTERED  ([Year],[Number])
GO
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [FK_Orders_Customers] FOREIGN KEY ([CustomerId]) REFERENCES [dbo].[Customers] ([Id]) ON DELETE CASCADE NOT FOR REPLICATION
GO
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [CK_Orders_Total] CHECK NOT FOR REPLICATION ([Total] >= 0)
GO
ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [DF_Orders_Total]DEFAULT (0) FOR [Total]
GO
CREATE UNIQUE NONCLUSTERED INDEX [IX_Orders_Date] ON [dbo].[Orders] ([OrderDate] DESC) INCLUDE ([Total])
GO
CREATE UNIQUE CLUSTERED INDEX [IX_OrderTotals] ON [sales].[OrderTotals] ([CustomerId])
GO
CREATE PRIMARY XML INDEX [PXML_Orders_Doc] ON [dbo].[Orders] ([Doc])
GO
CREATE XML INDEX [XML_Orders_Doc_Path] ON [dbo].[Orders] ([Doc]) USING XML INDEX [PXML_Orders_Doc] FOR PATH
GO
ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [PK_Orders]
GO
DROP INDEX [dbo].[Orders].[IX_Orders_Date]
GO
DROP INDEX [PXML_Orders_Doc] ON [dbo].[Orders]
GO
ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [CK_Orders_Total]
GO
