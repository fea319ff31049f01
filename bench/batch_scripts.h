// The generated script of the batch benchmarks: one table and one procedure per step until
// the file holds the wanted number of bytes; on the target side every hundredth step differs.
// Header-only, for the bench programs.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace qv_bench {

// Writes the script and returns its size in bytes.
inline std::uintmax_t GenerateBatchScript(const std::string& p_sFile, std::uintmax_t p_iBytes, bool p_bTarget) {
    {
        std::ofstream oOut(p_sFile, std::ios::binary | std::ios::trunc);
        std::uintmax_t iWritten = 0;
        for (int i = 0; iWritten < p_iBytes; ++i) {
            const std::string n = std::to_string(i);
            const bool bDiffer = p_bTarget && i % 100 == 0;
            std::string s;
            s += "CREATE TABLE [dbo].[Table" + n + "] (\r\n";
            s += "    [ID] [int] IDENTITY (1, 1) NOT NULL,\r\n";
            s += std::string("    [Name] [nvarchar] (") + (bDiffer ? "80" : "50") + ") NOT NULL,\r\n";
            s += "    [Amount] [decimal] (18, 2) NULL CONSTRAINT [DF_Amount" + n + "] DEFAULT (0),\r\n";
            s += "    [Created] [datetime] NOT NULL,\r\n";
            s += "    [Comment] [varchar] (200) NULL,\r\n";
            s += "    CONSTRAINT [PK_Table" + n + "] PRIMARY KEY CLUSTERED ([ID])\r\n) ON [PRIMARY]\r\nGO\r\n\r\n";
            s += "CREATE PROCEDURE [dbo].[Proc" + n + "] @ID int, @Name nvarchar(50) = N'x' OUTPUT\r\nAS\r\n";
            s += "BEGIN\r\n    SET NOCOUNT ON;\r\n";
            s += "    SELECT [ID], [Name], [Amount], [Created] FROM [dbo].[Table" + n + "]\r\n";
            s += std::string("    WHERE [ID] = @ID AND [Name] <> '") + (bDiffer ? "changed" : "it''s") + "';\r\n";
            s += "    UPDATE [dbo].[Table" + n + "] SET [Comment] = 'read' WHERE [ID] = @ID;\r\n";
            s += "END\r\nGO\r\n\r\n";
            oOut << s;
            iWritten += s.size();
        }
    }
    return std::filesystem::file_size(p_sFile);
}

}  // namespace qv_bench
