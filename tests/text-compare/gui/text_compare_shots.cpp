// Pictures of the text comparison window: a changed procedure of the example pair and a
// routine with a moved block of statements.
//   qvshots_qv_text_compare_gui_text_compare_shots DIR
#include <QApplication>
#include <cstdlib>
#include <string>

#include "QVKRV_TextCompareForm.h"
#include "QVShotsSupport.h"
#include "TextCompareGuiSupport.h"

namespace {

bool Save(qv::TfrmTextCompare& p_oForm, const std::string& p_sFile) {
    p_oForm.show();
    QApplication::processEvents();
    return qv::shots::WritePicture(p_oForm, QString::fromStdString(p_sFile));
}

}  // namespace

int main(int argc, char** argv) {
    if (!qv::shots::HasFolderArgument(argc, argv, "DIR")) return 2;
    qv::shots::UseOffscreenPlatform();
    QApplication oApp(argc, argv);
    qv::shots::UsePictureFont();
    const std::string sDir = argv[1];
    // Positions stay out of the user's key store.
    const std::string sRegistry = sDir + "/.text_compare_shots_registry";
    setenv("QV_REGISTRY_DIR", sRegistry.c_str(), 1);

    bool bOk = true;
    qv::TfrmTextCompare oForm;  // at the size it opens at on this screen
    const std::string sExamples = std::string(QV_SOURCE_DIR) + "/examples/";
    oForm.CompareTexts(qv::test::ProcedureText(sExamples + "source.sql", "usp_AddOrder"),
                       qv::test::ProcedureText(sExamples + "target.sql", "usp_AddOrder"),
                       QStringLiteral("Source: dbo.usp_AddOrder"), QStringLiteral("Target: dbo.usp_AddOrder"), true);
    bOk = Save(oForm, sDir + "/text_compare_changed_procedure.png") && bOk;

    oForm.CompareTexts(qv::test::StatementsText(40, false, 0, 0, 0), qv::test::StatementsText(40, true, 4, 6, 14),
                       QStringLiteral("Source: dbo.usp_Restock"), QStringLiteral("Target: dbo.usp_Restock"), true);
    bOk = Save(oForm, sDir + "/text_compare_moved_block.png") && bOk;
    oForm.hide();
    return bOk ? 0 : 1;
}
