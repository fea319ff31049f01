// The main window's web-update command and its check after the first start.
#include <QListWidget>
#include <QRadioButton>

#include "GuiShellTestSupport.h"
#include "QVKRV_ConfigureWebUpdateForm.h"
#include "QVUpdatePackagesForm.h"

namespace qv {
namespace {

// Runs the main window's web-update command against a list file in a temporary folder, and checks
// the preference question of a first start. The fixture adds nothing of its own: the window, the
// recorded message boxes and the folder come from GuiShellTest. A box is recognised by how its
// text starts, so the two command tests empty m_aBoxes before the command and count afterwards.
// Where work is posted, Settle() has to run before its result is checked.
class WebUpdateCommand : public test::GuiShellTest {};

TEST_F(WebUpdateCommand, TheTestFolderListDecidesWhatTheUserIsTold) {
    const std::string sList = m_oDir.file("software2.xml");
    TfrmMain& oMain = ShowMain({u"qvksva", u"-testupdate", Utf8ToWide(m_oDir.path().string())});
    int iShown = 0;
    // The hook counts the calls that reach the packages form. The counter is not reset between the
    // three commands, so the final 1 covers them all.
    oMain.m_pShowUpdatePackages = [&](TfrmQVUpdatePackages&) { ++iShown; };
    m_aBoxes.clear();
    oMain.actWebUpdateExecute();
    ASSERT_EQ(BoxesStartingWith(QStringLiteral("Unable to retrieve updates - check")).size(), 1u) << "no list";

    test::WriteBytes(sList, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<updates>\r\n</updates>\r\n");
    oMain.actWebUpdateExecute();
    EXPECT_EQ(BoxesStartingWith(QStringLiteral("No updates are available.")).size(), 1u) << "an empty list";

    test::WriteBytes(sList,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<updates>\r\n"
                     "<PRODUCT Name=\"Kestrova\" Description=\"Kestrova 2.4\" MajorVer=\"2\" MinorVer=\"4\" Release=\"0\" "
                     "Build=\"1\" UpdateID=\"0\" UpdateDate=\"2026/12/1\"><FULL fromproductname=\"Kestrova\" "
                     "frommajorver=\"*\" fromminorver=\"*\" fromrelease=\"*\" frombuild=\"*\" fromupdateid=\"*\"/>"
                     "</PRODUCT></updates>\r\n");
    oMain.actWebUpdateExecute();
    EXPECT_EQ(iShown, 1);
    EXPECT_EQ(oMain.UpdatePackagesForm().lstInstalls->count(), 1);
}

TEST_F(WebUpdateCommand, WithoutAnUpdateAddressItSaysSoBeforeTrying) {
    TfrmMain& oMain = ShowMain();
    // This window is started without -testupdate, and the address is emptied before the command
    // runs. The second check below shows that no retrieval failure is reported on top of the
    // missing address.
    AppOptions().SetWebUpdateSiteURL(u"");
    m_aBoxes.clear();
    oMain.actWebUpdateExecute();
    EXPECT_EQ(BoxesStartingWith(QStringLiteral("No update address is set in this build")).size(), 1u);
    EXPECT_TRUE(BoxesStartingWith(QStringLiteral("Unable to retrieve updates")).empty());
}

TEST_F(WebUpdateCommand, TheFirstRunAsksForThePreferenceWithoutBlocking) {
    SetFirstRunDone(false);
    TfrmMain& oMain = ShowMain();
    oMain.PostCheckForUpdates();
    Settle();
    TfrmConfigureWebUpdate* pForm = oMain.ConfigureWebUpdateForm();
    ASSERT_NE(pForm, nullptr);
    EXPECT_TRUE(pForm->radDialup->isChecked()) << "manual is the default";
    pForm->radDisable->setChecked(true);
    pForm->accept();
    Settle();
    EXPECT_EQ(AppOptions().WebUpdateMethod(), wumManual);
    oMain.ApplyWebUpdatePreference(true);
    // The form is still used after accept(): another button is checked on it, and the preference
    // is applied again to take up the new choice.
    pForm->radLAN->setChecked(true);
    oMain.ApplyWebUpdatePreference(true);
    EXPECT_FALSE(AppOptions().WebUpdateUseDialup()) << "automatic: no question before the check";
}

}  // namespace
}  // namespace qv
