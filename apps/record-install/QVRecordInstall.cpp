// Records an installation in the machine's key store, as a product's installer does: the
// folder the programs were installed to (where the updater puts the files of a release) and,
// when the updater was installed too, its path (where the main program starts it).
//
// qv_record_install KEY-STORE-FOLDER PRODUCT INSTALL-FOLDER [UPDATER-PATH]
// writes KEY-STORE-FOLDER/HKEY_LOCAL_MACHINE.reg, keeping every other value in it.
#include <cstdlib>
#include <iostream>

#include "QVKeyStore.h"

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::cerr << "usage: qv_record_install KEY-STORE-FOLDER PRODUCT INSTALL-FOLDER [UPDATER-PATH]\n";
        return 2;
    }
    // The key store keeps both hives in the folder this variable names.
    ::setenv("QV_REGISTRY_DIR", argv[1], 1);
    try {
        qv::TKeyStore oStore;
        oStore.SetRootKey(qv::TKeyStoreRoot::ksrLocalMachine);
        if (argc == 5) {
            oStore.OpenKey(u"\\Software\\Quorvane\\QVUpdate", true);
            oStore.WriteString(u"QVUpdateEXEPath", qv::Utf8ToWide(argv[4]));
        }
        oStore.OpenKey(u"\\Software\\Quorvane\\QVUpdate\\Apps", true);
        oStore.WriteString(qv::Utf8ToWide(argv[2]) + u"_InstallPath", qv::Utf8ToWide(argv[3]));
    } catch (const std::exception& e) {
        std::cerr << "qv_record_install: error: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
