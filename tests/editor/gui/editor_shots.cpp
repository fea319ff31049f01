// Writes pictures of the editor control: the start of the pubs sample script with its
// comments, keywords, system tables and strings coloured and the gutter numbered, and the
// same script scrolled further down with a selection. Without the sample scripts it draws
// a built-in script instead.
#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

#include "QVEditObjects.h"
#include "QVShotsSupport.h"

namespace {

const char16_t kBuiltInSample[] =
    u"/*  A small sample script  */\r\n"
    u"SET NOCOUNT ON\r\n"
    u"GO\r\n"
    u"if exists (select * from sysdatabases where name='pubs')\r\n"
    u"begin\r\n"
    u"  raiserror('Dropping existing pubs database ....',0,1)\r\n"
    u"  DROP database pubs\r\n"
    u"end\r\n"
    u"GO\r\n"
    u"-- the authors\r\n"
    u"CREATE TABLE authors\r\n"
    u"(\r\n"
    u"\tau_id\tid\r\n"
    u"\t\tCHECK (au_id like '[0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9]')\r\n"
    u"\t\tCONSTRAINT UPKCL_auidind PRIMARY KEY CLUSTERED,\r\n"
    u"\tau_lname\tvarchar(40)\tNOT NULL,\r\n"
    u"\tphone\tchar(12)\tNOT NULL\r\n"
    u"\t\tDEFAULT ('UNKNOWN')\r\n"
    u")\r\n"
    u"GO\r\n"
    u"select @dttm=convert(varchar,getdate(),113)\r\n";

bool Save(QWidget& p_oWidget, const QString& p_sFolder, const QString& p_sName) {
    return qv::shots::WritePicture(p_oWidget, QDir(p_sFolder).filePath(p_sName));
}

}  // namespace

int main(int argc, char** argv) {
    qv::shots::UseOffscreenPlatform();
    QApplication oApp(argc, argv);
    qv::shots::UsePictureFont();
    if (!qv::shots::HasFolderArgument(argc, argv)) return 2;
    const QString sFolder = QString::fromLocal8Bit(argv[1]);

    qv::TQVEdit oEdit;
    oEdit.resize(860, 660);
    const QString sSample = QStringLiteral(QV_CORPUS_DIR "/instpubs.sql");
    if (QFile::exists(sSample)) {
        oEdit.LoadFromFile(qv::Utf8ToWide(sSample.toStdString()));
    } else {
        std::fprintf(stderr, "%s not found; drawing the built-in sample\n", qPrintable(sSample));
        oEdit.SetText(kBuiltInSample);
    }
    oEdit.show();
    oEdit.setFocus();
    QApplication::processEvents();
    bool bOk = Save(oEdit, sFolder, QStringLiteral("editor_sample.png"));

    // Further down: table definitions with tabs, and a selection over two rows.
    const int iTop = oEdit.LineCount() > 120 ? 96 : 9;
    oEdit.SetTopmostYRow(iTop);
    oEdit.SetSelectedBlock(2, iTop + 3, 12, iTop + 4);
    oEdit.DisplaySelectedBlock();
    oEdit.SetCursorPosition(12, iTop + 4, false);
    QApplication::processEvents();
    bOk = Save(oEdit, sFolder, QStringLiteral("editor_selection.png")) && bOk;
    return bOk ? 0 : 1;
}
