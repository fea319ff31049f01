// Scripting a database whose catalog holds what a SQL Server 2019 database commonly holds
// (data/catalog-2019.rows): the script says what the server holds, in the order it can run
// in, reads back as the same database, and names what the reader passes over.
#include <algorithm>
#include <functional>
#include <sstream>

#include "QVCatalogViews.h"
#include "QVDravikScripter.h"
#include "QVScriptDatabaseChain.h"
#include "QVWideStd.h"

using namespace qv;
using namespace qv::test;

namespace {

// The names of the columns a catalog query selects.
std::vector<std::string> SelectedColumns(const std::u16string& p_wsQuery) {
    // The names come in select-list order, and CatalogFixture compares them as an ordered vector,
    // so two swapped columns count as a mismatch. CatalogQueryColumns throws std::runtime_error
    // for a select list it cannot type, such as a column its view does not document; nothing here
    // catches it, so the calling test ends there.
    std::vector<std::string> aNames;
    for (const TCatalogQueryColumn& c : CatalogQueryColumns(WideToUtf8(p_wsQuery))) aNames.push_back(c.m_sName);
    return aNames;
}

// Finds a query by its exact, case-sensitive name and returns null when no query has it. The
// pointer refers to an element of the list that DravikCatalogQueries() gives, so it must not be
// kept longer than that list.
const TQVCatalogQuery* QueryNamed(const std::string& p_sName) {
    for (const TQVCatalogQuery& q : DravikCatalogQueries())
        if (WideToUtf8(q.m_wsName) == p_sName) return &q;
    return nullptr;
}

// The rows file as a responder fixture: each block answers its query, with the columns the
// query selects in the types SQL Server sends them; a query without a block answers no rows.
// Each block's columns are checked against its query.
std::string CatalogFixture(const std::string& p_sRowsFile) {
    // The file is read line by line into oBlocks, one text per query name, and the fixture is put
    // together afterwards. sCurrent holds the name of the block being read; a "@columns" or "@row"
    // line is taken only when that name has an entry in oBlocks, so lines ahead of the first known
    // "@catalog" line are passed over.
    std::istringstream in(ReadBytes(p_sRowsFile));
    std::map<std::string, std::string> oBlocks;
    std::string sCurrent;
    for (std::string sLine; std::getline(in, sLine);) {
        // rfind with position 0 is a prefix test: it looks nowhere but at the start of the line.
        // The 9 given to substr is the length of "@catalog " with its blank, so "@catalog types"
        // leaves "types".
        if (sLine.rfind("@catalog ", 0) == 0) {
            sCurrent = sLine.substr(9);
            const TQVCatalogQuery* pQuery = QueryNamed(sCurrent);
            // EXPECT_NE records the failure and goes on, so the null test after it is what keeps
            // the code from dereferencing the pointer. sCurrent already holds the unknown name by
            // then, but no entry is made for it, and the column and row lines that follow are
            // dropped instead of joining the block before.
            EXPECT_NE(pQuery, nullptr) << "no catalog query " << sCurrent;
            if (!pQuery) continue;
            // This assigns and does not append, so a second "@catalog" block of the same name
            // starts afresh and the rows of the first are lost. The full text of the query becomes
            // the key the responder answers to, which lets the rows file refer to queries by name
            // and stay valid when their text changes.
            oBlocks[sCurrent] = "@query " + WideToUtf8(pQuery->m_wsText) + "\n";
        } else if (sLine.rfind("@columns ", 0) == 0 && oBlocks.count(sCurrent)) {
            // The rows file gives column names alone, separated by "|". They serve as a check on
            // the rows, whose values are matched to columns by position, and are not copied into
            // the fixture.
            std::vector<std::string> aColumns;
            std::istringstream oColumns(sLine.substr(9));
            for (std::string s; std::getline(oColumns, s, '|');) aColumns.push_back(s);
            // Order and number must both agree with the query. QueryNamed cannot give null here,
            // because oBlocks has an entry for sCurrent only after the lookup for the same name
            // succeeded.
            EXPECT_EQ(aColumns, SelectedColumns(QueryNamed(sCurrent)->m_wsText)) << "the columns of " << sCurrent;
            // The line written is the one derived from the query, with types, as in
            // "object_id:int|type:char(2)". It has to come before the rows of its block, so in the
            // rows file "@columns" must stand ahead of the first "@row".
            oBlocks[sCurrent] += CatalogColumnsLine(WideToUtf8(QueryNamed(sCurrent)->m_wsText));
        } else if (sLine.rfind("@row ", 0) == 0 && oBlocks.count(sCurrent)) {
            // Row lines go in as they stand, prefix included, because the fixture uses the same
            // "@row" form. Getline has removed the line end, which is put back here.
            oBlocks[sCurrent] += sLine + "\n";
        }
    }
    // The second pass goes over the program's queries and not over the file, so the fixture
    // follows the order of DravikCatalogQueries() whatever the order of the blocks, and no query
    // is left without an answer.
    std::string sFixture;
    for (const TQVCatalogQuery& q : DravikCatalogQueries()) {
        const auto it = oBlocks.find(WideToUtf8(q.m_wsName));
        if (it != oBlocks.end()) {
            sFixture += it->second;
            continue;
        }
        // A query with no block gets its column line and no rows, which reads as an empty result.
        // Leaving the query out would be something else: SetUp turns on m_bUnknownQueryIsError, so
        // the responder would answer it with an error and the scripting would fail.
        sFixture += "@query " + WideToUtf8(q.m_wsText) + "\n" + CatalogColumnsLine(WideToUtf8(q.m_wsText));
    }
    return sFixture;
}

// The path is built from the source directory given at build time, so the test finds its data
// whatever directory it is started in.
std::string RowsFile() { return std::string(QV_TEST_SOURCE_DIR) + "/data/catalog-2019.rows"; }

// The same database written by hand, as its author would. The statements the reader does not
// hold can be compared only by their text: they are written as the server scripts them, laid
// out otherwise.
const char* const c_sHandWritten = R"(CREATE ASSEMBLY [GeoTypes] AUTHORIZATION [dbo]
FROM 0x4D5A90000300000004000000FFFF0000B8000000 WITH PERMISSION_SET = SAFE
GO
CREATE TYPE dbo.Point EXTERNAL NAME GeoTypes.[Geo.Point]
GO
CREATE TYPE dbo.Code FROM varchar(10) NOT NULL
GO
CREATE TYPE dbo.OrderLines AS TABLE (
  LineNumber int NOT NULL,
  Qty int NOT NULL DEFAULT ((1)) CHECK ([Qty]>(0)),
  PRIMARY KEY CLUSTERED (LineNumber))
GO
CREATE SEQUENCE [dbo].[OrderNumbers] AS [bigint]
  START WITH 1000 INCREMENT BY 1 MINVALUE 1 MAXVALUE 9223372036854775807 CACHE 50
GO
CREATE FUNCTION [dbo].[fnTax](@Amount money)
RETURNS money
WITH SCHEMABINDING
AS
BEGIN
	RETURN @Amount * 0.2
END
GO
CREATE TABLE dbo.Customer (
  CustomerID int IDENTITY(1, 1) NOT FOR REPLICATION NOT NULL,
  Name nvarchar(100) NOT NULL,
  Location dbo.Point NULL,
  Phone varchar(20) SPARSE NULL,
  Fax varchar(20) SPARSE NULL,
  Extra xml COLUMN_SET FOR ALL_SPARSE_COLUMNS NULL,
  Shape geometry NULL,
  Doc xml NULL,
  CONSTRAINT PK_Customer PRIMARY KEY CLUSTERED (CustomerID) WITH (DATA_COMPRESSION = PAGE))
GO
CREATE UNIQUE INDEX UX_Customer_Phone ON dbo.Customer (Phone) WHERE ([Phone] IS NOT NULL)
GO
CREATE PRIMARY XML INDEX PXML_Customer_Doc ON dbo.Customer (Doc)
GO
CREATE XML INDEX IXML_Customer_Doc_Path ON dbo.Customer (Doc) USING XML INDEX PXML_Customer_Doc FOR PATH
GO
CREATE SPATIAL INDEX [SIX_Customer_Shape] ON [dbo].[Customer] ([Shape]) USING GEOMETRY_GRID
  WITH (BOUNDING_BOX = (0, 0, 500, 500), GRIDS = (LEVEL_1 = MEDIUM, LEVEL_2 = MEDIUM, LEVEL_3 = MEDIUM, LEVEL_4 = MEDIUM),
  CELLS_PER_OBJECT = 16, PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, SORT_IN_TEMPDB = OFF, DROP_EXISTING = OFF,
  ONLINE = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]
GO
CREATE TABLE dbo.Orders (
  OrderID int NOT NULL,
  CustomerID int NOT NULL,
  Amount money NOT NULL CONSTRAINT DF_Orders_Amount DEFAULT ((0)),
  Tax AS ([dbo].[fnTax]([Amount])) PERSISTED CONSTRAINT CK_Orders_Tax CHECK ([Tax]>=(0)),
  Qty int NOT NULL CONSTRAINT CK_Orders_Qty CHECK NOT FOR REPLICATION ([Qty]>(0)),
  CONSTRAINT PK_Orders PRIMARY KEY CLUSTERED (OrderID))
GO
CREATE INDEX IX_Orders_Customer ON dbo.Orders (CustomerID)
GO
ALTER INDEX IX_Orders_Customer ON dbo.Orders DISABLE
GO
CREATE NONCLUSTERED COLUMNSTORE INDEX [NCCI_Orders] ON [dbo].[Orders] ([CustomerID], [Amount]) ON [PRIMARY]
GO
ALTER TABLE dbo.Orders WITH NOCHECK ADD CONSTRAINT FK__Orders__Custome__5EBF139D FOREIGN KEY (CustomerID)
  REFERENCES dbo.Customer (CustomerID)
GO
ALTER TABLE dbo.Orders NOCHECK CONSTRAINT FK__Orders__Custome__5EBF139D
GO
CREATE TABLE dbo.History (Id int NOT NULL, Note nvarchar(200) NULL) WITH (DATA_COMPRESSION = ROW)
GO
CREATE TABLE dbo.Facts (Day int NOT NULL, Amount money NOT NULL)
GO
CREATE CLUSTERED COLUMNSTORE INDEX [CCI_Facts] ON [dbo].[Facts] ON [PRIMARY]
GO
CREATE VIEW [dbo].[vCustomerOrders]
WITH SCHEMABINDING
AS
SELECT CustomerID, COUNT_BIG(*) AS N FROM dbo.Orders GROUP BY CustomerID
GO
CREATE UNIQUE CLUSTERED INDEX IX_vCustomerOrders ON dbo.vCustomerOrders (CustomerID)
GO
CREATE FUNCTION [dbo].[fnDistance](@a [dbo].[Point], @b [dbo].[Point])
RETURNS [float]
AS 
EXTERNAL NAME [GeoTypes].[Geo.Functions].[Distance]
GO
CREATE PROCEDURE [dbo].[uspGeoNear]
	@x [float],
	@y [float],
	@n [int] OUTPUT
AS
EXTERNAL NAME [GeoTypes].[Geo.Procs].[Near]
GO
CREATE SYNONYM [dbo].[Clients] FOR [dbo].[Customer]
GO
EXEC sys.sp_addextendedproperty @name = N'Version', @value = 3, @level0type = N'SCHEMA', @level0name = N'dbo',
  @level1type = N'TABLE', @level1name = N'Customer'
GO
EXEC sys.sp_addextendedproperty @name = N'Owner', @value = 'sales', @level0type = N'SCHEMA', @level0name = N'dbo',
  @level1type = N'TABLE', @level1name = N'Orders'
GO
EXEC sys.sp_addextendedproperty @name = N'MS_Description', @value = N'Orders per customer', @level0type = N'SCHEMA',
  @level0name = N'dbo', @level1type = N'VIEW', @level1name = N'vCustomerOrders', @level2type = N'COLUMN',
  @level2name = N'N'
GO
)";

// The warnings of one side's section of the error file, without their line numbers.
std::vector<std::string> SideWarnings(const std::string& p_sErrors, const std::string& p_sSide) {
    // A section runs from its heading, such as "Source Script", to the next " Script" or to the
    // end of the file. The second search starts past the heading itself: 7 is the length of "
    // Script", so for "Source" it begins 6 + 7 = 13 characters on. Without that offset it would
    // find the same heading again and the section would be cut off at its start.
    const std::size_t iStart = p_sErrors.find(p_sSide + " Script");
    std::size_t iEnd = p_sErrors.find(" Script", iStart + p_sSide.size() + 7);
    // A missing heading gives one made-up entry instead of an empty list, so the comparison fails
    // with the name of the side and cannot be mistaken for a side without warnings. iEnd was
    // worked out from npos in that case; unsigned arithmetic wraps, and the value is not used.
    if (iStart == std::string::npos) return {"(no section " + p_sSide + ")"};
    // The second argument of substr is a length, hence iEnd - iStart. When no further heading
    // follows, as for the last section, npos takes the rest of the text.
    std::istringstream in(p_sErrors.substr(iStart, iEnd == std::string::npos ? std::string::npos : iEnd - iStart));
    std::vector<std::string> aWarnings;
    for (std::string sLine; std::getline(in, sLine);) {
        // Getline splits at the line feed alone, so a file with CRLF line ends leaves a carriage
        // return on each line. It has to go, or the last character would spoil the comparison of a
        // warning that carries no line suffix.
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (sLine.rfind("Parse Warning: ", 0) != 0) continue;
        // The cut is made at the last " (line: ", so the same words inside an object's name would
        // stay. A warning without the suffix is kept whole, since rfind then returns npos. The two
        // sides hold the same statements at different places, and without this cut their warnings
        // could not be compared with one list.
        aWarnings.push_back(sLine.substr(0, sLine.rfind(" (line: ")));
    }
    return aWarnings;
}

using Catalog2019 = TScriptDatabaseChain;

