// Writes pictures of the login dialog into the folder given as argument.
#include <QApplication>
#include <QLineEdit>

#include "QVSQL_LoginDialog.h"

int main(int argc, char** argv) {
    QApplication oApp(argc, argv);
    const QString sDir = argc > 1 ? argv[1] : ".";
    qv::TfrmLogin oLogin;
    oLogin.PrepareFor(u"Sales Server", u"sa", true);
    oLogin.edtPassword->setText("secret");
    oLogin.show();
    oApp.processEvents();
    oLogin.grab().save(sDir + "/login_dialog.png");
    oLogin.PrepareFor(u"Reports", u"", false);
    oApp.processEvents();
    oLogin.adjustSize();
    oLogin.grab().save(sDir + "/login_dialog_not_remembered.png");
    return 0;
}
