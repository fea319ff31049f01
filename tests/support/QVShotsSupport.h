// What the screenshots programs share: the offscreen platform with the packaged fonts, the
// folder argument, a key store of their own and writing a window's picture.
#pragma once
#include <QApplication>
#include <QFont>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace qv::shots {

// Draws on the offscreen platform with the packaged DejaVu fonts, unless the caller's
// environment chose otherwise. Call before the QApplication is made.
inline void UseOffscreenPlatform() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
}

// The application font the pictures are drawn in.
inline void UsePictureFont(int p_iPointSize = 9) {
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), p_iPointSize));
}

// True when the program was given its folder; otherwise says on stderr how to call it.
inline bool HasFolderArgument(int argc, char** argv, const char* p_sArgument = "FOLDER") {
    if (argc >= 2) return true;
    std::fprintf(stderr, "usage: %s %s\n", argv[0], p_sArgument);
    return false;
}

// Writes the widget as it is drawn now into p_sFile; says on stderr when it cannot.
inline bool WritePicture(QWidget& p_oWidget, const QString& p_sFile) {
    if (p_oWidget.grab().save(p_sFile)) return true;
    std::fprintf(stderr, "cannot write %s\n", p_sFile.toLocal8Bit().constData());
    return false;
}

// A key store of the program's own in a fresh temporary folder, removed with the object, so
// the pictures neither read nor change the user's settings.
class TPrivateRegistry {
public:
    TPrivateRegistry()
        : m_oPath(std::filesystem::temp_directory_path() / ("qvshots-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(m_oPath);
        setenv("QV_REGISTRY_DIR", m_oPath.c_str(), 1);
    }
    ~TPrivateRegistry() {
        std::error_code ec;
        std::filesystem::remove_all(m_oPath, ec);
    }
    TPrivateRegistry(const TPrivateRegistry&) = delete;
    TPrivateRegistry& operator=(const TPrivateRegistry&) = delete;
    const std::filesystem::path& Path() const { return m_oPath; }

private:
    std::filesystem::path m_oPath;
};

}  // namespace qv::shots
