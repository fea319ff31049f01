// Deleting files and writing temporary text files.
#include "QVKRV_TempTextFiles.h"

#include <filesystem>

#include "QVKRV_AppFolders.h"
#include "QVTextFile.h"
#include "QVFileNames.h"

namespace qv {

bool DeleteFileIfExists(const WideString& p_wsFileName) {
    std::error_code ec;
    const std::filesystem::path oPath(WideToFileName(p_wsFileName));
    if (!std::filesystem::exists(std::filesystem::symlink_status(oPath, ec))) return true;
    return std::filesystem::remove(oPath, ec) && !ec;
}

void WriteTextToTempFile(const WideString& p_wsSQLText, const WideString& p_wsSupplText, WideString& p_wsFileName) {
    p_wsFileName = GetWin32TempFileName(true);
    TQVTextFile oFile;
    oFile.AssignFile(p_wsFileName);
    oFile.Rewrite();
    oFile.SetUnicode(true);
    oFile.WriteLn(p_wsSQLText);
    if (!p_wsSupplText.empty()) {
        oFile.WriteLn();
        oFile.WriteLn(p_wsSupplText);
    }
    oFile.Close();
}

}  // namespace qv