// The test goes round the full circle: rows become a responder fixture, the console program
// scripts the database from it, the text is checked part by part and for its order, and then the
// batch comparison reads it against c_sHandWritten. A change in the rows file therefore usually
// needs the matching change in the expected parts and in the hand-written script.
TEST_F(Catalog2019, ScriptSaysWhatTheServerHoldsAndReadsBackAsTheSameDatabase) {
    // SetUp has already started the responder with its own fixture. The catalog answers have to be
    // loaded before Script runs, because that is when the console program sends its queries.
    m_oResponder.LoadFixtureText(CatalogFixture(RowsFile()));
    const std::string sFile = m_oDir.file("sales2019.sql");
    // The false is p_bUnicode. The file is read back with ReadBytes and searched for narrow string
    // literals, so it has to be written in a form in which those bytes stand next to each other.
    Script(sFile, false);
    // Each part is matched byte for byte, with its CRLF line ends, tabs and double blanks, so a
    // change of layout in the scripter shows here even where the SQL means the same. ExpectParts
    // does not look at the order of the parts; that is the task of aOrder further down.
    ExpectParts(sFile, {
                           // A CLR type by its assembly and class, after the assembly.
                           "CREATE ASSEMBLY [GeoTypes]\r\nAUTHORIZATION [dbo]\r\nFROM 0x4D5A90000300000004000000FFFF0000B8000000\r\n"
                           "WITH PERMISSION_SET = SAFE\r\nGO\r\n",
                           "CREATE TYPE [dbo].[Point]\r\nEXTERNAL NAME [GeoTypes].[Geo.Point]\r\nGO\r\n",
                           "CREATE TYPE [dbo].[OrderLines] AS TABLE(\r\n\t[LineNumber] [int] NOT NULL,\r\n"
                           "\t[Qty] [int] NOT NULL DEFAULT ((1))\r\n\t\tCHECK ([Qty]>(0)),\r\n PRIMARY KEY CLUSTERED \r\n(\r\n"
                           "\t[LineNumber] ASC\r\n)\r\n)\r\nGO\r\n",
                           "CREATE SEQUENCE [dbo].[OrderNumbers] \r\n AS [bigint]\r\n START WITH 1000\r\n INCREMENT BY 1\r\n MINVALUE 1\r\n"
                           " MAXVALUE 9223372036854775807\r\n CACHE 50\r\nGO\r\n",
                           // Identity and check NOT FOR REPLICATION, sparse columns and their column set, a check
                           // on a persisted computed column.
                           "\t[CustomerID] [int] IDENTITY(1,1) NOT FOR REPLICATION NOT NULL,\r\n",
                           "\t[Phone] [varchar](20) SPARSE NULL,\r\n",
                           "\t[Extra] [xml] COLUMN_SET FOR ALL_SPARSE_COLUMNS NULL,\r\n",
                           "\t[Location] [dbo].[Point] NULL,\r\n",
                           "\t[Tax]  AS ([dbo].[fnTax]([Amount])) PERSISTED\r\n\t\tCONSTRAINT [CK_Orders_Tax] CHECK ([Tax]>=(0)),\r\n",
                           "\t[Qty] [int] NOT NULL\r\n\t\tCONSTRAINT [CK_Orders_Qty] CHECK NOT FOR REPLICATION ([Qty]>(0)),\r\n",
                           // Compression of a key and of a heap.
                           "ALLOW_PAGE_LOCKS = ON, DATA_COMPRESSION = PAGE) ON [PRIMARY]\r\n) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]\r\nGO\r\n",
                           "\t[Note] [nvarchar](200) NULL\r\n) ON [PRIMARY]\r\nWITH\r\n(\r\nDATA_COMPRESSION = ROW\r\n)\r\nGO\r\n",
                           // Each index in the form of its kind.
                           "CREATE UNIQUE NONCLUSTERED INDEX [UX_Customer_Phone] ON [dbo].[Customer]\r\n(\r\n\t[Phone] ASC\r\n)\r\n"
                           "WHERE ([Phone] IS NOT NULL)\r\nWITH (",
                           "CREATE PRIMARY XML INDEX [PXML_Customer_Doc] ON [dbo].[Customer]\r\n(\r\n\t[Doc]\r\n)WITH (PAD_INDEX = OFF, ",
                           "CREATE XML INDEX [IXML_Customer_Doc_Path] ON [dbo].[Customer]\r\n(\r\n\t[Doc]\r\n)\r\n"
                           "USING XML INDEX [PXML_Customer_Doc] FOR PATH WITH (PAD_INDEX = OFF, ",
                           "CREATE SPATIAL INDEX [SIX_Customer_Shape] ON [dbo].[Customer]\r\n(\r\n\t[Shape]\r\n)USING  GEOMETRY_GRID \r\n"
                           "WITH (BOUNDING_BOX =(0, 0, 500, 500), GRIDS =(LEVEL_1 = MEDIUM,LEVEL_2 = MEDIUM,LEVEL_3 = MEDIUM,LEVEL_4 = MEDIUM), "
                           "\r\nCELLS_PER_OBJECT = 16, PAD_INDEX = OFF, ",
                           "CREATE NONCLUSTERED INDEX [IX_Orders_Customer] ON [dbo].[Orders]\r\n(\r\n\t[CustomerID] ASC\r\n)WITH (",
                           "GO\r\nALTER INDEX [IX_Orders_Customer] ON [dbo].[Orders] DISABLE\r\nGO\r\n",
                           "CREATE NONCLUSTERED COLUMNSTORE INDEX [NCCI_Orders] ON [dbo].[Orders]\r\n(\r\n\t[CustomerID],\r\n\t[Amount]\r\n)"
                           " ON [PRIMARY]\r\nGO\r\n",
                           "CREATE CLUSTERED COLUMNSTORE INDEX [CCI_Facts] ON [dbo].[Facts] ON [PRIMARY]\r\nGO\r\n",
                           "CREATE UNIQUE CLUSTERED INDEX [IX_vCustomerOrders] ON [dbo].[vCustomerOrders]\r\n(\r\n\t[CustomerID] ASC\r\n)",
                           // The disabled key keeps the name the server gave it, which the statement disabling it names.
                           "ALTER TABLE [dbo].[Orders]  WITH NOCHECK ADD  CONSTRAINT [FK__Orders__Custome__5EBF139D] FOREIGN KEY([CustomerID])"
                           "\r\nREFERENCES [dbo].[Customer] ([CustomerID])\r\nGO\r\n"
                           "ALTER TABLE [dbo].[Orders] NOCHECK CONSTRAINT [FK__Orders__Custome__5EBF139D]\r\nGO\r\n",
                           // CLR modules from their assembly.
                           "CREATE FUNCTION [dbo].[fnDistance](@a [dbo].[Point], @b [dbo].[Point])\r\nRETURNS [float]\r\nAS \r\n"
                           "EXTERNAL NAME [GeoTypes].[Geo.Functions].[Distance]\r\nGO\r\n",
                           "CREATE PROCEDURE [dbo].[uspGeoNear]\r\n\t@x [float],\r\n\t@y [float],\r\n\t@n [int] OUTPUT\r\nAS\r\n"
                           "EXTERNAL NAME [GeoTypes].[Geo.Procs].[Near]\r\nGO\r\n",
                           "CREATE SYNONYM [dbo].[Clients] FOR [dbo].[Customer]\r\nGO\r\n",
                           // Property values of their own type; a view column's property.
                           "@name=N'Version', @value=3 , @level0type=N'SCHEMA'",
                           "@name=N'Owner', @value='sales' , @level0type=N'SCHEMA'",
                           "@name=N'MS_Description', @value=N'Orders per customer' , @level0type=N'SCHEMA',@level0name=N'dbo', "
                           "@level1type=N'VIEW',@level1name=N'vCustomerOrders', @level2type=N'COLUMN',@level2name=N'N'",
                       });

    // The script runs in its own order: the assembly before its type, types before the tables
    // and routines that use them, the function a computed column uses before its table, a
    // table before its indexes and the view on it, a view before its index.
    const std::string sScript = ReadBytes(sFile);
    // Neighbours in this list are compared pairwise, and that fixes the whole order by
    // transitivity. To pin another dependency, insert its statement at the right place. The
    // strings must be long enough to hit the statement itself, since find returns the first place
    // where the text occurs.
    const std::vector<std::string> aOrder = {
        "CREATE ASSEMBLY [GeoTypes]",
        "CREATE TYPE [dbo].[Point]",
        "CREATE TYPE [dbo].[OrderLines]",
        "CREATE FUNCTION [dbo].[fnTax]",
        "CREATE TABLE [dbo].[Customer]",
        "CREATE TABLE [dbo].[Orders]",
        "CREATE VIEW [dbo].[vCustomerOrders]",
        "CREATE UNIQUE CLUSTERED INDEX [IX_vCustomerOrders]",
        "CREATE FUNCTION [dbo].[fnDistance]",
    };
    // A text that is not found gives npos, the largest value. As the right side of one comparison
    // it would pass, but as the left side of the next it fails, so a missing statement shows up
    // all the same. The last entry has no next comparison; its CREATE FUNCTION is among the parts
    // checked above.
    for (std::size_t i = 1; i < aOrder.size(); ++i)
        EXPECT_LT(sScript.find(aOrder[i - 1]), sScript.find(aOrder[i])) << aOrder[i - 1] << " before " << aOrder[i];
    // "[type " is how a type without a name in the catalog would begin if it were written by its
    // number. No such text may stand in the script, since no server could run it.
    EXPECT_EQ(sScript.find("[type "), std::string::npos) << "every type is named";
    EXPECT_EQ(sScript.find("Not scripted"), std::string::npos) << "nothing of this database is left out";

    // The option goes into the registry folder that SetUp made for this test and named in
    // QV_REGISTRY_DIR. It must be written before the comparison starts, because the batch run is a
    // process of its own that reads its options from there.
    SetOption(u"MiscTreatCCAsEqual", true);
    // The scripted file is the source and the hand-written one the target. The two differ widely
    // in layout, quoting and the placing of constraints, so an equal result shows that the reader
    // understood both and did not merely find the same text.
    const std::string sReport = CompareInBatch(sFile, Written("sales2019_by_hand.sql", c_sHandWritten));
    // The marker text stands for a comparison program that is not there, and the skip leaves the
    // test at this point. The checks on the script itself have been made by then and still count.
    if (sReport == "(qvksva not built)") GTEST_SKIP() << "build the qvksva target for the comparison";
    // Every object and every part of one is equal. The objects the reader records as
    // unsupported are listed by name for each side, and count as no difference: each side
    // holds them in the same text.
    const std::vector<std::string> aUnsupported = {
        "Create Assembly: dbo.GeoTypes",
        "Sequence: dbo.OrderNumbers",
        "Spatial Index: SIX_Customer_Shape ON dbo.Customer",
        "Columnstore Index: NCCI_Orders ON dbo.Orders",
        "Columnstore Index: CCI_Facts ON dbo.Facts",
        "Synonym: dbo.Clients",
    };
    // aListed collects the names the report gives as unsupported, aNotEqual the lines that tell of
    // a part that is not equal. They are kept apart because the first kind is expected and the
    // second must stay empty.
    std::vector<std::string> aListed, aWantedListed, aNotEqual;
    std::istringstream oReport(sReport);
    // The report is sorted by the shape of its lines. Six blanks and "SOURCE: " or "TARGET: " mark
    // an unsupported object, and substr(6) drops the indentation. Of the others, an indented line
    // longer than six characters that lacks "=   " counts as not equal, while headings, which
    // start without a blank, are passed over.
    for (std::string sLine; std::getline(oReport, sLine);) {
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (sLine.rfind("      SOURCE: ", 0) == 0 || sLine.rfind("      TARGET: ", 0) == 0)
            aListed.push_back(sLine.substr(6));
        else if (sLine.size() > 6 && sLine[0] == ' ' && sLine.find("=   ") == std::string::npos)
            aNotEqual.push_back(sLine);
    }
    // The wanted list holds the six names for SOURCE and then the same six for TARGET, twelve in
    // all. The comparison below does not sort, so aUnsupported has to follow the order in which
    // the report gives the objects.
    for (const char* sSide : {"SOURCE: ", "TARGET: "})
        for (const std::string& s : aUnsupported) aWantedListed.push_back(sSide + s);
    EXPECT_EQ(aListed, aWantedListed) << sReport;
    EXPECT_EQ(aNotEqual, std::vector<std::string>{}) << sReport;
    // The count is checked as well as the lines, so a difference that the report counts but shows
    // in a shape the loop above does not know still fails the test.
    EXPECT_NE(sReport.find("Differences =  0\r\n"), std::string::npos) << sReport;
    // A statement the reader could not parse would be missing on its side, and if it failed alike
    // on both sides the report could still show no difference. The search of the error file for
    // "Parse Error" closes that gap.
    const std::string sErrors = ReadBytes(ErrorsFile());
    EXPECT_EQ(sErrors.find("Parse Error"), std::string::npos) << sErrors;
    // What the reader passes over is named, once each, on both sides alike (sparse columns, the
    // column set and index filters are held and compared, so they are not among them).
    const std::vector<std::string> aPassedOver = {
        "Parse Warning: \"CREATE SPATIAL INDEX \"SIX_Customer_Shape ON dbo.Customer\" IS NOT COMPARED - SKIPPED\"",
        "Parse Warning: \"ALTER INDEX \"IX_Orders_Customer ON dbo.Orders\" DISABLE IS NOT COMPARED - SKIPPED\"",
        "Parse Warning: \"CREATE COLUMNSTORE INDEX \"NCCI_Orders ON dbo.Orders\" IS NOT COMPARED - SKIPPED\"",
        "Parse Warning: \"CREATE COLUMNSTORE INDEX \"CCI_Facts ON dbo.Facts\" IS NOT COMPARED - SKIPPED\"",
        "Parse Warning: \"CREATE SEQUENCE \"dbo.OrderNumbers\" IS NOT COMPARED - SKIPPED\"",
        "Parse Warning: \"CREATE SYNONYM \"dbo.Clients\" IS NOT COMPARED - SKIPPED\"",
        "Parse Warning: \"Disabled constraint(s) encountered: FK__Orders__Custome__5EBF139D (table \"Orders\")\"",
    };
    // Both sides are compared with the same seven warnings. The two scripts hold their statements
    // in different orders, so all three lists are sorted first; sorting keeps duplicates, and a
    // warning given twice on one side still fails.
    std::vector<std::string> aSource = SideWarnings(sErrors, "Source"), aTarget = SideWarnings(sErrors, "Target");
    std::vector<std::string> aWanted = aPassedOver;
    std::sort(aSource.begin(), aSource.end());
    std::sort(aTarget.begin(), aTarget.end());
    std::sort(aWanted.begin(), aWanted.end());
    EXPECT_EQ(aSource, aWanted) << sErrors;
    EXPECT_EQ(aTarget, aWanted) << sErrors;
}

// A small catalog straight to the scripter: a row of one table.
void AddRows(TQVCatalog& p_oCatalog, const std::u16string& p_wsQuery, std::vector<std::u16string> p_aColumns,
             std::vector<std::vector<std::optional<std::u16string>>> p_aRows) {
    // The catalog is keyed by query name, and operator[] makes the entry when it is new. A second
    // call for the same query replaces columns and rows and adds nothing to them. The cases of
    // ScriptCatalogRows rely on this when they put their own "types" in place of the single int
    // row they start with.
    TQVResultSet& o = p_oCatalog[p_wsQuery];
    // Values belong to columns by position, so a row must follow p_aColumns exactly. An empty
    // optional stands for NULL, which is not the same as u"0": many of the tests below turn on
    // that difference. The column list may be shorter than the real query's, and the tests name
    // just the columns they need.
    o.m_aColumns = std::move(p_aColumns);
    o.m_aRows = std::move(p_aRows);
}

// The types and the objects of a small catalog, in the columns their queries select first.
void AddTypes(TQVCatalog& p_oCatalog, std::vector<std::vector<std::optional<std::u16string>>> p_aRows) {
    // The ids given here are what the user_type_id of columns, parameters and sequences is looked
    // up by. Leaving a type out is how the tests make a type unknown. The max_length is in bytes,
    // as the server counts it.
    AddRows(p_oCatalog, u"types", {u"user_type_id", u"schema_name", u"name", u"system_type_id", u"max_length", u"is_user_defined"},
            std::move(p_aRows));
}
void AddObjects(TQVCatalog& p_oCatalog, std::vector<std::vector<std::optional<std::u16string>>> p_aRows) {
    // The type is the server's own code, such as U for a table, V for a view, P for a procedure or
    // TR for a trigger. The parent_object_id ties constraints and triggers to the object they
    // belong to; objects that stand by themselves have 0.
    AddRows(p_oCatalog, u"objects", {u"object_id", u"schema_name", u"name", u"type", u"parent_object_id"}, std::move(p_aRows));
}
// The script of a small catalog; p_aMessages gets its "Not scripted" messages.
std::string ScriptNotingLeftOut(const TQVCatalog& p_oCatalog, const TQVScriptKinds& p_kKinds, std::vector<std::string>& p_aMessages) {
    // ScriptCatalog is called directly, without console program or responder, so these tests see
    // the scripter alone. The callback also receives messages of other kinds, hence the prefix
    // test. Messages are appended in the order they come and p_aMessages is not emptied first, so
    // callers pass a fresh vector.
    return WideToUtf8(ScriptCatalog(p_oCatalog, p_kKinds, u"GO", [&](const WideString& p_ws) {
        if (p_ws.rfind(u"Not scripted", 0) == 0) p_aMessages.push_back(WideToUtf8(p_ws));
    }));
}

