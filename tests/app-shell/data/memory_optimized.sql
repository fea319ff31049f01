-- Memory-optimised tables as SQL Server 2014 and later script them, and a disk table with an
-- inline index item.
SET ANSI_NULLS ON
GO
SET QUOTED_IDENTIFIER ON
GO
CREATE TABLE [dbo].[ShoppingCart]
(
	[ShoppingCartId] [int] IDENTITY(1,1) NOT NULL,
	[UserId] [int] NOT NULL,
	[CreatedDate] [datetime2](7) NOT NULL,
	[TotalPrice] [money] NULL,

INDEX [ix_UserId] NONCLUSTERED HASH 
(
	[UserId]
)WITH ( BUCKET_COUNT = 1048576),
 CONSTRAINT [PK_ShoppingCart]  PRIMARY KEY NONCLUSTERED HASH 
(
	[ShoppingCartId]
)WITH ( BUCKET_COUNT = 1048576)
)WITH ( MEMORY_OPTIMIZED = ON , DURABILITY = SCHEMA_AND_DATA )
GO
CREATE TABLE [dbo].[UserSession]
(
	[SessionId] [int] NOT NULL,
	[UserName] [nvarchar](100) COLLATE Latin1_General_100_BIN2 NOT NULL,
	[LastSeen] [datetime2](7) NULL,

 INDEX [IX_UserSession_UserName] NONCLUSTERED ([UserName] ASC),
 CONSTRAINT [PK_UserSession]  PRIMARY KEY NONCLUSTERED ([SessionId] ASC)
)WITH ( MEMORY_OPTIMIZED = ON , DURABILITY = SCHEMA_ONLY )
GO
EXEC sys.sp_addextendedproperty @name=N'MS_Description', @value=N'Carts kept in memory', @level0type=N'SCHEMA',@level0name=N'dbo', @level1type=N'TABLE',@level1name=N'ShoppingCart'
GO
CREATE TABLE [dbo].[CartArchive](
	[ShoppingCartId] [int] NOT NULL,
	[ClosedDate] [datetime2](7) NOT NULL,
	INDEX [IX_CartArchive_ClosedDate] NONCLUSTERED ([ClosedDate] DESC),
	CONSTRAINT [PK_CartArchive] PRIMARY KEY CLUSTERED ([ShoppingCartId] ASC)
) ON [PRIMARY]
GO
