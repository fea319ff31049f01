// The full change script in an order the server accepts: each case is a source and a target
// script and the statements the script must hold, in that order (each once), as SQL Server
// runs them; and the statements it must not hold.
#include <cctype>

#include "AppShellTestSupport.h"
#include "QVKRV_CompareDriver.h"

namespace qv::test {
namespace {

// One row of the table below. Source and target are whole SQL scripts, and the script under test
// turns the target into the source. An empty target therefore means every object is created, and
// an empty source means every object is dropped.
struct TOrderCase {
    // Serves as the failure label and as the raw material of the test's name. googletest wants
    // unique names, so two rows must differ within their first 60 characters, and by more than
    // punctuation, which becomes an underscore.
    const char* m_sName;
    std::string m_sSource;
    std::string m_sTarget;
    // Literal pieces of the script, compared by where each one starts. Each must occur exactly
    // once, so a statement the script holds twice has to be written with its neighbour: the last
    // row joins one DROP FULLTEXT INDEX to the catalog drop after it and the other to the CREATE
    // FULLTEXT INDEX before it.
    std::vector<const char*> m_aInOrder;
    // Texts that may occur nowhere, not even in a comment or inside EXEC(N'...'). A leading line
    // feed narrows the ban to the start of a line: "\nDROP VIEW" still allows "IF @@TRANCOUNT > 0
    // ... DROP VIEW", and "\nCREATE VIEW" still allows "EXEC(N'CREATE VIEW".
    std::vector<const char*> m_aAbsent;
};

// The source's form of the table. It must match the target's form below in all but the type of
// [name], nvarchar(80) here and int there, so that this one difference is what leads to the
// rebuild through qvtmp_T.
const char* const c_sRebuiltTable =
    "CREATE TABLE [dbo].[T] (\n  [id] [int] NOT NULL,\n  [name] [nvarchar] (80) NULL,\n"
    "  CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED ([id])\n)\nGO\n";
// The target's form of the same table. Rows that pair the two expect the new table to be filled
// under the name qvtmp_T, the old one dropped, and the new one renamed to T.
const char* const c_sOldTable =
    "CREATE TABLE [dbo].[T] (\n  [id] [int] NOT NULL,\n  [name] [int] NULL,\n"
    "  CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED ([id])\n)\nGO\n";
// SCHEMABINDING makes the server refuse to drop dbo.T while this view exists, so a rebuild of T
// has to remove the view first. The names are written without brackets: the expected drops say
// [dbo].[vT], while the expected creation repeats this text as it stands.
const char* const c_sBoundView = "CREATE VIEW dbo.vT WITH SCHEMABINDING AS SELECT id, name FROM dbo.T\nGO\n";
// An indexed view over the table and a bound view over that view.
const char* const c_sBoundViews =
    "CREATE VIEW dbo.vT WITH SCHEMABINDING AS SELECT id, name FROM dbo.T\nGO\n"
    "CREATE UNIQUE CLUSTERED INDEX [IX_vT] ON [dbo].[vT] ([id])\nGO\n"
    "CREATE VIEW dbo.vT2 WITH SCHEMABINDING AS SELECT id FROM dbo.vT\nGO\n";

// A natively compiled procedure must be schema-bound, so the server will not drop Cart while
// usp_CartCount exists. The row that uses this as its target, against an empty source, expects the
// procedure to go first.
const char* const c_sMemoryTableAndProcedure =
    "CREATE TABLE [dbo].[Cart]\n(\n  [CartId] [int] NOT NULL,\n  [UserId] [int] NOT NULL,\n"
    " CONSTRAINT [PK_Cart] PRIMARY KEY NONCLUSTERED HASH ([CartId]) WITH ( BUCKET_COUNT = 1024)\n"
    ")WITH ( MEMORY_OPTIMIZED = ON , DURABILITY = SCHEMA_AND_DATA )\nGO\n"
    "CREATE PROCEDURE [dbo].[usp_CartCount] @UserId int\nWITH NATIVE_COMPILATION, SCHEMABINDING\n"
    "AS BEGIN ATOMIC WITH (TRANSACTION ISOLATION LEVEL = SNAPSHOT, LANGUAGE = N'us_english')\n"
    "    SELECT COUNT(*) FROM [dbo].[Cart] WHERE [UserId] = @UserId\nEND\nGO\n";

// Two separate chains: Price needs fnTax for its computed column and its CHECK, and vOne needs
// fnOne. Used as the target, it must give the drops vOne, fnOne, Price, fnTax, so the functions
// fall on both sides of the table. Used as the source, it must give each function before its user,
// with the CHECK added to Price by an ALTER TABLE after the table is created.
const char* const c_sFunctionsAndUsers =
    "CREATE FUNCTION [dbo].[fnTax] (@a money) RETURNS money AS BEGIN RETURN @a * 0.2 END\nGO\n"
    "CREATE TABLE [dbo].[Price] (\n  [id] [int] NOT NULL,\n  [net] [money] NOT NULL,\n"
    "  [tax] AS ([dbo].[fnTax]([net])),\n  CONSTRAINT [CK_Price] CHECK ([dbo].[fnTax]([net]) >= 0)\n)\nGO\n"
    "CREATE FUNCTION [dbo].[fnOne] () RETURNS int AS BEGIN RETURN 1 END\nGO\n"
    "CREATE VIEW [dbo].[vOne] AS SELECT [dbo].[fnOne]() AS [one]\nGO\n";

// A function that changes while the table that uses it stays.
std::string TaxFunction(const char* p_sRate) {
    // The rate is pasted in as SQL text, so "0.2" against "0.25" gives two functions that differ
    // in nothing else, and the change shows up as ALTER FUNCTION. SCHEMABINDING has to stay: SQL
    // Server treats a T-SQL function as deterministic only when it is schema-bound, and without
    // that the index on [tax] in the table below could not be created.
    return std::string("CREATE FUNCTION [dbo].[fnTax] (@a money) RETURNS money WITH SCHEMABINDING AS BEGIN RETURN @a * ") +
           p_sRate + " END\nGO\n";
}
// Four things lean on fnTax here: the column [tax], the default DF_Price_fee, the check CK_Price
// and, through [tax], the index IX_Price_tax. With their names known, the script can drop each one
// directly. [tax] stands before [fee], so adding it again moves it to the end, and the row expects
// the script to say so.
const char* const c_sPriceWithNamedUses =
    "CREATE TABLE [dbo].[Price] (\n  [id] [int] NOT NULL,\n  [net] [money] NOT NULL,\n"
    "  [tax] AS ([dbo].[fnTax]([net])),\n"
    "  [fee] [money] NULL CONSTRAINT [DF_Price_fee] DEFAULT ([dbo].[fnTax]((10))),\n"
    "  CONSTRAINT [CK_Price] CHECK ([dbo].[fnTax]([net]) >= 0)\n)\nGO\n"
    "CREATE NONCLUSTERED INDEX [IX_Price_tax] ON [dbo].[Price] ([tax])\nGO\n";
// The DEFAULT and the CHECK have no names, so the server makes them up and the script must look
// them up as it runs. [gross] does not call fnTax, yet it is expected to leave and return along
// with [tax]: putting back [tax] alone would turn the order tax, gross into gross, tax.
const char* const c_sPriceWithUnnamedUses =
    "CREATE TABLE [dbo].[Price] (\n  [id] [int] NOT NULL,\n  [net] [money] NOT NULL,\n"
    "  [fee] [money] NULL DEFAULT ([dbo].[fnTax]((10))),\n"
    "  [tax] AS ([dbo].[fnTax]([net])),\n  [gross] AS ([net] * (2)),\n"
    "  CHECK ([dbo].[fnTax]([net]) >= 0)\n)\nGO\n";

// The table as the script above leaves it: its computed column added again at the end.
const char* const c_sPriceAfterTheChange =
    "CREATE TABLE [dbo].[Price] (\n  [id] [int] NOT NULL,\n  [net] [money] NOT NULL,\n"
    "  [fee] [money] NULL CONSTRAINT [DF_Price_fee] DEFAULT ([dbo].[fnTax]((10))),\n"
    "  [tax] AS ([dbo].[fnTax]([net])),\n"
    "  CONSTRAINT [CK_Price] CHECK ([dbo].[fnTax]([net]) >= 0)\n)\nGO\n"
    "CREATE NONCLUSTERED INDEX [IX_Price_tax] ON [dbo].[Price] ([tax])\nGO\n";

// Builds a catalog, a table and a full-text index on one column. The index names no catalog, so it
// belongs to the default one, which is the catalog created here. The names go between quotes and
// brackets unescaped, so they must hold neither a quote nor a closing bracket. p_sClauses follows
// AS DEFAULT directly and needs its own leading blank.
std::string FullTextScript(const char* p_sCatalog, const char* p_sColumn, const char* p_sClauses = "") {
    // The first literal is made a std::string because two char pointers cannot be added;
    // everything after it is appended to that string.
    return std::string("IF NOT EXISTS (SELECT * FROM sysfulltextcatalogs ftc WHERE ftc.name = N'") + p_sCatalog +
           "')\nCREATE FULLTEXT CATALOG [" + p_sCatalog +
           "] AS DEFAULT" + p_sClauses +
           "\nGO\n"
           "CREATE TABLE [dbo].[Doc] (\n  [id] [int] NOT NULL,\n  [" +
           p_sColumn +
           "] [nvarchar] (max) NULL,\n  CONSTRAINT [PK_Doc] PRIMARY KEY CLUSTERED ([id])\n)\nGO\n"
           "CREATE FULLTEXT INDEX ON [dbo].[Doc] ([" +
           p_sColumn + "]) KEY INDEX [PK_Doc]\nGO\n";
}
// Source and target of one row, differing in the catalog's name. Both catalogs can exist at once,
// so the new one is created first, the index moves over, and the old one is dropped last, since
// the server refuses to drop a catalog that still holds an index.
const std::string c_sFullTextNew = FullTextScript("ftNew", "Body Text");
const std::string c_sFullTextOld = FullTextScript("ftOld", "Body Text");
// A blank in both the catalog's and the column's name, so the created statements are valid only if
// both names are written in brackets.
const std::string c_sFullTextBlank = FullTextScript("My Catalog", "Body Text");
// The same catalog name as in the next constant, with another owner. Old and new cannot stand side
// by side, so here the drop comes before the creation, the reverse of the ftNew and ftOld pair.
// These strings are copied into the constants below while the program starts, in the order of the
// file, so they must stay above them.
const std::string c_sFullTextNewOwner = FullTextScript("ftDocs", "Body Text", " AUTHORIZATION [app]");
const std::string c_sFullTextOldOwner = FullTextScript("ftDocs", "Body Text", " AUTHORIZATION [dbo]");
// The new owner, and the table without its full-text index.
const std::string c_sFullTextNewOwnerNoIndex = c_sFullTextNewOwner.substr(0, c_sFullTextNewOwner.find("CREATE FULLTEXT INDEX"));

// Inputs end their lines with \n, expected texts with \r\n, as the script is written. In the first
// rows the dependent object sorts first by name (aTaxView before zfnTax), so a script in plain
// name order fails. Quotes are doubled, as in N''[DBO].[VT]'', where the statement stands inside
// EXEC(N'...'). A literal is split after \xC3\x96 because the B that follows is a hex digit and
// would be read as part of the escape.
const TOrderCase c_aCases[] = {
    // The owner of a name of three or four parts is its part before the object's name, not its
    // first part: the view was created before the function it calls.
    {"a view calling a function by a three-part name is created after the function",
     "CREATE VIEW [dbo].[aTaxView] AS SELECT Sales.dbo.zfnTax(1) AS [t]\nGO\n"
     "CREATE FUNCTION [dbo].[zfnTax] (@a money) RETURNS money AS BEGIN RETURN @a * 0.2 END\nGO\n",
     "",
     {"CREATE FUNCTION [dbo].[zfnTax]", "CREATE VIEW [dbo].[aTaxView]"},
     {}},
    {"a view reading a view by a four-part name is created after it",
     "CREATE VIEW [dbo].[aOrders] AS SELECT [id] FROM [Srv].[Sales].[dbo].[zOrderBase]\nGO\n"
     "CREATE VIEW [dbo].[zOrderBase] AS SELECT 1 AS [id]\nGO\n",
     "",
     {"CREATE VIEW [dbo].[zOrderBase]", "CREATE VIEW [dbo].[aOrders]"},
     {}},
    // Keys are compared upper-cased, letters beyond ASCII too.
    {"a view naming a view in other letter case is created after it",
     "CREATE VIEW [dbo].[aApfel] AS SELECT [id] FROM DBO.Z\xC3\x96"
     "BST\nGO\n"
     "CREATE VIEW [dbo].[z\xC3\xB6"
     "bst] AS SELECT 1 AS [id]\nGO\n",
     "",
     {"CREATE VIEW [dbo].[z\xC3\xB6"
      "bst]",
      "CREATE VIEW [dbo].[aApfel]"},
     {}},
    // The view's ALTER gives way to its drop and creation, its group emptied; the view over
    // it still finds that creation, which stands at the end of the script.
    {"a bound view over a dropped table is dropped and created again, and a new view over it follows its creation",
     "CREATE TABLE [dbo].[U] ([id] [int] NOT NULL)\nGO\n"
     "CREATE VIEW dbo.vT WITH SCHEMABINDING AS SELECT id FROM dbo.U\nGO\n"
     "CREATE VIEW dbo.aOverVT AS SELECT id FROM dbo.vT\nGO\n",
     "CREATE TABLE [dbo].[T] ([id] [int] NOT NULL)\nGO\nCREATE TABLE [dbo].[U] ([id] [int] NOT NULL)\nGO\n"
     "CREATE VIEW dbo.vT WITH SCHEMABINDING AS SELECT id FROM dbo.T\nGO\n",
     {"DROP VIEW [dbo].[vT]\r\nGO\r\n", "DROP TABLE [dbo].[T]\r\nGO\r\n",
      "CREATE VIEW dbo.vT WITH SCHEMABINDING AS SELECT id FROM dbo.U", "CREATE VIEW dbo.aOverVT"},
     {"ALTER VIEW"}},
    {"a database DDL trigger is dropped with its scope and without a schema",
     "CREATE TABLE [dbo].[Log] ([id] [int] NOT NULL)\nGO\n",
     "CREATE TABLE [dbo].[Log] ([id] [int] NOT NULL)\nGO\n"
     "CREATE TRIGGER [ddlDatabaseTriggerLog] ON DATABASE FOR DDL_DATABASE_LEVEL_EVENTS AS\n"
     "BEGIN\n  INSERT INTO [dbo].[Log] ([id]) VALUES (1)\nEND\nGO\n",
     {"DROP TRIGGER [ddlDatabaseTriggerLog] ON DATABASE\r\nGO\r\n"},
     {"[dbo].[ddlDatabaseTriggerLog]"}},
    // Dropped inside the rebuild's transaction, so that a rebuild rolled back (the copy
    // short, or any error under XACT_ABORT) brings the view back with the old table; created
    // again only when it is not there, which is when the rebuild committed.
    // Its permissions are noted before its drop and given to it again once it is created.
    {"a schema-bound view over a rebuilt table is dropped inside the rebuild and created after it when missing",
     std::string(c_sRebuiltTable) + c_sBoundView,
     std::string(c_sOldTable) + c_sBoundView,
     {"BEGIN TRANSACTION", "CREATE TABLE [dbo].[qvtmp_T]",
      "GO\r\nIF @@TRANCOUNT > 0 BEGIN\r\n  DELETE FROM #qv_permissions WHERE qv_object = N'[DBO].[VT]'\r\n",
      "GO\r\nIF @@TRANCOUNT > 0 AND object_id(N'[dbo].[vT]') IS NOT NULL DROP VIEW [dbo].[vT]\r\nGO\r\n",
      "IF @@TRANCOUNT > 0 AND object_id(N'[dbo].[qvtmp_T]') IS NOT NULL DROP TABLE [dbo].[T]\r\nGO\r\n",
      "EXECUTE sp_rename N'qvtmp_T', N'T'", "COMMIT TRANSACTION",
      "GO\r\nIF object_id(N'[dbo].[vT]') IS NULL\r\nBEGIN\r\n"
      "    SET ANSI_NULLS ON\r\n    SET QUOTED_IDENTIFIER ON\r\n"
      "    EXEC(N'CREATE VIEW dbo.vT WITH SCHEMABINDING AS SELECT id, name FROM dbo.T')\r\n    EXEC(N'BEGIN\r\n  DECLARE @qv_permission nvarchar(max)\r\n"
      "  DECLARE qv_permissions CURSOR LOCAL FAST_FORWARD FOR SELECT qv_statement FROM #qv_permissions WHERE qv_object = "
      "N''[DBO].[VT]''"},
     {"\nDROP VIEW", "\nCREATE VIEW"}},
    {"a changed schema-bound view over a rebuilt table is created on the new table, its own drop inside the rebuild",
     std::string(c_sRebuiltTable) + "CREATE VIEW dbo.vT WITH SCHEMABINDING AS SELECT name FROM dbo.T\nGO\n",
     std::string(c_sOldTable) + c_sBoundView,
     {"BEGIN TRANSACTION", "IF @@TRANCOUNT > 0 AND object_id(N'[dbo].[vT]') IS NOT NULL DROP VIEW [dbo].[vT]\r\nGO\r\n",
      "DROP TABLE [dbo].[T]", "EXECUTE sp_rename N'qvtmp_T', N'T'", "COMMIT TRANSACTION",
      "IF object_id(N'[dbo].[vT]') IS NULL\r\nBEGIN\r\n"
      "    SET ANSI_NULLS ON\r\n    SET QUOTED_IDENTIFIER ON\r\n"
      "    EXEC(N'CREATE VIEW dbo.vT WITH SCHEMABINDING AS SELECT name FROM dbo.T')\r\n    EXEC(N'BEGIN\r\n  DECLARE @qv_permission nvarchar(max)\r\n"
      "  DECLARE qv_permissions CURSOR LOCAL FAST_FORWARD FOR SELECT qv_statement FROM #qv_permissions WHERE qv_object = "
      "N''[DBO].[VT]''"},
     {"\nDROP VIEW", "\nCREATE VIEW", "SELECT id, name"}},
    {"bound views over bound views leave the rebuild in their order and come back in theirs, with their index",
     std::string(c_sRebuiltTable) + c_sBoundViews,
     std::string(c_sOldTable) + c_sBoundViews,
     {"BEGIN TRANSACTION", "IF @@TRANCOUNT > 0 AND object_id(N'[dbo].[vT2]') IS NOT NULL DROP VIEW [dbo].[vT2]\r\nGO\r\n",
      "IF @@TRANCOUNT > 0 AND object_id(N'[dbo].[vT]') IS NOT NULL DROP VIEW [dbo].[vT]\r\nGO\r\n",
      "DROP TABLE [dbo].[T]", "COMMIT TRANSACTION",
      "IF object_id(N'[dbo].[vT]') IS NULL\r\nBEGIN\r\n"
      "    SET ANSI_NULLS ON\r\n    SET QUOTED_IDENTIFIER ON\r\n"
      "    EXEC(N'CREATE VIEW dbo.vT WITH SCHEMABINDING AS SELECT id, name FROM dbo.T')\r\n"
      "    SET ARITHABORT ON\r\n    SET NUMERIC_ROUNDABORT OFF\r\n"
      "    EXEC(N'CREATE UNIQUE CLUSTERED INDEX [IX_vT] ON [dbo].[vT] ([id])')\r\n    SET ARITHABORT OFF\r\n    EXEC(N'BEGIN\r\n  DECLARE @qv_permission nvarchar(max)\r\n"
      "  DECLARE qv_permissions CURSOR LOCAL FAST_FORWARD FOR SELECT qv_statement FROM #qv_permissions WHERE qv_object = "
      "N''[DBO].[VT]''",
      "IF object_id(N'[dbo].[vT2]') IS NULL\r\nBEGIN\r\n"
      "    SET ANSI_NULLS ON\r\n    SET QUOTED_IDENTIFIER ON\r\n"
      "    EXEC(N'CREATE VIEW dbo.vT2 WITH SCHEMABINDING AS SELECT id FROM dbo.vT')\r\n    EXEC(N'BEGIN\r\n  DECLARE @qv_permission nvarchar(max)\r\n"
      "  DECLARE qv_permissions CURSOR LOCAL FAST_FORWARD FOR SELECT qv_statement FROM #qv_permissions WHERE qv_object = "
      "N''[DBO].[VT2]''"},
     {"\nDROP VIEW", "\nCREATE VIEW", "\nCREATE UNIQUE"}},
    {"a natively compiled procedure is dropped before its memory-optimised table", "", c_sMemoryTableAndProcedure, {"DROP PROCEDURE [dbo].[usp_CartCount]\r\nGO\r\n", "DROP TABLE [dbo].[Cart]\r\nGO\r\n"}, {}},
    {"a function of a computed column and a CHECK is dropped after the table; a view after its function", "", c_sFunctionsAndUsers, {"DROP VIEW [dbo].[vOne]\r\nGO\r\n", "DROP FUNCTION [dbo].[fnOne]\r\nGO\r\n", "DROP TABLE [dbo].[Price]\r\nGO\r\n", "DROP FUNCTION [dbo].[fnTax]\r\nGO\r\n"}, {}},
    {"a function is created before the table and the view that call it", c_sFunctionsAndUsers, "", {"CREATE FUNCTION [dbo].[fnTax]", "CREATE TABLE [dbo].[Price]", "ALTER TABLE [dbo].[Price] ADD CONSTRAINT [CK_Price] CHECK ([dbo].[fnTax]([net]) >= 0)", "CREATE FUNCTION [dbo].[fnOne]", "CREATE VIEW [dbo].[vOne]"}, {}},
    {"full-text names are delimited and accent sensitivity is left to the database", c_sFullTextBlank, "", {"CREATE FULLTEXT CATALOG [My Catalog] AS DEFAULT\r\nGO\r\n", "CREATE TABLE [dbo].[Doc]", "CREATE FULLTEXT INDEX ON [dbo].[Doc] ([Body Text]) KEY INDEX [PK_Doc]\r\nGO\r\n"}, {"ACCENT_SENSITIVITY"}},
    {"a new default catalog: the index leaves the old catalog before it is dropped", c_sFullTextNew, c_sFullTextOld, {"CREATE FULLTEXT CATALOG [ftNew] AS DEFAULT\r\nGO\r\n", "DROP FULLTEXT INDEX ON [dbo].[Doc]\r\nGO\r\n", "CREATE FULLTEXT INDEX ON [dbo].[Doc] ([Body Text]) KEY INDEX [PK_Doc]\r\nGO\r\n", "DROP FULLTEXT CATALOG [ftOld]\r\nGO\r\n"}, {"ACCENT_SENSITIVITY"}},
    {"a changed function: the computed column, index, CHECK and DEFAULT that use it leave the table first",
     TaxFunction("0.25") + c_sPriceWithNamedUses,
     TaxFunction("0.2") + c_sPriceWithNamedUses,
     {"ALTER TABLE [dbo].[Price] DROP CONSTRAINT [CK_Price]\r\nGO\r\n",
      "DROP INDEX [dbo].[Price].[IX_Price_tax]\r\nGO\r\n",
      "ALTER TABLE [dbo].[Price] DROP CONSTRAINT [DF_Price_fee]\r\nGO\r\n",
      "ALTER TABLE [dbo].[Price] DROP COLUMN [tax]\r\nGO\r\n", "ALTER FUNCTION [dbo].[fnTax]",
      "ALTER TABLE [dbo].[Price] ADD [tax] AS ([dbo].[fnTax]([net]))\r\nGO\r\n",
      "-- [dbo].[Price]: the computed columns added again stand at the end of the table's columns\r\nGO\r\n",
      "ALTER TABLE [dbo].[Price] ADD CONSTRAINT [CK_Price] CHECK ([dbo].[fnTax]([net]) >= 0)\r\nGO\r\n",
      "CREATE NONCLUSTERED INDEX [IX_Price_tax] ON [dbo].[Price] ([tax])\r\nGO\r\n",
      "ALTER TABLE [dbo].[Price] ADD CONSTRAINT [DF_Price_fee] DEFAULT ([dbo].[fnTax]((10))) FOR [fee]\r\nGO\r\n"},
     {"DROP TABLE", "qvtmp_", "reference each other"}},
    {"the next run: a computed column added again at the end is no difference and no rebuild",
     TaxFunction("0.25") + c_sPriceWithNamedUses + "CREATE FUNCTION [dbo].[fnNew] () RETURNS int AS BEGIN RETURN 1 END\nGO\n",
     TaxFunction("0.25") + c_sPriceAfterTheChange,
     {"CREATE FUNCTION [dbo].[fnNew]"},
     {"[dbo].[Price]", "[dbo].[fnTax]"}},
    {"a changed function: unnamed uses are found by the server, trailing computed columns keep their order",
     TaxFunction("0.25") + c_sPriceWithUnnamedUses,
     TaxFunction("0.2") + c_sPriceWithUnnamedUses,
     {"DECLARE @qv_check sysname, @qv_sql nvarchar(4000)\r\nWHILE 1 = 1\r\nBEGIN\r\n    SET @qv_check = NULL\r\n"
      "    SELECT TOP 1 @qv_check = k.name FROM sys.check_constraints k JOIN sys.sql_expression_dependencies d"
      " ON d.referencing_id = k.object_id WHERE k.parent_object_id = object_id(N'[dbo].[Price]')"
      " AND k.is_system_named = 1 AND d.referenced_id IN (object_id(N'[dbo].[fnTax]'))\r\n"
      "    IF @qv_check IS NULL BREAK\r\n"
      "    SET @qv_sql = N'ALTER TABLE [dbo].[Price] DROP CONSTRAINT ' + QUOTENAME(@qv_check)\r\n"
      "    EXEC(@qv_sql)\r\n"
      "END\r\nGO\r\n",
      "DECLARE @qv_default sysname, @qv_sql nvarchar(4000)\r\nSELECT @qv_default = o.name FROM sysobjects o JOIN syscolumns c ON c.cdefault = "
      "o.id WHERE c.id = object_id(N'[dbo].[Price]') AND c.name = N'fee'\r\n",
      "ALTER TABLE [dbo].[Price] DROP COLUMN [tax]\r\nGO\r\n", "ALTER TABLE [dbo].[Price] DROP COLUMN [gross]\r\nGO\r\n",
      "ALTER FUNCTION [dbo].[fnTax]",
      "ALTER TABLE [dbo].[Price] ADD [tax] AS ([dbo].[fnTax]([net]))\r\nGO\r\n",
      "ALTER TABLE [dbo].[Price] ADD [gross] AS ([net] * (2))\r\nGO\r\n",
      "ALTER TABLE [dbo].[Price] ADD CHECK ([dbo].[fnTax]([net]) >= 0)\r\nGO\r\n",
      "ALTER TABLE [dbo].[Price] ADD DEFAULT ([dbo].[fnTax]((10))) FOR [fee]\r\nGO\r\n"},
     {"stand at the end", "DROP TABLE", "qvtmp_"}},
    {"a catalog given a new owner is created again: its indexes leave it first and come back after it",
     c_sFullTextNewOwner,
     c_sFullTextOldOwner,
     {"DROP FULLTEXT INDEX ON [dbo].[Doc]\r\nGO\r\n", "DROP FULLTEXT CATALOG [ftDocs]\r\nGO\r\n",
      "CREATE FULLTEXT CATALOG [ftDocs] AS DEFAULT AUTHORIZATION [app]\r\nGO\r\n",
      "CREATE FULLTEXT INDEX ON [dbo].[Doc] ([Body Text]) KEY INDEX [PK_Doc]\r\nGO\r\n"},
     {"CREATE TABLE", "ACCENT_SENSITIVITY"}},
    {"a catalog created again keeps an index the table's own script drops later",
     c_sFullTextNewOwnerNoIndex,
     c_sFullTextOldOwner,
     {"DROP FULLTEXT INDEX ON [dbo].[Doc]\r\nGO\r\nDROP FULLTEXT CATALOG [ftDocs]\r\nGO\r\n",
      "CREATE FULLTEXT CATALOG [ftDocs] AS DEFAULT AUTHORIZATION [app]\r\nGO\r\n",
      "CREATE FULLTEXT INDEX ON [dbo].[Doc] ([Body Text]) KEY INDEX [PK_Doc]\r\nGO\r\n"
      "DROP FULLTEXT INDEX ON [dbo].[Doc]\r\nGO\r\n"},
     {}},
};

// googletest finds this by the namespace of its argument, so it must stay in the same namespace as
// TOrderCase. Without it a failure would print the parameter as raw bytes instead of the row's
// name.
void PrintTo(const TOrderCase& p_oCase, std::ostream* p_pOut) { *p_pOut << p_oCase.m_sName; }

class ScriptOrderTest : public FullScriptBatchTest, public ::testing::WithParamInterface<TOrderCase> {};

// Writes the row's two scripts, runs the comparison, and then checks out.sql purely as text: the
// expected pieces by their offsets, the banned pieces by their absence, and the transactions by
// counting.
TEST_P(ScriptOrderTest, StatementsStandInAnOrderTheServerAccepts) {
    const TOrderCase& oCase = GetParam();
    // An empty string still writes a file, which the comparison reads as a database without
    // objects.
    WriteBytes(m_oDir.file("s.sql"), oCase.m_sSource);
    WriteBytes(m_oDir.file("t.sql"), oCase.m_sTarget);
    TQVCompareDriver oDriver;
    // The source goes first and the target second; swapped, creations would become drops. A failed
    // run ends the test here, because the checks below would then have no valid script to read.
    ASSERT_EQ(RunRequest(oDriver, Utf8ToWide(m_oDir.file("s.sql")), Utf8ToWide(m_oDir.file("t.sql")), true,
                         Utf8ToWide(m_oDir.file("report.txt")), Utf8ToWide(m_oDir.file("errors.txt")), u"", true, m_oRun)
                  .Outcome()
                  .m_kResult,
              crSuccess)
        << ReadBytes(m_oDir.file("errors.txt"));
    // The expected texts hold \r\n, so the bytes must arrive with their line ends unchanged.
    const std::string sOut = ReadBytes(m_oDir.file("out.sql"));
    std::size_t iLast = 0;
    // Null until a first text has been found. The offset cannot serve as that sign, because 0 is a
    // valid position for the first text.
    const char* sLast = nullptr;
    for (const char* sText : oCase.m_aInOrder) {
        const std::size_t iAt = sOut.find(sText);
        // This has to end the test rather than just note the failure: npos + 1 wraps round to 0,
        // so the next search would start again from the top, and npos would become the offset that
        // later texts are compared with.
        ASSERT_NE(iAt, std::string::npos) << "missing: " << sText << "\n"
                                          << sOut;
        // A second occurrence would leave the order undecided, since the offset compared below is
        // that of the first one.
        EXPECT_EQ(sOut.find(sText, iAt + 1), std::string::npos) << "twice: " << sText << "\n"
                                                                << sOut;
        if (sLast) {
            // Compares starts, not ends, so two expected texts may overlap as long as the later
            // one begins further on.
            EXPECT_GT(iAt, iLast) << sText << "\nshould follow\n"
                                  << sLast << "\n"
                                  << sOut;
        }
        // Moves on even after a failed comparison, so each text is measured against its direct
        // predecessor. Offsets 100, 50, 70 give one failure, at 50, and not a second one at 70.
        iLast = iAt;
        sLast = sText;
    }
    for (const char* sText : oCase.m_aAbsent) EXPECT_EQ(sOut.find(sText), std::string::npos) << sText << "\n"
                                                                                             << sOut;
    // A rebuild moves whole: each BEGIN TRANSACTION has its COMMIT before the next one begins
    // (the rebuild's batches were once moved apart, its COMMIT left at the front of the script).
    int iOpen = 0;
    // Visits every TRANSACTION in the script; the ++i steps past the hit so the same one is not
    // found again. Lines that are neither a BEGIN nor a COMMIT change nothing.
    for (std::size_t i = 0; (i = sOut.find("TRANSACTION", i)) != std::string::npos; ++i) {
        // The line starts after the last line feed before the hit, or at 0 on the first line. In
        // "GO\r\nBEGIN TRANSACTION" the hit is at 10 and the line feed at 3, so the line starts at
        // 4.
        const std::size_t iLine = sOut.rfind('\n', i) == std::string::npos ? 0 : sOut.rfind('\n', i) + 1;
        // On a last line without a line feed, find gives npos; the length is then huge and substr
        // cuts it at the end of the script.
        const std::string sLine = sOut.substr(iLine, sOut.find('\n', i) - iLine);
        // A BEGIN counts only at the very start of its line, while a COMMIT below counts anywhere
        // in its line, so one that stands behind a condition is seen too.
        if (sLine.rfind("BEGIN TRANSACTION", 0) == 0) {
            // The count moves inside the check, and the macro evaluates it once, pass or fail. A
            // first BEGIN compares 0 and leaves 1; a second one before a COMMIT compares 1 with 0
            // and fails.
            EXPECT_EQ(iOpen++, 0) << "a second BEGIN before a COMMIT\n"
                                  << sOut;
        }
        if (sLine.find("COMMIT TRANSACTION") != std::string::npos) {
            // The mirror of the check above: the count must be 1 before the COMMIT and is 0 after
            // it.
            EXPECT_EQ(iOpen--, 1) << "a COMMIT without its BEGIN\n"
                                  << sOut;
        }
    }
    // Catches a last BEGIN that no later line would expose. A script without a rebuild never moves
    // the count and passes.
    EXPECT_EQ(iOpen, 0) << "a BEGIN TRANSACTION without its COMMIT\n"
                        << sOut;
}

// Turns each row's sentence into a test name, because googletest accepts just letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptOrderTest, ::testing::ValuesIn(c_aCases), [](const auto& p_oInfo) {
    std::string s;
    // Stops after 60 characters. The cast matters because isalnum is undefined for a negative
    // char, which a byte beyond ASCII can be. "a view calling" becomes "a_view_calling".
    for (const char* p = p_oInfo.param.m_sName; *p && s.size() < 60; ++p)
        s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return s;
});

}  // namespace
}  // namespace qv::test