// What the script cannot hold is left out with a line in the script and a message naming it,
// never written as the row-store index it is not; a table's hash index is one.
TEST(ScriptCatalogLeavesOut, ObjectsItCannotWriteAreNamed) {
    TQVCatalog oCatalog;
    AddTypes(oCatalog, {{u"56", u"sys", u"int", u"56", u"4", u"0"}});
    AddObjects(oCatalog, {{u"100", u"dbo", u"Sessions", u"U", u"0"}});
    AddRows(oCatalog, u"columns", {u"object_id", u"column_id", u"name", u"user_type_id", u"max_length", u"is_nullable"},
            {{u"100", u"1", u"ID", u"56", u"4", u"0"}});
    // Index 0 of type 0 is the heap, the table itself without a clustered index, and has no name.
    // Type 7 is a hash index on a table that is not marked as memory-optimized, and type 9 is one
    // the scripter has no word for, so its message falls back to the number.
    AddRows(oCatalog, u"indexes", {u"object_id", u"index_id", u"name", u"type", u"data_space_name"},
            {{u"100", u"0", std::nullopt, u"0", u"PRIMARY"}, {u"100", u"2", u"IX_Sessions_ID", u"7", std::nullopt}, {u"100", u"3", u"IX_Sessions_Odd", u"9", std::nullopt}});
    // Both indexes get a proper key column, so what keeps them out of the script is their type and
    // not a lack of columns.
    AddRows(oCatalog, u"index_columns", {u"object_id", u"index_id", u"column_id", u"key_ordinal"},
            {{u"100", u"2", u"1", u"1"}, {u"100", u"3", u"1", u"1"}});
    TQVScriptKinds kKinds;
    kKinds.m_bTables = true;
    std::vector<std::string> aMessages;
    const std::string sScript = ScriptNotingLeftOut(oCatalog, kKinds, aMessages);
    // The messages are compared without sorting: they follow the order of the index rows, index 2
    // before index 3.
    EXPECT_EQ(aMessages, (std::vector<std::string>{"Not scripted: hash index [IX_Sessions_ID] on [dbo].[Sessions]",
                                                   "Not scripted: index of type 9 [IX_Sessions_Odd] on [dbo].[Sessions]"}));
    // A message also stands in the script as a comment line, "-- " before it and CRLF after it, so
    // someone who has just the file can see what is missing from it.
    EXPECT_NE(sScript.find("-- Not scripted: hash index [IX_Sessions_ID] on [dbo].[Sessions]\r\n"), std::string::npos)
        << sScript;
    // The search is case-sensitive, and that is what makes it work: the comment lines say "hash
    // index [IX_Sessions_ID]" in small letters and do not match, while a CREATE INDEX statement
    // for either index would.
    EXPECT_EQ(sScript.find("INDEX [IX_Sessions"), std::string::npos) << sScript;
}

// A module whose definition reads NULL is encrypted only where the catalog says so; any other
// is one the login may not see, left out with a message naming it. Every NULL definition read
// as "encrypted", so a login without VIEW DEFINITION gave a script missing its modules with a
// reason that was not true.
TEST(ScriptCatalogModules, ANullDefinitionIsEncryptedOnlyWhereTheCatalogSaysSo) {
    // Five modules cover the states a definition can be in: Sealed is NULL and flagged encrypted,
    // Hidden is NULL and flagged not encrypted, Unknown is NULL with a NULL flag, NoRow has no row
    // in "modules" at all, and Plain is readable. Only the first may be called encrypted.
    TQVCatalog oCatalog;
    AddObjects(oCatalog, {{u"100", u"dbo", u"Sealed", u"P", u"0"}, {u"200", u"dbo", u"Hidden", u"P", u"0"}, {u"300", u"dbo", u"Unknown", u"V", u"0"}, {u"400", u"dbo", u"NoRow", u"FN", u"0"}, {u"500", u"dbo", u"Plain", u"P", u"0"}});
    // Object 400 is left out of these rows on purpose of the case: an object listed without any
    // module row must end in the same message as one whose definition is NULL, and must not vanish
    // in silence.
    AddRows(oCatalog, u"modules", {u"object_id", u"definition", u"uses_ansi_nulls", u"uses_quoted_identifier", u"is_encrypted"},
            {{u"100", std::nullopt, u"1", u"1", u"1"},
             {u"200", std::nullopt, u"1", u"1", u"0"},
             {u"300", std::nullopt, u"1", u"1", std::nullopt},
             {u"500", u"CREATE PROCEDURE dbo.Plain AS SELECT 1", u"1", u"1", u"0"}});
    TQVScriptKinds kKinds;
    // The objects are procedures, views and a function, so these three kinds have to be asked for;
    // with one of them off, its module would not be expected in the script and would give no
    // message.
    kKinds.m_bProcs = kKinds.m_bViews = kKinds.m_bFunctions = true;
    std::vector<std::string> aMessages;
    const std::string sScript = ScriptNotingLeftOut(oCatalog, kKinds, aMessages);
    const std::vector<std::string> aWanted = {
        "Not scripted: procedure [dbo].[Sealed]: its text is encrypted (WITH ENCRYPTION)",
        "Not scripted: procedure [dbo].[Hidden]: its definition is not visible to this login (VIEW DEFINITION)",
        "Not scripted: view [dbo].[Unknown]: its definition is not visible to this login (VIEW DEFINITION)",
        "Not scripted: function [dbo].[NoRow]: its definition is not visible to this login (VIEW DEFINITION)",
    };
    // The wanted list is grouped by reason and not by the order of scripting, so copies of both
    // lists are sorted. The unsorted aWanted is used again below for the search in the script.
    std::vector<std::string> aSorted = aMessages, aWantedSorted = aWanted;
    std::sort(aSorted.begin(), aSorted.end());
    std::sort(aWantedSorted.begin(), aWantedSorted.end());
    EXPECT_EQ(aSorted, aWantedSorted);
    for (const std::string& s : aWanted) EXPECT_NE(sScript.find("-- " + s + "\r\n"), std::string::npos) << s << "\n"
                                                                                                        << sScript;
    // The sorted comparison already fixes the messages. This looks at the script text itself,
    // where the comment for Hidden must not carry the reason that belongs to Sealed.
    EXPECT_EQ(sScript.find("[Hidden]: its text is encrypted"), std::string::npos) << sScript;
    EXPECT_NE(sScript.find("CREATE PROCEDURE dbo.Plain AS SELECT 1"), std::string::npos) << sScript;
}

// A property's value is written in its own type. Dates, GUIDs and binary values came out as
// N'text', so the script stored them as nvarchar (and a binary value as its bytes read as
// characters, a datetime without its seconds).
TEST(ScriptCatalogProperties, EachValueInItsOwnType) {
    // m_wsValue goes into the column "value" and m_wsExact into "value_text". Where the exact text
    // is given it wins: money 12.35 with 12.3457 is written as 12.3457. Where it is NULL the plain
    // value is used, as for date. For binary the exact text must look like hex; "not hex" is
    // refused and the value falls back to N'?'.
    const struct {
        const char16_t* m_wsType;
        std::optional<std::u16string> m_wsValue, m_wsExact;
        std::string m_sWritten;
    } aCases[] = {
        {u"int", u"3", std::nullopt, "@value=3 ,"},
        {u"varchar", u"it's", std::nullopt, "@value='it''s' ,"},
        {u"nvarchar", u"\u0416", std::nullopt, "@value=N'\xd0\x96' ,"},
        {u"varbinary", u"\u0201", u"0x0102", "@value=0x0102 ,"},
        {u"binary", u"?", u"not hex", "@value=N'?' ,"},
        {u"datetime", u"Jan  2 2020  3:04PM", u"2020-01-02 15:04:05.123",
         "DECLARE @value datetime = N'2020-01-02 15:04:05.123'\r\nEXEC sys.sp_addextendedproperty @name=N'P', @value=@value ,"},
        {u"date", u"2020-01-02", std::nullopt,
         "DECLARE @value date = N'2020-01-02'\r\nEXEC sys.sp_addextendedproperty @name=N'P', @value=@value ,"},
        {u"uniqueidentifier", u"6F9619FF-8B86-D011-B42D-00C04FC964FF", std::nullopt,
         "DECLARE @value uniqueidentifier = N'6F9619FF-8B86-D011-B42D-00C04FC964FF'\r\n"},
        {u"int", std::nullopt, std::nullopt, "@value=NULL ,"},
        // The fault: float, real and money values came through CONVERT's default style (six
        // digits, two after the point), and a value was cut at 4,000 characters.
        {u"float", u"1.23457", u"1.234567890123457e+000",
         "DECLARE @value float = 1.234567890123457e+000\r\nEXEC sys.sp_addextendedproperty @name=N'P', @value=@value ,"},
        {u"real", u"0.333333", u"3.333333432674408e-001", "DECLARE @value real = 3.333333432674408e-001\r\n"},
        {u"money", u"12.35", u"12.3457", "DECLARE @value money = 12.3457\r\n"},
        {u"varchar", std::u16string(7000, u'x'), std::nullopt, "@value='" + std::string(7000, 'x') + "' ,"},
    };
    // Each case gets a catalog of its own, so one property stands alone in its script and a match
    // cannot come from another case. The types that need DECLARE do so because EXEC takes a
    // constant or a variable for a parameter, not an expression such as a CAST.
    for (const auto& c : aCases) {
        TQVCatalog oCatalog;
        AddObjects(oCatalog, {{u"100", u"dbo", u"T", u"U", u"0"}});
        // Class 1 with minor_id 0 is a property of the object itself, here table 100. A minor_id
        // above 0 would point to one of its columns.
        AddRows(oCatalog, u"extended_properties",
                {u"class", u"major_id", u"minor_id", u"name", u"value", u"value_type", u"value_text"},
                {{u"1", u"100", u"0", u"P", c.m_wsValue, c.m_wsType, c.m_wsExact}});
        TQVScriptKinds kKinds;
        kKinds.m_bExtendedProps = true;
        const std::string sScript = WideToUtf8(ScriptCatalog(oCatalog, kKinds, u"GO"));
        // The blank and comma after a literal are part of the expected text, so "@value=3 ,"
        // cannot match a longer number such as 31. The type name in the failure text tells which
        // case it was, though int and varchar occur twice.
        EXPECT_NE(sScript.find(c.m_sWritten), std::string::npos) << WideToUtf8(c.m_wsType) << "\n"
                                                                 << sScript;
    }
}

// The fault: only properties of the database, objects and columns were read; a schema's or
// an index's was lost without a word, and a parameter's was passed over. Each class is
// written where the script can, and named where it cannot.
TEST(ScriptCatalogProperties, EveryClassWrittenOrNamed) {
    // The catalog holds one property for each of five places: the database, a parameter, a schema,
    // a principal and an index. The table, its column and index and the procedure are there so
    // that the ids in the property rows lead to something with a name.
    TQVCatalog oCatalog;
    AddTypes(oCatalog, {{u"56", u"sys", u"int", u"56", u"4", u"0"}});
    AddObjects(oCatalog, {{u"100", u"dbo", u"T", u"U", u"0"}, {u"200", u"dbo", u"p", u"P", u"0"}});
    AddRows(oCatalog, u"columns", {u"object_id", u"column_id", u"name", u"user_type_id", u"max_length", u"is_nullable"},
            {{u"100", u"1", u"ID", u"56", u"4", u"0"}});
    // The heap row and IX_ID share object 100 and differ in index_id. The index property below
    // refers to IX_ID by that number, 2, and not by its position in the rows.
    AddRows(oCatalog, u"indexes", {u"object_id", u"index_id", u"name", u"type", u"is_unique", u"is_primary_key"},
            {{u"100", u"0", std::nullopt, u"0", u"0", u"0"}, {u"100", u"2", u"IX_ID", u"2", u"0", u"0"}});
    AddRows(oCatalog, u"index_columns", {u"object_id", u"index_id", u"column_id", u"key_ordinal"}, {{u"100", u"2", u"1", u"1"}});
    AddRows(oCatalog, u"modules", {u"object_id", u"definition", u"uses_ansi_nulls", u"uses_quoted_identifier", u"is_encrypted"},
            {{u"200", u"CREATE PROCEDURE dbo.p @a int AS SELECT @a", u"1", u"1", u"0"}});
    // What major_id and minor_id mean depends on the class. For class 7 they are table and index:
    // 100 and 2 lead to IX_ID on dbo.T. For class 1 they are object and column, but object 200 is
    // a procedure, so minor_id 1 is its parameter 1. Class 3 takes the schema's name from
    // schema_name.
    AddRows(oCatalog, u"extended_properties",
            {u"class", u"major_id", u"minor_id", u"name", u"value", u"value_type", u"value_text", u"schema_name", u"class_desc"},
            {{u"0", u"0", u"0", u"D", u"d", u"nvarchar", std::nullopt, std::nullopt, u"DATABASE"},
             {u"1", u"200", u"1", u"Par", u"x", u"nvarchar", std::nullopt, std::nullopt, u"OBJECT_OR_COLUMN"},
             {u"3", u"5", u"0", u"S", u"s", u"nvarchar", std::nullopt, u"sales", u"SCHEMA"},
             {u"4", u"7", u"0", u"U", u"u", u"nvarchar", std::nullopt, std::nullopt, u"DATABASE_PRINCIPAL"},
             {u"7", u"100", u"2", u"I", u"i", u"nvarchar", std::nullopt, std::nullopt, u"INDEX"}});
    TQVScriptKinds kKinds;
    kKinds.m_bTables = kKinds.m_bProcs = kKinds.m_bExtendedProps = true;
    std::vector<std::string> aMessages;
    const std::string sScript = ScriptNotingLeftOut(oCatalog, kKinds, aMessages);
    // The database property has no level arguments, so its statement must end right after the
    // value. Including "GO" in the part proves that nothing follows. The index property needs all
    // three levels, schema, table and index.
    for (const char* sPart : {"EXEC sys.sp_addextendedproperty @name=N'D', @value=N'd'\r\nGO",
                              "@name=N'S', @value=N's' , @level0type=N'SCHEMA',@level0name=N'sales'\r\nGO",
                              "@name=N'I', @value=N'i' , @level0type=N'SCHEMA',@level0name=N'dbo', @level1type=N'TABLE',"
                              "@level1name=N'T', @level2type=N'INDEX',@level2name=N'IX_ID'\r\nGO"})
        EXPECT_NE(sScript.find(sPart), std::string::npos) << sPart << "\n"
                                                          << sScript;
    // The principal is named by its class and its major_id, 7, because these rows give it no name.
    // The parameter's message comes first, following the order of the property rows.
    EXPECT_EQ(aMessages, (std::vector<std::string>{
                             "Not scripted: extended property [Par] on parameter 1 of [dbo].[p]: properties of parameters are "
                             "not scripted",
                             "Not scripted: extended property [U] on database principal 7: properties of this class are not "
                             "scripted"}))
        << sScript;
}

// A memory-optimized table is written as one, never as the disk table it is not: in the
// server's form, with its keys and indexes inside its statement (CREATE INDEX cannot add one),
// without filegroup or options, a hash index with its bucket count. A table whose bucket count
// cannot be read is left out with everything that would refer to it.
TEST(ScriptCatalogLeavesOut, MemoryOptimizedTablesAreWrittenAsSuch) {
    // Three memory-optimized tables: Sessions has ordinary nonclustered indexes and keeps its
    // structure alone, Carts has hash indexes with bucket counts and a default, and Odd has a hash
    // key whose bucket count is NULL.
    TQVCatalog oCatalog;
    AddTypes(oCatalog, {{u"56", u"sys", u"int", u"56", u"4", u"0"}});
    // The two defaults are objects of their own, joined to their tables by parent_object_id: 300
    // to Carts and 500 to Odd. The second is there to show that it disappears together with its
    // table.
    AddObjects(oCatalog, {{u"100", u"dbo", u"Sessions", u"U", u"0"}, {u"200", u"dbo", u"Carts", u"U", u"0"}, {u"300", u"dbo", u"DF_Carts_N", u"D", u"200"}, {u"400", u"dbo", u"Odd", u"U", u"0"}, {u"500", u"dbo", u"DF_Odd_N", u"D", u"400"}});
    // is_memory_optimized sets these tables apart from disk tables. durability_desc goes into the
    // DURABILITY clause as it stands, SCHEMA_ONLY for Sessions and SCHEMA_AND_DATA for Carts.
    AddRows(oCatalog, u"tables", {u"object_id", u"lob_data_space_name", u"is_memory_optimized", u"durability_desc"},
            {{u"100", std::nullopt, u"1", u"SCHEMA_ONLY"}, {u"200", std::nullopt, u"1", u"SCHEMA_AND_DATA"}, {u"400", std::nullopt, u"1", u"SCHEMA_AND_DATA"}});
    AddRows(oCatalog, u"columns", {u"object_id", u"column_id", u"name", u"user_type_id", u"max_length", u"is_nullable"},
            {{u"100", u"1", u"ID", u"56", u"4", u"0"}, {u"100", u"2", u"N", u"56", u"4", u"1"}, {u"200", u"1", u"ID", u"56", u"4", u"0"}, {u"200", u"2", u"N", u"56", u"4", u"1"}, {u"400", u"1", u"ID", u"56", u"4", u"0"}, {u"400", u"2", u"N", u"56", u"4", u"1"}});
    // Type 2 is a nonclustered index and type 7 a hash index. A hash index cannot be declared
    // without a bucket count, so the NULL in the last row makes PK_Odd impossible to write, and
    // with it the table, whose key has to stand inside its statement. For type 2 a NULL bucket
    // count is the normal state.
    AddRows(oCatalog, u"indexes",
            {u"object_id", u"index_id", u"name", u"type", u"is_unique", u"is_primary_key", u"data_space_name", u"is_system_named",
             u"bucket_count"},
            {{u"100", u"0", std::nullopt, u"0", u"0", u"0", std::nullopt, std::nullopt, std::nullopt},
             {u"100", u"2", u"PK_Sessions", u"2", u"1", u"1", std::nullopt, u"0", std::nullopt},
             {u"100", u"3", u"IX_Sessions_N", u"2", u"0", u"0", std::nullopt, std::nullopt, std::nullopt},
             {u"200", u"2", u"PK_Carts", u"7", u"1", u"1", std::nullopt, u"0", u"131072"},
             {u"200", u"3", u"IX_Carts_N", u"7", u"0", u"0", std::nullopt, std::nullopt, u"1024"},
             {u"400", u"2", u"PK_Odd", u"7", u"1", u"1", std::nullopt, u"0", std::nullopt}});
    AddRows(oCatalog, u"index_columns", {u"object_id", u"index_id", u"column_id", u"key_ordinal"},
            {{u"100", u"2", u"1", u"1"}, {u"100", u"3", u"2", u"1"}, {u"200", u"2", u"1", u"1"}, {u"200", u"3", u"2", u"1"}, {u"400", u"2", u"1", u"1"}});
    // parent_column_id 2 is the column N in both tables. Both definitions are readable, so
    // DF_Odd_N is missing from the script because of its table and for no reason of its own.
    AddRows(oCatalog, u"default_constraints",
            {u"object_id", u"parent_object_id", u"parent_column_id", u"definition", u"is_system_named"},
            {{u"300", u"200", u"2", u"((0))", u"0"}, {u"500", u"400", u"2", u"((0))", u"0"}});
    TQVScriptKinds kKinds;
    kKinds.m_bTables = true;
    std::vector<std::string> aMessages;
    const std::string sScript = ScriptNotingLeftOut(oCatalog, kKinds, aMessages);
    // Two details of the form matter: the columns of a nonclustered index carry ASC while those of
    // a hash index carry no direction, and the items inside the table statement are joined by
    // commas. The default of Carts is not among them; it follows as an ALTER TABLE.
    for (const char* sPart : {
             "CREATE TABLE [dbo].[Sessions](\r\n\t[ID] [int] NOT NULL,\r\n\t[N] [int] NULL,\r\n"
             " CONSTRAINT [PK_Sessions] PRIMARY KEY NONCLUSTERED \r\n(\r\n\t[ID] ASC\r\n),\r\n"
             "INDEX [IX_Sessions_N] NONCLUSTERED \r\n(\r\n\t[N] ASC\r\n)\r\n)"
             "WITH ( MEMORY_OPTIMIZED = ON , DURABILITY = SCHEMA_ONLY )\r\nGO\r\n",
             " CONSTRAINT [PK_Carts] PRIMARY KEY NONCLUSTERED HASH \r\n(\r\n\t[ID]\r\n)WITH ( BUCKET_COUNT = 131072),\r\n"
             "INDEX [IX_Carts_N] NONCLUSTERED HASH \r\n(\r\n\t[N]\r\n)WITH ( BUCKET_COUNT = 1024)\r\n)"
             "WITH ( MEMORY_OPTIMIZED = ON , DURABILITY = SCHEMA_AND_DATA )\r\nGO\r\n",
             "ALTER TABLE [dbo].[Carts] ADD  CONSTRAINT [DF_Carts_N] DEFAULT ((0)) FOR [N]\r\n",
         })
        EXPECT_NE(sScript.find(sPart), std::string::npos) << sPart << "\n--- in ---\n"
                                                          << sScript;
    // One message is wanted, for the table. Its default goes without a message of its own, unlike
    // foreign keys, triggers and full-text indexes, which are named when their table is left out.
    EXPECT_EQ(aMessages, (std::vector<std::string>{"Not scripted: memory-optimized table [dbo].[Odd]: the bucket count of "
                                                   "its hash index [PK_Odd] is not readable"}));
    // " ON [PRIMARY]" must not occur at all, since no table here is on disk and a memory-optimized
    // table takes no filegroup. "CREATE NONCLUSTERED INDEX" would mean that an index was moved out
    // of its table's statement.
    for (const char* sAbsent : {"CREATE TABLE [dbo].[Odd]", "[DF_Odd_N]", "CREATE NONCLUSTERED INDEX", " ON [PRIMARY]"})
        EXPECT_EQ(sScript.find(sAbsent), std::string::npos) << sAbsent << "\n"
                                                            << sScript;
}

// A type id the catalog does not name was written as the type "[type N]", which no server
// knows: the object that uses it is left out with a message naming the column, parameter or
// type, and what would refer to a table left out goes with it.
TEST(ScriptCatalogLeavesOut, ObjectsOfAnUnknownTypeAreNamed) {
    // Just two types are known, 56 and 300. The ids 250, 240, 241 and 127 used below have no row,
    // and each makes a different kind of object impossible to write.
    TQVCatalog oCatalog;
    // Odd has a name, so a column could use it, but its own base type 250 is not listed. A type
    // can therefore be known by name and still be impossible to create.
    AddTypes(oCatalog, {{u"56", u"sys", u"int", u"56", u"4", u"0"}, {u"300", u"dbo", u"Odd", u"250", u"8", u"1"}});
    AddObjects(oCatalog, {{u"100", u"dbo", u"Shapes", u"U", u"0"}, {u"200", u"dbo", u"Uses", u"U", u"0"}, {u"210", u"dbo", u"FK_Uses_Shapes", u"F", u"200"}, {u"400", u"dbo", u"fnArea", u"FS", u"0"}, {u"500", u"dbo", u"Numbers", u"SO", u"0"}});
    AddRows(oCatalog, u"columns", {u"object_id", u"column_id", u"name", u"user_type_id", u"max_length", u"is_nullable"},
            {{u"100", u"1", u"ID", u"56", u"4", u"0"}, {u"100", u"2", u"Shape", u"240", u"-1", u"1"}, {u"200", u"1", u"ShapeID", u"56", u"4", u"0"}});
    // The key goes from Uses to Shapes: parent_object_id is the table that holds it and
    // referenced_object_id the one it points to. Shapes is left out for its column type, so the
    // key has no target, while Uses has nothing wrong with it and must stay.
    AddRows(oCatalog, u"foreign_keys", {u"object_id", u"parent_object_id", u"referenced_object_id"}, {{u"210", u"200", u"100"}});
    AddRows(oCatalog, u"foreign_key_columns",
            {u"constraint_object_id", u"constraint_column_id", u"parent_column_id", u"referenced_column_id"},
            {{u"210", u"1", u"1", u"1"}});
    AddRows(oCatalog, u"assembly_modules", {u"object_id", u"assembly_name", u"assembly_class", u"assembly_method"},
            {{u"400", u"Geo", u"Geo.F", u"Area"}});
    // parameter_id 0 is the return value of the function and has the known type 56. The parameter
    // the message has to name is number 1, @g, with type 241.
    AddRows(oCatalog, u"parameters", {u"object_id", u"parameter_id", u"name", u"user_type_id", u"max_length", u"is_output"},
            {{u"400", u"0", u"", u"56", u"4", u"1"}, {u"400", u"1", u"@g", u"241", u"-1", u"0"}});
    AddRows(oCatalog, u"sequences", {u"object_id", u"user_type_id", u"start_value", u"increment", u"is_cached"},
            {{u"500", u"127", u"1", u"1", u"1"}});
    TQVScriptKinds kKinds;
    kKinds.m_bTables = kKinds.m_bFunctions = kKinds.m_bUDTs = true;
    std::vector<std::string> aMessages;
    const std::string sScript = ScriptNotingLeftOut(oCatalog, kKinds, aMessages);
    // The messages are sorted before the comparison, so the wanted list must be kept in byte
    // order, capitals before small letters: "CLR module", "foreign key", "sequence", "table",
    // "type". A new message has to be put in at its sorted place.
    std::sort(aMessages.begin(), aMessages.end());
    EXPECT_EQ(aMessages,
              (std::vector<std::string>{
                  "Not scripted: CLR module [dbo].[fnArea]: the type of its parameter @g (type id 241) is not in the catalog",
                  "Not scripted: foreign key [FK_Uses_Shapes] on [dbo].[Uses]: [dbo].[Shapes], which it refers to, is not "
                  "scripted",
                  "Not scripted: sequence [dbo].[Numbers]: its type (type id 127) is not in the catalog",
                  "Not scripted: table [dbo].[Shapes]: the type of its column [Shape] (type id 240) is not in the catalog",
                  "Not scripted: type [dbo].[Odd]: its base type (type id 250) is not in the catalog"}));
    // Leaving out a foreign key must not take the table that holds it along.
    EXPECT_NE(sScript.find("CREATE TABLE [dbo].[Uses]"), std::string::npos) << sScript;
    // These texts are chosen so that the comment lines do not match them: a comment says "(type id
    // 240)" and "foreign key", not "[type " or "FOREIGN KEY". A match therefore means that a
    // statement was written.
    for (const char* sAbsent : {"[type ", "CREATE TABLE [dbo].[Shapes]", "FOREIGN KEY", "CREATE FUNCTION", "CREATE SEQUENCE"})
        EXPECT_EQ(sScript.find(sAbsent), std::string::npos) << sAbsent << "\n"
                                                            << sScript;
}

// What stands on an object the script leaves out goes with it, named: a trigger on a table
// whose type is unknown or on a view the login cannot see, a full-text index on such a table,
// the binding of a rule whose text is hidden. They were written, and the server refuses each
// when the script is run (the object they name does not exist).
TEST(ScriptCatalogLeavesOut, WhatStandsOnAnObjectLeftOutGoesWithIt) {
    // Two objects are left out for different reasons, Shapes for an unknown column type and
    // vHidden for a definition that cannot be read, and a hidden rule makes a third. What hangs on
    // each must follow it, while Plain and its trigger show that nothing more is lost.
    TQVCatalog oCatalog;
    AddTypes(oCatalog, {{u"56", u"sys", u"int", u"56", u"4", u"0"}});
    AddObjects(oCatalog, {{u"100", u"dbo", u"Shapes", u"U", u"0"}, {u"110", u"dbo", u"trShapes", u"TR", u"100"}, {u"200", u"dbo", u"vHidden", u"V", u"0"}, {u"210", u"dbo", u"trHidden", u"TR", u"200"}, {u"300", u"dbo", u"rHidden", u"R", u"0"}, {u"400", u"dbo", u"Plain", u"U", u"0"}, {u"410", u"dbo", u"trPlain", u"TR", u"400"}});
    // rule_object_id ties the column Plain.ID to rule 300. Only the binding is lost when the rule
    // is hidden: the column and its table can be made without it. Type 240 has no row in the
    // types, which is what rules out Shapes.
    AddRows(oCatalog, u"columns",
            {u"object_id", u"column_id", u"name", u"user_type_id", u"max_length", u"is_nullable", u"rule_object_id"},
            {{u"100", u"1", u"ID", u"56", u"4", u"0", std::nullopt}, {u"100", u"2", u"Shape", u"240", u"-1", u"1", std::nullopt}, {u"400", u"1", u"ID", u"56", u"4", u"0", u"300"}});
    // The definitions of trShapes and trHidden can be read. They could be written as far as their
    // own text goes, so their absence shows that the scripter looks at the object a trigger is on
    // and not just at the trigger.
    AddRows(oCatalog, u"modules", {u"object_id", u"definition", u"uses_ansi_nulls", u"uses_quoted_identifier", u"is_encrypted"},
            {{u"110", u"CREATE TRIGGER trShapes ON dbo.Shapes AFTER INSERT AS SELECT 1", u"1", u"1", u"0"},
             {u"200", std::nullopt, u"1", u"1", u"0"},
             {u"210", u"CREATE TRIGGER trHidden ON dbo.vHidden INSTEAD OF INSERT AS SELECT 1", u"1", u"1", u"0"},
             {u"300", std::nullopt, u"1", u"1", u"0"},
             {u"410", u"CREATE TRIGGER trPlain ON dbo.Plain AFTER INSERT AS SELECT 1", u"1", u"1", u"0"}});
    // The index is on object 100, the table left out. Its message gives that as the reason.
    AddRows(oCatalog, u"fulltext_indexes", {u"object_id", u"catalog_name", u"key_index_name"},
            {{u"100", u"Docs", u"PK_Shapes"}});
    TQVScriptKinds kKinds;
    kKinds.m_bTables = kKinds.m_bViews = kKinds.m_bTriggers = kKinds.m_bRules = true;
    std::vector<std::string> aMessages;
    const std::string sScript = ScriptNotingLeftOut(oCatalog, kKinds, aMessages);
    // The wanted list below is in sorted order, so this test does not fix the order in which the
    // scripter reports the kinds.
    std::sort(aMessages.begin(), aMessages.end());
    EXPECT_EQ(aMessages,
              (std::vector<std::string>{
                  "Not scripted: binding of rule [dbo].[rHidden] to [dbo].[Plain].[ID]: the rule is not scripted",
                  "Not scripted: full-text index on [dbo].[Shapes]: its table is not scripted",
                  "Not scripted: rule [dbo].[rHidden]: its definition is not visible to this login (VIEW DEFINITION)",
                  "Not scripted: table [dbo].[Shapes]: the type of its column [Shape] (type id 240) is not in the catalog",
                  "Not scripted: trigger [dbo].[trHidden]: [dbo].[vHidden], which it is on, is not scripted",
                  "Not scripted: trigger [dbo].[trShapes]: [dbo].[Shapes], which it is on, is not scripted",
                  "Not scripted: view [dbo].[vHidden]: its definition is not visible to this login (VIEW DEFINITION)"}));
    // The stored text says "trPlain" without a schema and the script says "[dbo].[trPlain]",
    // because a name of one part would be made in the default schema of whoever runs the script.
    // "dbo.Plain" already has both parts right and is left as it was written.
    EXPECT_NE(sScript.find("CREATE TRIGGER [dbo].[trPlain] ON dbo.Plain"), std::string::npos) << sScript;
    for (const char* sAbsent : {"CREATE TRIGGER trShapes", "CREATE TRIGGER trHidden", "FULLTEXT INDEX", "sp_bindrule"})
        EXPECT_EQ(sScript.find(sAbsent), std::string::npos) << sAbsent << "\n"
                                                            << sScript;
}

// Compression was read from partition 1 alone: a partitioned table or index whose partitions
// are compressed differently came out as if every partition were like the first.
TEST(ScriptCatalogCompression, EachPartitionKeepsItsCompression) {
    // Three tables cover the three forms: Sales has a clustered key and an index with mixed
    // partitions, Log is a heap with both partitions alike, and Facts has a clustered columnstore
    // index, whose uncompressed state has another name.
    TQVCatalog oCatalog;
    AddTypes(oCatalog, {{u"56", u"sys", u"int", u"56", u"4", u"0"}});
    AddObjects(oCatalog, {{u"100", u"dbo", u"Sales", u"U", u"0"}, {u"200", u"dbo", u"Log", u"U", u"0"}, {u"300", u"dbo", u"Facts", u"U", u"0"}, {u"110", u"dbo", u"PK_Sales", u"PK", u"100"}});
    AddRows(oCatalog, u"columns", {u"object_id", u"column_id", u"name", u"user_type_id", u"max_length", u"is_nullable"},
            {{u"100", u"1", u"ID", u"56", u"4", u"0"}, {u"200", u"1", u"ID", u"56", u"4", u"0"}, {u"300", u"1", u"ID", u"56", u"4", u"0"}});
    // The data_compression_desc here agrees with the first partition in each case: PAGE, NONE, ROW
    // and COLUMNSTORE. A scripter going by this column alone would give PK_Sales as PAGE
    // throughout and IX_Sales as not compressed.
    AddRows(oCatalog, u"indexes",
            {u"object_id", u"index_id", u"name", u"type", u"is_unique", u"is_primary_key", u"data_space_name",
             u"is_system_named", u"data_compression_desc"},
            {{u"100", u"1", u"PK_Sales", u"1", u"1", u"1", u"PRIMARY", u"0", u"PAGE"},
             {u"100", u"2", u"IX_Sales", u"2", u"0", u"0", u"PRIMARY", std::nullopt, u"NONE"},
             {u"200", u"0", std::nullopt, u"0", u"0", u"0", u"PRIMARY", std::nullopt, u"ROW"},
             {u"300", u"1", u"CCI_Facts", u"5", u"0", u"0", u"PRIMARY", std::nullopt, u"COLUMNSTORE"}});
    AddRows(oCatalog, u"index_columns", {u"object_id", u"index_id", u"column_id", u"key_ordinal"},
            {{u"100", u"1", u"1", u"1"}, {u"100", u"2", u"1", u"1"}});
    // PK_Sales has PAGE, ROW, PAGE, NONE on partitions 1 to 4, which becomes PAGE ON PARTITIONS
    // (1, 3) and ROW ON PARTITIONS (2); partition 4 is not mentioned, since NONE is the default.
    // IX_Sales names partition 2 alone. Log has ROW twice and needs no list. For a columnstore
    // index COLUMNSTORE is the default, so only the archive partition is named.
    AddRows(oCatalog, u"partitions", {u"object_id", u"index_id", u"partition_number", u"data_compression_desc"},
            {{u"100", u"1", u"1", u"PAGE"}, {u"100", u"1", u"2", u"ROW"}, {u"100", u"1", u"3", u"PAGE"}, {u"100", u"1", u"4", u"NONE"}, {u"100", u"2", u"1", u"NONE"}, {u"100", u"2", u"2", u"ROW"}, {u"200", u"0", u"1", u"ROW"}, {u"200", u"0", u"2", u"ROW"}, {u"300", u"1", u"1", u"COLUMNSTORE"}, {u"300", u"1", u"2", u"COLUMNSTORE_ARCHIVE"}});
    TQVScriptKinds kKinds;
    kKinds.m_bTables = true;
    const std::string sScript = WideToUtf8(ScriptCatalog(oCatalog, kKinds, u"GO"));
    // The closing bracket straight after the partition list is part of the expected text, so a
    // further clause for the partitions with default compression would not pass.
    for (const char* sPart : {
             "ALLOW_PAGE_LOCKS = ON, DATA_COMPRESSION = PAGE ON PARTITIONS (1, 3), DATA_COMPRESSION = ROW ON PARTITIONS (2)) "
             "ON [PRIMARY]\r\n) ON [PRIMARY]\r\n",
             "ALLOW_PAGE_LOCKS = ON, DATA_COMPRESSION = ROW ON PARTITIONS (2)) ON [PRIMARY]\r\nGO\r\n",
             "\r\nWITH\r\n(\r\nDATA_COMPRESSION = ROW\r\n)\r\nGO\r\n",
             "CREATE CLUSTERED COLUMNSTORE INDEX [CCI_Facts] ON [dbo].[Facts] WITH (DATA_COMPRESSION = COLUMNSTORE_ARCHIVE ON "
             "PARTITIONS (2)) ON [PRIMARY]\r\n",
         })
        EXPECT_NE(sScript.find(sPart), std::string::npos) << sPart << "\n--- in ---\n"
                                                          << sScript;
}

// CLR modules of every kind from their assembly: a table function's columns, an aggregate's
// class without a method, a trigger's statements, EXECUTE AS OWNER.
TEST(ScriptCatalogClrModules, EachKindInItsOwnForm) {
    // The nvarchar lengths are in bytes, two for each character, so 200 is written as
    // nvarchar(100) and 8000 as nvarchar(4000), while -1 is written as max.
    TQVCatalog oCatalog;
    AddTypes(oCatalog, {{u"56", u"sys", u"int", u"56", u"4", u"0"}, {u"231", u"sys", u"nvarchar", u"231", u"8000", u"0"}});
    AddObjects(oCatalog, {{u"100", u"dbo", u"T", u"U", u"0"}, {u"200", u"dbo", u"Split", u"FT", u"0"}, {u"300", u"dbo", u"Concat", u"AF", u"0"}, {u"400", u"dbo", u"trAudit", u"TA", u"100"}});
    // The column row of object 200 belongs to the function Split and not to a table: the columns
    // of a table function's result are kept under the function's own id, and they make up its
    // RETURNS TABLE list.
    AddRows(oCatalog, u"columns", {u"object_id", u"column_id", u"name", u"user_type_id", u"max_length", u"is_nullable"},
            {{u"100", u"1", u"ID", u"56", u"4", u"0"}, {u"200", u"1", u"Part", u"231", u"200", u"1"}});
    // The external name is made of assembly, class and method. Concat has no method because an
    // aggregate is a whole class, so its name has two parts. Principal -2 is the catalog's value
    // for EXECUTE AS OWNER, and NULL means that no such clause is written.
    AddRows(oCatalog, u"assembly_modules",
            {u"object_id", u"assembly_name", u"assembly_class", u"assembly_method", u"execute_as_principal_id"},
            {{u"200", u"Text", u"Text.Functions", u"Split", std::nullopt},
             {u"300", u"Text", u"Text.Concat", std::nullopt, std::nullopt},
             {u"400", u"Text", u"Text.Triggers", u"Audit", u"-2"}});
    // For Concat, row 0 is the type it returns and row 1 its argument. Split has no row 0, because
    // what it returns is described by its columns.
    AddRows(oCatalog, u"parameters",
            {u"object_id", u"parameter_id", u"name", u"user_type_id", u"max_length", u"precision", u"scale", u"is_output"},
            {{u"200", u"1", u"@s", u"231", u"-1", u"0", u"0", u"0"},
             {u"300", u"0", u"", u"231", u"8000", u"0", u"0", u"1"},
             {u"300", u"1", u"@v", u"231", u"8000", u"0", u"0", u"0"}});
    // The events are written in the order of their rows, joined by commas. A CLR trigger has no
    // text of its own from which they could be read.
    AddRows(oCatalog, u"trigger_events", {u"object_id", u"type_desc"}, {{u"400", u"INSERT"}, {u"400", u"DELETE"}});
    TQVScriptKinds kKinds;
    kKinds.m_bFunctions = kKinds.m_bTriggers = true;
    const std::string sScript = WideToUtf8(ScriptCatalog(oCatalog, kKinds, u"GO"));
    for (const char* sPart : {
             "CREATE FUNCTION [dbo].[Split](@s [nvarchar](max))\r\nRETURNS TABLE ([Part] [nvarchar](100) NULL)\r\nAS \r\n"
             "EXTERNAL NAME [Text].[Text.Functions].[Split]\r\nGO\r\n",
             "CREATE AGGREGATE [dbo].[Concat]\r\n(@v [nvarchar](4000))\r\nRETURNS [nvarchar](4000)\r\n"
             "EXTERNAL NAME [Text].[Text.Concat]\r\nGO\r\n",
             "CREATE TRIGGER [dbo].[trAudit] ON [dbo].[T] WITH EXECUTE AS OWNER AFTER INSERT, DELETE AS \r\n"
             "EXTERNAL NAME [Text].[Text.Triggers].[Audit]\r\nGO\r\n",
         })
        EXPECT_NE(sScript.find(sPart), std::string::npos) << sPart << "\n--- in ---\n"
                                                          << sScript;
}

// Catalog rows a server can return that the scripter wrote wrongly: each case's rows, what
// its script must hold (in SQL Server's own form) and the "Not scripted" line it must give,
// and what must not stand in it. The faults: a clustered columnstore index of a
// memory-optimized table came out as "INDEX [CCI] NONCLUSTERED ( )"; a table type's hash key
// as a plain key, its other indexes and its memory optimization not at all; a NULL check,
// default, computed column, filter or schema (a login that cannot see them) gave invalid SQL
// ("CHECK,", "DEFAULT  FOR", "[].[T]") or a different object (a stored column, an unfiltered
// unique index); an encrypted view was not named and its trigger was written; a CLR module's
// EXECUTE AS a named user was lost; a name holding a line break and GO split the script;
// system-versioned tables, masked and encrypted columns came out as plain ones, and graph
// and ledger tables as plain tables, without a word.
TEST(ScriptCatalogRows, EachKindAsTheServerHoldsItOrNamedAsLeftOut) {
    // These column lists are shared by the cases, and their rows match them by position. Whoever
    // adds a column here has to add a value to the rows of every case that uses the list. The
    // cases' functions hold them by reference, so they must live as long as aCases.
    const std::vector<std::u16string> aColumnColumns = {u"object_id", u"column_id", u"name", u"user_type_id", u"max_length",
                                                        u"is_nullable", u"computed_definition", u"is_persisted"};
    const std::vector<std::u16string> aIndexColumns = {u"object_id", u"index_id", u"name", u"type", u"is_unique",
                                                       u"is_primary_key", u"data_space_name", u"is_system_named",
                                                       u"bucket_count", u"has_filter", u"filter_definition"};
    // key_ordinal gives the place of a column in the index key. It is 0 for a column that is in
    // the index without being part of the key, as with a columnstore index.
    const std::vector<std::u16string> aKeyColumns = {u"object_id", u"index_id", u"column_id", u"key_ordinal"};
    // A table type keeps its columns and indexes under the hidden object named by
    // type_table_object_id, not under its own user_type_id. The rows of "columns", "indexes" and
    // "index_columns" in these cases use the id of that object.
    const std::vector<std::u16string> aTableTypeColumns = {u"user_type_id", u"schema_name", u"name", u"system_type_id",
                                                           u"max_length", u"is_user_defined", u"is_table_type",
                                                           u"type_table_object_id", u"is_memory_optimized"};
    // A case is a function that fills the catalog and three lists. m_aScript may give parts in any
    // order, m_aLeftOut must hold all "Not scripted" messages in the order they come, and an empty
    // list there means that none may come. m_aAbsent is for texts that would show a wrong form
    // even if the right one is present as well.
    const struct {
        const char* m_sWhy;
        std::function<void(TQVCatalog&)> m_fnRows;
        std::vector<const char*> m_aScript;   // parts the script holds
        std::vector<const char*> m_aLeftOut;  // its "Not scripted" lines, in order
        std::vector<const char*> m_aAbsent;   // what must not stand in it
    } aCases[] = {
        {"a clustered columnstore index of a memory-optimized table",
         [&](TQVCatalog& c) {
             AddObjects(c, {{u"100", u"dbo", u"Orders", u"U", u"0"}});
             AddRows(c, u"tables", {u"object_id", u"is_memory_optimized", u"durability_desc"}, {{u"100", u"1", u"SCHEMA_AND_DATA"}});
             AddRows(c, u"columns", aColumnColumns, {{u"100", u"1", u"ID", u"56", u"4", u"0", std::nullopt, std::nullopt}});
             // Type 5 is a clustered columnstore index. It is written inside the table's statement
             // like the others, but without a column list, because it covers the whole table.
             AddRows(c, u"indexes", aIndexColumns,
                     {{u"100", u"2", u"PK_Orders", u"7", u"1", u"1", std::nullopt, u"0", u"1024", u"0", std::nullopt},
                      {u"100", u"3", u"CCI", u"5", u"0", u"0", std::nullopt, std::nullopt, std::nullopt, u"0", std::nullopt}});
             // The columnstore index has a column row with key_ordinal 0. Taking it for an index
             // with a key would give brackets with nothing in them.
             AddRows(c, u"index_columns", aKeyColumns, {{u"100", u"2", u"1", u"1"}, {u"100", u"3", u"1", u"0"}});
         },
         {" CONSTRAINT [PK_Orders] PRIMARY KEY NONCLUSTERED HASH \r\n(\r\n\t[ID]\r\n)WITH ( BUCKET_COUNT = 1024),\r\n"
          "INDEX [CCI] CLUSTERED COLUMNSTORE\r\n)WITH ( MEMORY_OPTIMIZED = ON , DURABILITY = SCHEMA_AND_DATA )\r\nGO\r\n"},
         {},
         {"[CCI] NONCLUSTERED"}},
        {"a full-text index on a varbinary(max) column names the column of its document types",
         [&](TQVCatalog& c) {
             // This takes the place of the list the loop below has set, so int has to be given
             // again along with the two new types.
             AddTypes(c, {{u"56", u"sys", u"int", u"56", u"4", u"0"},
                          {u"165", u"sys", u"varbinary", u"165", u"8000", u"0"},
                          {u"231", u"sys", u"nvarchar", u"231", u"8000", u"0"}});
             AddObjects(c, {{u"100", u"dbo", u"Doc", u"U", u"0"}});
             AddRows(c, u"columns", aColumnColumns,
                     {{u"100", u"1", u"ID", u"56", u"4", u"0", std::nullopt, std::nullopt},
                      {u"100", u"2", u"Ext", u"231", u"16", u"0", std::nullopt, std::nullopt},
                      {u"100", u"3", u"Body", u"165", u"-1", u"1", std::nullopt, std::nullopt},
                      {u"100", u"4", u"Note", u"231", u"200", u"1", std::nullopt, std::nullopt}});
             AddRows(c, u"fulltext_indexes", {u"object_id", u"catalog_name", u"key_index_name"}, {{u"100", u"Docs", u"PK_Doc"}});
             // The two rows show both optional clauses apart: column 3 has a type column, 2, which
             // is looked up as [Ext], and no language; column 4 has a language and no type column.
             // A NULL leaves the clause out, and no default is written in its place.
             AddRows(c, u"fulltext_index_columns", {u"object_id", u"column_id", u"type_column_id", u"language_id"},
                     {{u"100", u"3", u"2", std::nullopt}, {u"100", u"4", std::nullopt, u"1033"}});
         },
         {"CREATE FULLTEXT INDEX ON [dbo].[Doc]([Body] TYPE COLUMN [Ext], [Note] LANGUAGE 1033)\r\nKEY INDEX [PK_Doc] ON [Docs]"},
         {},
         {}},
        {"a memory-optimized table type with a hash key and another index",
         [&](TQVCatalog& c) {
             // The type is 300 and its columns are under object 200. is_table_type sets it apart
             // from an alias type, and is_memory_optimized here belongs to the type and gives the
             // WITH clause after the closing bracket.
             AddRows(c, u"types", aTableTypeColumns,
                     {{u"56", u"sys", u"int", u"56", u"4", u"0", u"0", std::nullopt, std::nullopt},
                      {u"300", u"dbo", u"CartLines", u"243", u"-1", u"1", u"1", u"200", u"1"}});
             // The object's name, TT_CartLines_1, is the server's own and must not appear in the
             // script; the type is written under the name in the "types" row.
             AddObjects(c, {{u"200", u"dbo", u"TT_CartLines_1", u"TT", u"0"}});
             AddRows(c, u"columns", aColumnColumns,
                     {{u"200", u"1", u"ID", u"56", u"4", u"0", std::nullopt, std::nullopt},
                      {u"200", u"2", u"N", u"56", u"4", u"1", std::nullopt, std::nullopt}});
             // The key is marked is_system_named, so it is written as PRIMARY KEY without
             // CONSTRAINT and without PK_1. The bucket count 64 goes with the hash key; IX_N is an
             // ordinary nonclustered index and has none.
             AddRows(c, u"indexes", aIndexColumns,
                     {{u"200", u"2", u"PK_1", u"7", u"1", u"1", std::nullopt, u"1", u"64", u"0", std::nullopt},
                      {u"200", u"3", u"IX_N", u"2", u"0", u"0", std::nullopt, std::nullopt, std::nullopt, u"0", std::nullopt}});
             AddRows(c, u"index_columns", aKeyColumns, {{u"200", u"2", u"1", u"1"}, {u"200", u"3", u"2", u"1"}});
         },
         {"CREATE TYPE [dbo].[CartLines] AS TABLE(\r\n\t[ID] [int] NOT NULL,\r\n\t[N] [int] NULL,\r\n"
          " PRIMARY KEY NONCLUSTERED HASH \r\n(\r\n\t[ID]\r\n)WITH ( BUCKET_COUNT = 64),\r\n"
          "INDEX [IX_N] NONCLUSTERED \r\n(\r\n\t[N] ASC\r\n)\r\n)\r\nWITH ( MEMORY_OPTIMIZED = ON )\r\nGO\r\n"},
         {},
         {}},
        {"a disk table type's index other than its keys",
         [&](TQVCatalog& c) {
             // The same layout as in the case before, with is_memory_optimized 0. The type must
             // then end at its closing bracket without a WITH clause.
             AddRows(c, u"types", aTableTypeColumns,
                     {{u"56", u"sys", u"int", u"56", u"4", u"0", u"0", std::nullopt, std::nullopt},
                      {u"300", u"dbo", u"Ids", u"243", u"-1", u"1", u"1", u"200", u"0"}});
             AddObjects(c, {{u"200", u"dbo", u"TT_Ids_1", u"TT", u"0"}});
             AddRows(c, u"columns", aColumnColumns, {{u"200", u"1", u"ID", u"56", u"4", u"0", std::nullopt, std::nullopt}});
             // There is no key among the indexes, so the INDEX clause follows the last column
             // directly, after the comma that ends it.
             AddRows(c, u"indexes", aIndexColumns,
                     {{u"200", u"0", std::nullopt, u"0", u"0", u"0", std::nullopt, std::nullopt, std::nullopt, u"0", std::nullopt},
                      {u"200", u"2", u"IX_ID", u"2", u"0", u"0", std::nullopt, std::nullopt, std::nullopt, u"0", std::nullopt}});
             AddRows(c, u"index_columns", aKeyColumns, {{u"200", u"2", u"1", u"1"}});
         },
         {"CREATE TYPE [dbo].[Ids] AS TABLE(\r\n\t[ID] [int] NOT NULL,\r\nINDEX [IX_ID] NONCLUSTERED \r\n(\r\n\t[ID] ASC\r\n)\r\n)\r\nGO\r\n"},
         {},
         {"MEMORY_OPTIMIZED"}},
        {"a check and a default whose definitions the login cannot see",
         [&](TQVCatalog& c) {
             AddObjects(c, {{u"100", u"dbo", u"T", u"U", u"0"}, {u"200", u"dbo", u"CK_T", u"C", u"100"}, {u"300", u"dbo", u"DF_T", u"D", u"100"}});
             AddRows(c, u"columns", aColumnColumns, {{u"100", u"1", u"A", u"56", u"4", u"1", std::nullopt, std::nullopt}});
             // A NULL definition costs the constraint and not the table: the table can be made
             // without it and the message tells what is missing. parent_column_id 0 makes this a
             // check of the whole table, while the default below belongs to column 1.
             AddRows(c, u"check_constraints",
                     {u"object_id", u"parent_object_id", u"parent_column_id", u"definition", u"is_system_named"},
                     {{u"200", u"100", u"0", std::nullopt, u"0"}});
             AddRows(c, u"default_constraints",
                     {u"object_id", u"parent_object_id", u"parent_column_id", u"definition", u"is_system_named"},
                     {{u"300", u"100", u"1", std::nullopt, u"0"}});
         },
         {"CREATE TABLE [dbo].[T](\r\n\t[A] [int] NULL\r\n)\r\nGO\r\n"},
         {"Not scripted: check constraint [CK_T] on [dbo].[T]: its definition is not visible to this login",
          "Not scripted: default constraint [DF_T] on [dbo].[T]: its definition is not visible to this login"},
         {"CHECK", "DEFAULT"}},
        {"a computed column whose definition the login cannot see",
         [&](TQVCatalog& c) {
             AddObjects(c, {{u"100", u"dbo", u"T", u"U", u"0"}});
             // Apart from id and name, the rows of A and Twice differ in is_persisted alone: NULL
             // for a stored column, 0 for a computed one. That is enough to know that Twice is
             // computed although its definition is NULL. Here the whole table is left out, since
             // it would otherwise be made with a stored column or without the column.
             AddRows(c, u"columns", aColumnColumns,
                     {{u"100", u"1", u"A", u"56", u"4", u"1", std::nullopt, std::nullopt},
                      {u"100", u"2", u"Twice", u"56", u"4", u"1", std::nullopt, u"0"}});
         },
         {},
         {"Not scripted: table [dbo].[T]: the definition of its computed column [Twice] is not visible to this login"},
         {"CREATE TABLE", "[Twice] [int]"}},
        {"a filtered index whose filter the login cannot see",
         [&](TQVCatalog& c) {
             AddObjects(c, {{u"100", u"dbo", u"T", u"U", u"0"}});
             AddRows(c, u"columns", aColumnColumns, {{u"100", u"1", u"A", u"56", u"4", u"1", std::nullopt, std::nullopt}});
             // has_filter 1 with a NULL filter_definition means that a filter exists and cannot be
             // seen. Written without it, this unique index would apply to all rows and refuse data
             // that the original accepts, so it is left out while its table stays.
             AddRows(c, u"indexes", aIndexColumns,
                     {{u"100", u"0", std::nullopt, u"0", u"0", u"0", u"PRIMARY", std::nullopt, std::nullopt, u"0", std::nullopt},
                      {u"100", u"2", u"UX_A", u"2", u"1", u"0", u"PRIMARY", std::nullopt, std::nullopt, u"1", std::nullopt}});
             AddRows(c, u"index_columns", aKeyColumns, {{u"100", u"2", u"1", u"1"}});
         },
         {"CREATE TABLE [dbo].[T]"},
         {"Not scripted: index [UX_A] on [dbo].[T]: its filter is not visible to this login"},
         {"CREATE UNIQUE"}},
        {"an object whose schema the login cannot see",
         [&](TQVCatalog& c) {
             // Without a schema the object cannot be named in full, so the message gives its
             // object id, 100, to tell it from others of the same name.
             AddObjects(c, {{u"100", std::nullopt, u"T", u"U", u"0"}});
             AddRows(c, u"columns", aColumnColumns, {{u"100", u"1", u"A", u"56", u"4", u"1", std::nullopt, std::nullopt}});
         },
         {},
         {"Not scripted: table [T] (object id 100): its schema is not visible to this login"},
         {"[]", "CREATE TABLE"}},
        {"an encrypted view and the trigger on it",
         [&](TQVCatalog& c) {
             AddObjects(c, {{u"100", u"dbo", u"vSecret", u"V", u"0"}, {u"200", u"dbo", u"trSecret", u"TR", u"100"}});
             // The trigger's own text is readable. It is left out because of the view it is on,
             // and its message comes after the view's.
             AddRows(c, u"modules", {u"object_id", u"definition", u"uses_ansi_nulls", u"uses_quoted_identifier", u"is_encrypted"},
                     {{u"100", std::nullopt, u"1", u"1", u"1"},
                      {u"200", u"CREATE TRIGGER dbo.trSecret ON dbo.vSecret INSTEAD OF INSERT AS SELECT 1", u"1", u"1", u"0"}});
         },
         {},
         {"Not scripted: view [dbo].[vSecret]: its text is encrypted (WITH ENCRYPTION)",
          "Not scripted: trigger [dbo].[trSecret]: [dbo].[vSecret], which it is on, is not scripted"},
         {"CREATE TRIGGER"}},
        {"a CLR procedure that executes as a named user",
         [&](TQVCatalog& c) {
             AddObjects(c, {{u"100", u"dbo", u"Ship", u"PC", u"0"}});
             // A principal id above 0 alone cannot be written, as EXECUTE AS needs a name, which
             // execute_as_name supplies. The name goes into a string literal, so its quote is
             // doubled: ship'er becomes 'ship''er'.
             AddRows(c, u"assembly_modules",
                     {u"object_id", u"assembly_name", u"assembly_class", u"assembly_method", u"execute_as_principal_id",
                      u"execute_as_name"},
                     {{u"100", u"Orders", u"Orders.Procs", u"Ship", u"7", u"ship'er"}});
         },
         {"CREATE PROCEDURE [dbo].[Ship] WITH EXECUTE AS 'ship''er'\r\nAS\r\nEXTERNAL NAME [Orders].[Orders.Procs].[Ship]\r\nGO\r\n"},
         {},
         {}},
        // The fault: a name was rewritten only when its two parts differed from the catalog's, so
        // a procedure stored as "CREATE PROCEDURE pX" in schema sales was written to be made in
        // the schema of whoever runs the script, and a trigger whose table was renamed after it
        // was made was written on the old name.
        {"modules renamed after they were made, or made under a name of one part",
         [&](TQVCatalog& c) {
             // The names in these rows are the current ones and win over those in the stored
             // texts. Orders2 is the new name of the table that trOrders was made on, and the
             // trigger finds it through its parent id, 500.
             AddObjects(c, {{u"100", u"dbo", u"NewName", u"P", u"0"}, {u"200", u"sales", u"vNew", u"V", u"0"}, {u"300", u"dbo", u"Same", u"P", u"0"}, {u"400", u"sales", u"pX", u"P", u"0"}, {u"500", u"sales", u"Orders2", u"U", u"0"}, {u"510", u"sales", u"trOrders", u"TR", u"500"}, {u"600", u"dbo", u"Kept", u"P", u"0"}});
             AddRows(c, u"columns", aColumnColumns, {{u"500", u"1", u"A", u"56", u"4", u"1", std::nullopt, std::nullopt}});
             // The header of each text has to be parsed, not searched: "]]" inside brackets is one
             // bracket of the name, comments can be nested, and blanks may stand around the dot. A
             // name of one part is replaced even when it is the right one, as with pX. Kept has
             // both parts right and goes through unchanged, and a comment after the table's name
             // survives.
             AddRows(c, u"modules", {u"object_id", u"definition", u"uses_ansi_nulls", u"uses_quoted_identifier", u"is_encrypted"},
                     {{u"100", u"CREATE PROCEDURE [dbo].[Old]]Name] AS SELECT 1", u"1", u"1", u"0"},
                      {u"200", u"/* made /* by */ hand */\r\ncreate view dbo . vOld\r\nAS SELECT 2", u"1", u"1", u"0"},
                      {u"300", u"CREATE PROCEDURE same AS SELECT 3", u"1", u"1", u"0"},
                      {u"400", u"CREATE PROCEDURE pX AS SELECT 4", u"1", u"1", u"0"},
                      {u"510", u"CREATE TRIGGER trOrders ON dbo.Orders /* the old name */ AFTER INSERT AS SELECT 5", u"1",
                       u"1", u"0"},
                      {u"600", u"CREATE PROCEDURE dbo.Kept AS SELECT 6", u"1", u"1", u"0"}});
         },
         {"CREATE PROCEDURE [dbo].[NewName] AS SELECT 1\r\nGO\r\n",
          "/* made /* by */ hand */\r\ncreate view [sales].[vNew]\r\nAS SELECT 2\r\nGO\r\n",
          "CREATE PROCEDURE [dbo].[Same] AS SELECT 3\r\n", "CREATE PROCEDURE [sales].[pX] AS SELECT 4\r\n",
          "CREATE TRIGGER [sales].[trOrders] ON [sales].[Orders2] /* the old name */ AFTER INSERT AS SELECT 5\r\n",
          "CREATE PROCEDURE dbo.Kept AS SELECT 6\r\n"},
         {},
         {"Old", "CREATE PROCEDURE same", "CREATE PROCEDURE pX", "dbo.Orders"}},
        {"the database's DDL triggers",
         [&](TQVCatalog& c) {
             // These triggers belong to the database and have no schema, so a name of one part is
             // complete: trNoDrops keeps its text, while trOld is replaced by [trRenamed].
             // is_disabled adds a DISABLE TRIGGER after the batch that makes the trigger. For a
             // NULL text the catalog gives no flag that tells why, so the message lists the
             // possible reasons.
             AddRows(c, u"database_triggers",
                     {u"object_id", u"name", u"is_disabled", u"definition", u"uses_ansi_nulls", u"uses_quoted_identifier"},
                     {{u"100", u"trNoDrops", u"1", u"CREATE TRIGGER trNoDrops ON DATABASE FOR DROP_TABLE AS ROLLBACK", u"1", u"1"},
                      {u"200", u"trSealed", u"0", std::nullopt, std::nullopt, std::nullopt},
                      {u"300", u"trRenamed", u"0", u"CREATE TRIGGER trOld ON DATABASE FOR DROP_VIEW AS ROLLBACK", u"1", u"1"}});
         },
         {"SET QUOTED_IDENTIFIER ON\r\nGO\r\nCREATE TRIGGER trNoDrops ON DATABASE FOR DROP_TABLE AS ROLLBACK\r\nGO\r\n"
          "DISABLE TRIGGER [trNoDrops] ON DATABASE\r\nGO\r\n",
          "CREATE TRIGGER [trRenamed] ON DATABASE FOR DROP_VIEW AS ROLLBACK\r\nGO\r\n"},
         {"Not scripted: database trigger [trSealed]: its text is not readable (encrypted, a CLR trigger, or not visible to "
          "this login)"},
         {}},
        {"a system-versioned table with hidden period columns, a retention period, a masked and an encrypted column",
         [&](TQVCatalog& c) {
             // Dept comes before DeptHistory in the rows, yet the script must make the history
             // table first, because the SYSTEM_VERSIONING clause of Dept names it. The expected
             // text joins both statements in one part to fix that order.
             AddObjects(c, {{u"100", u"dbo", u"Dept", u"U", u"0"}, {u"110", u"dbo", u"PK_Dept", u"PK", u"100"}, {u"200", u"dbo", u"DeptHistory", u"U", u"0"}});
             AddRows(c, u"columns", aColumnColumns,
                     {{u"100", u"1", u"ID", u"56", u"4", u"0", std::nullopt, std::nullopt},
                      {u"100", u"2", u"Email", u"56", u"4", u"1", std::nullopt, std::nullopt},
                      {u"100", u"3", u"Salary", u"56", u"4", u"0", std::nullopt, std::nullopt},
                      {u"100", u"4", u"ValidFrom", u"56", u"4", u"0", std::nullopt, std::nullopt},
                      {u"100", u"5", u"ValidTo", u"56", u"4", u"0", std::nullopt, std::nullopt},
                      {u"200", u"1", u"ID", u"56", u"4", u"0", std::nullopt, std::nullopt},
                      {u"200", u"2", u"ValidFrom", u"56", u"4", u"0", std::nullopt, std::nullopt}});
             AddRows(c, u"indexes", aIndexColumns,
                     {{u"100", u"1", u"PK_Dept", u"1", u"1", u"1", u"PRIMARY", u"0", std::nullopt, u"0", std::nullopt},
                      {u"200", u"0", std::nullopt, u"0", u"0", u"0", u"PRIMARY", std::nullopt, std::nullopt, u"0", std::nullopt}});
             AddRows(c, u"index_columns", aKeyColumns, {{u"100", u"1", u"1", u"1"}});
             // temporal_type 2 is the current table and 1 its history table. The period is given
             // by column ids, so 4 and 5 lead to ValidFrom and ValidTo. The history table has no
             // period of its own and is written as an ordinary table.
             AddRows(c, u"temporal_tables",
                     {u"object_id", u"temporal_type", u"history_table_id", u"start_column_id", u"end_column_id"},
                     {{u"100", u"2", u"200", u"4", u"5"}, {u"200", u"1", std::nullopt, std::nullopt, std::nullopt}});
             // generated_always_type 1 is the start of the row's period and 2 its end; is_hidden
             // adds HIDDEN. For the encrypted column the script can name the key but not make it,
             // so the table is written and a message tells which key the target database needs.
             AddRows(c, u"column_options",
                     {u"object_id", u"column_id", u"generated_always_type", u"is_hidden", u"encryption_type_desc",
                      u"encryption_algorithm_name", u"column_encryption_key_name", u"column_encryption_key_database_name"},
                     {{u"100", u"3", u"0", u"0", u"DETERMINISTIC", u"AEAD_AES_256_CBC_HMAC_SHA_256", u"CEK_1", std::nullopt},
                      {u"100", u"4", u"1", u"1", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                      {u"100", u"5", u"2", u"1", std::nullopt, std::nullopt, std::nullopt, std::nullopt}});
             // The masking function goes into a string literal, so the quote inside it is doubled:
             // XX'X becomes XX''X. The double quotes belong to the function's own argument and
             // stay as they are.
             AddRows(c, u"masked_columns", {u"object_id", u"column_id", u"masking_function"},
                     {{u"100", u"2", u"partial(1, \"XX'X\", 0)"}});
             // The unit comes as MONTH and is written as MONTHS. Both graph flags are 0 here,
             // which must not keep the table from being scripted.
             AddRows(c, u"graph_and_retention",
                     {u"object_id", u"is_node", u"is_edge", u"history_retention_period", u"history_retention_period_unit_desc"},
                     {{u"100", u"0", u"0", u"6", u"MONTH"}});
         },
         {"CREATE TABLE [dbo].[DeptHistory](\r\n\t[ID] [int] NOT NULL,\r\n\t[ValidFrom] [int] NOT NULL\r\n) ON [PRIMARY]\r\nGO\r\n"
          "CREATE TABLE [dbo].[Dept](\r\n\t[ID] [int] NOT NULL,\r\n"
          "\t[Email] [int] MASKED WITH (FUNCTION = 'partial(1, \"XX''X\", 0)') NULL,\r\n"
          "\t[Salary] [int] ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = [CEK_1], ENCRYPTION_TYPE = Deterministic, "
          "ALGORITHM = 'AEAD_AES_256_CBC_HMAC_SHA_256') NOT NULL,\r\n"
          "\t[ValidFrom] [int] GENERATED ALWAYS AS ROW START HIDDEN NOT NULL,\r\n"
          "\t[ValidTo] [int] GENERATED ALWAYS AS ROW END HIDDEN NOT NULL,\r\n"
          " CONSTRAINT [PK_Dept] PRIMARY KEY CLUSTERED \r\n(\r\n\t[ID] ASC\r\n)",
          ") ON [PRIMARY],\r\n\tPERIOD FOR SYSTEM_TIME ([ValidFrom], [ValidTo])\r\n) ON [PRIMARY]\r\nWITH\r\n(\r\n"
          "SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[DeptHistory], HISTORY_RETENTION_PERIOD = 6 MONTHS)\r\n)\r\nGO\r\n"},
         {"Not scripted: column encryption key [CEK_1] and its column master key: Always Encrypted keys are not scripted; "
          "the columns encrypted with it ([dbo].[Dept].[Salary]) need it in the database they are made in"},
         {}},
        {"graph and ledger tables, with what stands on them",
         [&](TQVCatalog& c) {
             // Likes and AccountHistory have no column rows. They are left out for what they are,
             // before their columns matter.
             AddObjects(c, {{u"100", u"dbo", u"Person", u"U", u"0"}, {u"200", u"dbo", u"Likes", u"U", u"0"}, {u"300", u"dbo", u"Account", u"U", u"0"}, {u"310", u"dbo", u"AccountHistory", u"U", u"0"}, {u"320", u"dbo", u"AccountLedger", u"V", u"0"}, {u"400", u"dbo", u"Log", u"U", u"0"}, {u"500", u"dbo", u"trPerson", u"TR", u"100"}});
             AddRows(c, u"columns", aColumnColumns,
                     {{u"100", u"1", u"ID", u"56", u"4", u"0", std::nullopt, std::nullopt},
                      {u"300", u"1", u"ID", u"56", u"4", u"0", std::nullopt, std::nullopt},
                      {u"400", u"1", u"ID", u"56", u"4", u"0", std::nullopt, std::nullopt}});
             AddRows(c, u"graph_and_retention",
                     {u"object_id", u"is_node", u"is_edge", u"history_retention_period", u"history_retention_period_unit_desc"},
                     {{u"100", u"1", u"0", std::nullopt, std::nullopt}, {u"200", u"0", u"1", std::nullopt, std::nullopt}});
             // ledger_type 2 is an updatable ledger table, 3 an append-only one and 1 the history
             // table of the first. The row of Account ties its view, 320, and its history table,
             // 310, to it, and their messages name Account as the reason, since neither can be
             // made by itself.
             AddRows(c, u"ledger_tables", {u"object_id", u"ledger_type", u"ledger_view_id", u"history_table_id"},
                     {{u"300", u"2", u"320", u"310"}, {u"310", u"1", std::nullopt, std::nullopt}, {u"400", u"3", std::nullopt, std::nullopt}});
             // The ledger view has a readable text and would be written like any view if its tie
             // to the ledger table were not looked at. The trigger is on the node table and goes
             // with it.
             AddRows(c, u"modules", {u"object_id", u"definition", u"uses_ansi_nulls", u"uses_quoted_identifier", u"is_encrypted"},
                     {{u"320", u"CREATE VIEW [dbo].[AccountLedger] AS SELECT 1 AS x", u"1", u"1", u"0"},
                      {u"500", u"CREATE TRIGGER dbo.trPerson ON dbo.Person AFTER INSERT AS SELECT 1", u"1", u"1", u"0"}});
         },
         {},
         {"Not scripted: table [dbo].[Person]: graph node tables (AS NODE) are not scripted",
          "Not scripted: table [dbo].[Likes]: graph edge tables (AS EDGE) are not scripted",
          "Not scripted: table [dbo].[Account]: updatable ledger tables (WITH (LEDGER = ON)) are not scripted",
          "Not scripted: table [dbo].[AccountHistory]: it belongs to ledger table [dbo].[Account], which is not scripted",
          "Not scripted: view [dbo].[AccountLedger]: it belongs to ledger table [dbo].[Account], which is not scripted",
          "Not scripted: table [dbo].[Log]: append-only ledger tables (WITH (LEDGER = ON (APPEND_ONLY = ON))) are not scripted",
          "Not scripted: trigger [dbo].[trPerson]: [dbo].[Person], which it is on, is not scripted"},
         {"CREATE TABLE", "CREATE VIEW", "CREATE TRIGGER"}},
        {"names holding a line break followed by GO",
         [&](TQVCatalog& c) {
             // Brackets do not protect a name here: the tools that run a script split it at lines
             // reading GO before any SQL is parsed. Such an object is left out. Its message shows
             // the line break as \r\n in letters, because the message becomes a comment line and a
             // real break would end the comment.
             AddObjects(c, {{u"100", u"dbo", u"T\r\nGO\r\nDROP TABLE dbo.Other --", u"U", u"0"}, {u"200", u"dbo", u"Ok", u"U", u"0"}, {u"300", u"dbo", u"Col", u"U", u"0"}});
             // The third name breaks with a line feed alone, then has two blanks and a small "go".
             // It must be caught as well, so the check cannot look for "\r\nGO" alone.
             AddRows(c, u"columns", aColumnColumns,
                     {{u"100", u"1", u"A", u"56", u"4", u"1", std::nullopt, std::nullopt},
                      {u"200", u"1", u"A", u"56", u"4", u"1", std::nullopt, std::nullopt},
                      {u"300", u"1", u"x\n  go", u"56", u"4", u"1", std::nullopt, std::nullopt}});
         },
         {"CREATE TABLE [dbo].[Ok]"},
         {"Not scripted: table [dbo].[T\\r\\nGO\\r\\nDROP TABLE dbo.Other --]: its name holds a line break followed by GO, "
          "which would end its batch",
          "Not scripted: table [dbo].[Col]: the name of its column [x\\n  go] holds a line break followed by GO, which would "
          "end its batch"},
         {"\nDROP TABLE dbo.Other", "CREATE TABLE [dbo].[Col]"}},
        {"a database of a binary collation, with a table left out",
         [&](TQVCatalog& c) {
             // The collation gives a comment that must stand ahead of the first message. The
             // expected part joins both lines, so a message written before the header would not
             // pass.
             AddRows(c, u"database", {u"collation_name"}, {{u"Latin1_General_100_BIN2"}});
             AddObjects(c, {{u"100", u"dbo", u"Person", u"U", u"0"}});
             AddRows(c, u"graph_and_retention",
                     {u"object_id", u"is_node", u"is_edge", u"history_retention_period", u"history_retention_period_unit_desc"},
                     {{u"100", u"1", u"0", std::nullopt, std::nullopt}});
         },
         {"-- Case-sensitive database, collation Latin1_General_100_BIN2\r\n-- Not scripted: table [dbo].[Person]"},
         {"Not scripted: table [dbo].[Person]: graph node tables (AS NODE) are not scripted"},
         {}},
        {"a case-sensitive collation whose name would end the comment line",
         [&](TQVCatalog& c) { AddRows(c, u"database", {u"collation_name"}, {{u"X_CS_AS\r\nGO\r\nDROP TABLE dbo.T"}}); },
         {"-- Case-sensitive database, collation (its name is not shown)\r\n"},
         {},
         {"DROP TABLE"}},
        {"modules that refer to a table left out",
         [&](TQVCatalog& c) {
             AddObjects(c, {{u"100", u"dbo", u"Person", u"U", u"0"}, {u"200", u"dbo", u"vPeople", u"V", u"0"}, {u"300", u"dbo", u"pList", u"P", u"0"}, {u"400", u"dbo", u"trPerson", u"TR", u"100"}});
             AddRows(c, u"columns", aColumnColumns, {{u"100", u"1", u"ID", u"56", u"4", u"0", std::nullopt, std::nullopt}});
             AddRows(c, u"graph_and_retention",
                     {u"object_id", u"is_node", u"is_edge", u"history_retention_period", u"history_retention_period_unit_desc"},
                     {{u"100", u"1", u"0", std::nullopt, std::nullopt}});
             // The view and the procedure are written even though the table they read is missing.
             // The message for the table names them instead, so whoever runs the script knows what
             // depends on it. The trigger cannot be made without its table and is left out.
             AddRows(c, u"modules", {u"object_id", u"definition", u"uses_ansi_nulls", u"uses_quoted_identifier", u"is_encrypted"},
                     {{u"200", u"CREATE VIEW dbo.vPeople AS SELECT ID FROM dbo.Person", u"1", u"1", u"0"},
                      {u"300", u"CREATE PROCEDURE dbo.pList AS SELECT ID FROM dbo.vPeople JOIN dbo.Person ON 1 = 1", u"1",
                       u"1", u"0"},
                      {u"400", u"CREATE TRIGGER dbo.trPerson ON dbo.Person AFTER INSERT AS SELECT 1", u"1", u"1", u"0"}});
             // The procedure refers to the table directly and through the view, yet it is named
             // once. The trigger has a dependency row too but is not in the list, because it has a
             // message of its own.
             AddRows(c, u"dependencies", {u"referencing_id", u"referenced_id"},
                     {{u"200", u"100"}, {u"300", u"200"}, {u"300", u"100"}, {u"400", u"100"}});
         },
         {"CREATE VIEW dbo.vPeople AS SELECT ID FROM dbo.Person\r\nGO\r\n", "CREATE PROCEDURE dbo.pList AS"},
         {"Not scripted: table [dbo].[Person]: graph node tables (AS NODE) are not scripted; depending on it: view "
          "[dbo].[vPeople], procedure [dbo].[pList]",
          "Not scripted: trigger [dbo].[trPerson]: [dbo].[Person], which it is on, is not scripted"},
         {"CREATE TABLE", "CREATE TRIGGER"}},
        {"module texts holding a line that reads GO, in a comment or a literal",
         [&](TQVCatalog& c) {
             AddObjects(c, {{u"100", u"dbo", u"vNote", u"V", u"0"}, {u"200", u"dbo", u"trNote", u"TR", u"100"}, {u"300", u"dbo", u"pSays", u"P", u"0"}, {u"400", u"dbo", u"pJumps", u"P", u"0"}});
             // The GO lines stand in a comment and in a literal, where they mean nothing to the
             // server, but the splitting of batches does not know about either. Blanks around the
             // word and small letters count as well, as in pSays. GOTO in pJumps is a longer word
             // and must not set the check off.
             AddRows(c, u"modules", {u"object_id", u"definition", u"uses_ansi_nulls", u"uses_quoted_identifier", u"is_encrypted"},
                     {{u"100", u"CREATE VIEW dbo.vNote AS\r\n/* first\r\nGO\r\nDROP TABLE dbo.Other */\r\nSELECT 1 AS a", u"1",
                       u"1", u"0"},
                      {u"200", u"CREATE TRIGGER dbo.trNote ON dbo.vNote INSTEAD OF INSERT AS SELECT 1", u"1", u"1", u"0"},
                      {u"300", u"CREATE PROCEDURE dbo.pSays AS SELECT 'a\n  go  \nb'", u"1", u"1", u"0"},
                      {u"400", u"CREATE PROCEDURE dbo.pJumps AS\r\nGOTO done\r\ndone:\r\nSELECT 1", u"1", u"1", u"0"}});
         },
         {"CREATE PROCEDURE dbo.pJumps AS\r\nGOTO done\r\n"},
         {"Not scripted: view [dbo].[vNote]: its text holds a line that reads GO, which would end its batch",
          "Not scripted: procedure [dbo].[pSays]: its text holds a line that reads GO, which would end its batch",
          "Not scripted: trigger [dbo].[trNote]: [dbo].[vNote], which it is on, is not scripted"},
         {"DROP TABLE dbo.Other", "CREATE TRIGGER", "CREATE PROCEDURE dbo.pSays"}},
        // The fault: what no catalog query read (a Service Broker queue, an external table, a
        // trigger's firing order, ...) was left out without a word, an external table came out
        // as a plain one, and a full-text index on documents lost its TYPE COLUMN.
        {"kinds this script does not write, and a full-text index on documents",
         [&](TQVCatalog& c) {
             AddObjects(c, {{u"100", u"dbo", u"Docs", u"U", u"0"}, {u"200", u"dbo", u"Ext", u"U", u"0"}});
             AddRows(c, u"columns", aColumnColumns,
                     {{u"100", u"1", u"ID", u"56", u"4", u"0", std::nullopt, std::nullopt},
                      {u"100", u"2", u"Body", u"56", u"4", u"1", std::nullopt, std::nullopt},
                      {u"100", u"3", u"Kind", u"56", u"4", u"1", std::nullopt, std::nullopt},
                      {u"200", u"1", u"ID", u"56", u"4", u"0", std::nullopt, std::nullopt}});
             AddRows(c, u"fulltext_catalogs", {u"fulltext_catalog_id", u"name", u"is_default", u"is_accent_sensitivity_on"},
                     {{u"5", u"Docs", u"0", u"1"}});
             AddRows(c, u"fulltext_indexes", {u"object_id", u"catalog_name", u"key_index_name"}, {{u"100", u"Docs", u"PK_Docs"}});
             // type_column_id 3 leads to [Kind] and 1033 to the LANGUAGE clause, so this column
             // carries both clauses at once, with the type column first.
             AddRows(c, u"fulltext_index_columns", {u"object_id", u"column_id", u"type_column_id", u"language_id"},
                     {{u"100", u"2", u"3", u"1033"}});
             // The text in "what" is the whole message but for its prefix. A NULL object_id means
             // that the row is a message and nothing more.
             AddRows(c, u"not_scripted", {u"object_id", u"what"},
                     {{std::nullopt, u"Service Broker queue [dbo].[q]: Service Broker objects are not scripted"}});
             // The object_id here is 200, and it does more than name the object: table 200 is also
             // among the objects and has a column, and the id is what keeps it from being written
             // as a plain table.
             AddRows(c, u"not_scripted_2016", {u"object_id", u"what"},
                     {{u"200", u"external table [dbo].[Ext]: external tables are not scripted"}});
         },
         {"CREATE FULLTEXT INDEX ON [dbo].[Docs]([Body] TYPE COLUMN [Kind] LANGUAGE 1033)\r\nKEY INDEX [PK_Docs] ON [Docs]"},
         {"Not scripted: Service Broker queue [dbo].[q]: Service Broker objects are not scripted",
          "Not scripted: external table [dbo].[Ext]: external tables are not scripted"},
         {"CREATE TABLE [dbo].[Ext]"}},
        // The fault: a trigger's firing order was only named as not scripted, so the comparison
        // never saw it; and a trigger left out was disabled all the same.
        {"triggers set to fire first or last, of a table and of the database",
         [&](TQVCatalog& c) {
             AddObjects(c, {{u"100", u"dbo", u"T", u"U", u"0"}, {u"200", u"dbo", u"trT", u"TR", u"100"}, {u"210", u"dbo", u"trHidden", u"TR", u"100"}});
             AddRows(c, u"columns", aColumnColumns, {{u"100", u"1", u"A", u"56", u"4", u"1", std::nullopt, std::nullopt}});
             AddRows(c, u"modules", {u"object_id", u"definition", u"uses_ansi_nulls", u"uses_quoted_identifier", u"is_encrypted"},
                     {{u"200", u"CREATE TRIGGER [dbo].[trT] ON [dbo].[T] AFTER INSERT, UPDATE AS SELECT 1", u"1", u"1", u"0"},
                      {u"210", std::nullopt, u"1", u"1", u"0"}});
             // trHidden is disabled and also has a firing order below, but its text cannot be
             // read. Neither a DISABLE TRIGGER nor an order may be written for it, since both
             // would name a trigger that the script does not make.
             AddRows(c, u"triggers", {u"object_id", u"is_disabled", u"is_instead_of_trigger"},
                     {{u"200", u"0", u"0"}, {u"210", u"1", u"0"}});
             AddRows(c, u"database_triggers",
                     {u"object_id", u"name", u"is_disabled", u"definition", u"uses_ansi_nulls", u"uses_quoted_identifier"},
                     {{u"300", u"trDdl", u"0", u"CREATE TRIGGER trDdl ON DATABASE FOR CREATE_TABLE AS SELECT 1", u"1", u"1"}});
             // The order is kept for each statement type, so trT is first for INSERT and last for
             // UPDATE and needs two calls. Object 300 is a database trigger, whose call needs
             // @namespace = N'DATABASE' and a name without a schema. Each call is a batch after
             // the one that makes its trigger.
             AddRows(c, u"trigger_order", {u"object_id", u"type_desc", u"is_first", u"is_last"},
                     {{u"200", u"INSERT", u"1", u"0"}, {u"200", u"UPDATE", u"0", u"1"}, {u"210", u"INSERT", u"0", u"1"}, {u"300", u"CREATE_TABLE", u"1", u"0"}});
         },
         {"CREATE TRIGGER [dbo].[trT] ON [dbo].[T] AFTER INSERT, UPDATE AS SELECT 1\r\nGO\r\n"
          "EXEC sp_settriggerorder @triggername = N'[dbo].[trT]', @order = N'First', @stmttype = N'INSERT'\r\nGO\r\n"
          "EXEC sp_settriggerorder @triggername = N'[dbo].[trT]', @order = N'Last', @stmttype = N'UPDATE'\r\nGO\r\n",
          "CREATE TRIGGER trDdl ON DATABASE FOR CREATE_TABLE AS SELECT 1\r\nGO\r\n"
          "EXEC sp_settriggerorder @triggername = N'[trDdl]', @order = N'First', @stmttype = N'CREATE_TABLE', "
          "@namespace = N'DATABASE'\r\nGO\r\n"},
         {"Not scripted: trigger [dbo].[trHidden]: its definition is not visible to this login (VIEW DEFINITION)"},
         {"[trHidden] ON", "N'[dbo].[trHidden]'"}},
        // The fault: only names and module texts were checked, so a default, check, computed
        // column, index filter, extended property, role, schema, synonym or XML schema
        // collection holding a line GO split the script, and what followed ran as a batch of
        // its own while the object was lost without a word.
        {"every other text holding a line that reads GO",
         [&](TQVCatalog& c) {
             AddObjects(c, {{u"100", u"dbo", u"TDefault", u"U", u"0"}, {u"110", u"dbo", u"DF_T", u"D", u"100"}, {u"200", u"dbo", u"TCheck", u"U", u"0"}, {u"210", u"dbo", u"CK_T", u"C", u"200"}, {u"300", u"dbo", u"TComputed", u"U", u"0"}, {u"400", u"dbo", u"TFiltered", u"U", u"0"}, {u"500", u"dbo", u"sAlias", u"SN", u"0"}, {u"600", u"dbo", u"TProps", u"U", u"0"}});
             // The definition of Twice holds the line in the middle of an expression. The table is
             // left out as a whole, as with a computed column that cannot be seen.
             AddRows(c, u"columns", aColumnColumns,
                     {{u"100", u"1", u"A", u"56", u"4", u"1", std::nullopt, std::nullopt},
                      {u"200", u"1", u"A", u"56", u"4", u"1", std::nullopt, std::nullopt},
                      {u"300", u"1", u"A", u"56", u"4", u"1", std::nullopt, std::nullopt},
                      {u"300", u"2", u"Twice", u"56", u"4", u"1", u"([A]*(2)\r\nGO\r\nDROP TABLE dbo.Victim\r\n)", u"0"},
                      {u"400", u"1", u"A", u"56", u"4", u"1", std::nullopt, std::nullopt},
                      {u"600", u"1", u"A", u"56", u"4", u"1", std::nullopt, std::nullopt}});
             // Unlike a default with a NULL definition, which is dropped while its table stays,
             // this one takes its table with it, and the message is given for the table. The check
             // and the index filter below behave in the same way.
             AddRows(c, u"default_constraints",
                     {u"object_id", u"parent_object_id", u"parent_column_id", u"definition", u"is_system_named"},
                     {{u"110", u"100", u"1", u"('x\r\nGO\r\nDROP TABLE dbo.Victim\r\n')", u"0"}});
             AddRows(c, u"check_constraints",
                     {u"object_id", u"parent_object_id", u"parent_column_id", u"definition", u"is_system_named"},
                     {{u"210", u"200", u"1", u"([A]<>'\nGO\nDROP TABLE dbo.Victim')", u"0"}});
             // The "go" of this filter is in small letters and the check constraint above uses
             // line feeds alone, so the forms a separator can take are spread over the cases.
             AddRows(c, u"indexes", aIndexColumns,
                     {{u"400", u"0", std::nullopt, u"0", u"0", u"0", u"PRIMARY", std::nullopt, std::nullopt, u"0", std::nullopt},
                      {u"400", u"2", u"IX_F", u"2", u"0", u"0", u"PRIMARY", std::nullopt, std::nullopt, u"1",
                       u"([A]>(0)\r\ngo\r\nDROP TABLE dbo.Victim)"}});
             AddRows(c, u"index_columns", aKeyColumns, {{u"400", u"2", u"1", u"1"}});
             // For a role or a schema the name itself holds the line. There is nothing else in the
             // statement to blame, so the message speaks of its text, and the name is shown with
             // the break in letters.
             AddRows(c, u"roles", {u"principal_id", u"name", u"owner_name"}, {{u"5", u"r\r\nGO\r\nx", u"dbo"}});
             AddRows(c, u"schemas", {u"schema_id", u"name", u"owner_name"}, {{u"5", u"s\nGO", u"dbo"}});
             AddRows(c, u"xml_schema_collections", {u"xml_collection_id", u"schema_name", u"name", u"schema_text"},
                     {{u"65536", u"dbo", u"X", u"<xsd:schema/>\r\nGO\r\nDROP TABLE dbo.Victim"}});
             AddRows(c, u"synonyms", {u"object_id", u"base_object_name"}, {{u"500", u"[dbo].[T]\r\nGO\r\nDROP TABLE dbo.Victim"}});
             // All three properties are on the same table, which is written. The first has the
             // line in its name and the second in its value; the third, "GOing on", begins with
             // the same two letters but is not a line that reads GO, and must be kept.
             AddRows(c, u"extended_properties", {u"class", u"major_id", u"minor_id", u"name", u"value", u"value_type", u"value_text"},
                     {{u"1", u"600", u"0", u"n\nGO", u"x", u"nvarchar", std::nullopt},
                      {u"1", u"600", u"0", u"Note", u"a\r\nGO\r\nDROP TABLE dbo.Victim", u"nvarchar", std::nullopt},
                      {u"1", u"600", u"0", u"Kept", u"GOing on", u"nvarchar", std::nullopt}});
         },
         {"CREATE TABLE [dbo].[TProps]", "@name=N'Kept', @value=N'GOing on'"},
         {"Not scripted: table [dbo].[TDefault]: the definition of its default constraint [DF_T] holds a line break followed "
          "by GO, which would end its batch",
          "Not scripted: table [dbo].[TCheck]: the definition of its check constraint [CK_T] holds a line break followed by "
          "GO, which would end its batch",
          "Not scripted: table [dbo].[TComputed]: the definition of its computed column [Twice] holds a line break followed "
          "by GO, which would end its batch",
          "Not scripted: table [dbo].[TFiltered]: the filter of its index [IX_F] holds a line break followed by GO, which "
          "would end its batch",
          "Not scripted: role [r\\r\\nGO\\r\\nx]: its text holds a line that reads GO, which would end its batch",
          "Not scripted: schema [s\\nGO]: its text holds a line that reads GO, which would end its batch",
          "Not scripted: XML schema collection [dbo].[X]: its text holds a line that reads GO, which would end its batch",
          "Not scripted: synonym [dbo].[sAlias]: its text holds a line that reads GO, which would end its batch",
          "Not scripted: extended property [n\\nGO]: its text holds a line that reads GO, which would end its batch",
          "Not scripted: extended property [Note]: its text holds a line that reads GO, which would end its batch"},
         {"Victim", "CREATE TABLE [dbo].[TDefault]", "CREATE TABLE [dbo].[TCheck]", "CREATE ROLE", "CREATE SCHEMA"}},
    };
    // The loop runs each case on a fresh catalog and makes the same four checks: the parts
    // present, the messages and their comment lines, the parts absent, and at the end a count of
    // batch separators that needs no expectation from the case.
    for (const auto& oCase : aCases) {
        // The trace adds the case's description to each failure below, which would otherwise show
        // just the line in this loop.
        SCOPED_TRACE(oCase.m_sWhy);
        TQVCatalog oCatalog;
        // The int type is set before the case's own rows. Most cases need no other type, and one
        // that does replaces the entry, so the order of these two calls matters.
        AddTypes(oCatalog, {{u"56", u"sys", u"int", u"56", u"4", u"0"}});
        oCase.m_fnRows(oCatalog);
        TQVScriptKinds kKinds;
        // The same kinds are asked for in all cases. Functions and rules are not switched on here,
        // so a case about one of them needs its flag added first.
        kKinds.m_bTables = kKinds.m_bUDTs = kKinds.m_bViews = kKinds.m_bTriggers = kKinds.m_bProcs = true;
        kKinds.m_bExtendedProps = true;
        std::vector<std::string> aMessages;
        const std::string sScript = ScriptNotingLeftOut(oCatalog, kKinds, aMessages);
        for (const char* sPart : oCase.m_aScript) EXPECT_NE(sScript.find(sPart), std::string::npos) << sPart << "\n--- in ---\n"
                                                                                                    << sScript;
        // The vectors are compared whole and in order, so a message too many fails as well as a
        // missing one. The literals are turned into strings first, because pointers would be
        // compared by address.
        EXPECT_EQ(aMessages, std::vector<std::string>(oCase.m_aLeftOut.begin(), oCase.m_aLeftOut.end())) << sScript;
        // A message must also stand in the script as one complete comment line. The CRLF at the
        // end shows that nothing was cut off or added after it.
        for (const char* sLine : oCase.m_aLeftOut)
            EXPECT_NE(sScript.find(std::string("-- ") + sLine + "\r\n"), std::string::npos) << sLine << "\n"
                                                                                            << sScript;
        for (const char* sAbsent : oCase.m_aAbsent) EXPECT_EQ(sScript.find(sAbsent), std::string::npos) << sAbsent << "\n"
                                                                                                        << sScript;
        // No line of the script but its separators reads as a batch separator.
        std::istringstream oLines(sScript);
        // The two counts look at the same script in two ways. iSeparators counts lines that read
        // GO or go once blanks are taken off, as a tool splitting the script would see them.
        // iBatches counts the exact form the scripter writes, "\r\nGO\r\n". A separator smuggled
        // in by a name or a text in another form raises the first count alone.
        std::size_t iSeparators = 0, iBatches = 0;
        for (std::string sLine; std::getline(oLines, sLine);) {
            if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
            // On a line of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // sTrimmed is empty. The size test after it then keeps find_first_not_of from
            // returning npos, which would make substr throw.
            const std::string sTrimmed = sLine.substr(0, sLine.find_last_not_of(" \t") + 1);
            if (sTrimmed.size() >= 2 && (sTrimmed.substr(sTrimmed.find_first_not_of(" \t")) == "GO" ||
                                         sTrimmed.substr(sTrimmed.find_first_not_of(" \t")) == "go"))
                ++iSeparators;
        }
        // The search goes on from i + 1 and not from the end of the match, because two separators
        // in a row share a line end: in "\r\nGO\r\nGO\r\n" the CRLF after the first GO is also the
        // one before the second.
        for (std::size_t i = sScript.find("\r\nGO\r\n"); i != std::string::npos; i = sScript.find("\r\nGO\r\n", i + 1)) ++iBatches;
        // A GO on the very first line has no CRLF before it, so the exact search misses it while
        // the line count does not; the added 1 makes up for that.
        EXPECT_EQ(iSeparators, iBatches + (sScript.rfind("GO\r\n", 0) == 0 ? 1 : 0)) << sScript;
    }
}

}  // namespace
