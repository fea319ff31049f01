// Opens the text comparison window on two files on the offscreen platform and measures what
// a user waits for: the comparison with the first painting of the grid and overview, then
// paging through the rows (each page drawn) and jumping to the next difference.
//   text_compare_window_bench A B
// Prints: open_ms=N page_avg_ms=N page_max_ms=N next_difference_ms=N rows=N
#include <QApplication>
#include <QFont>
#include <QScrollBar>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "QVKRV_TextCompareForm.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration p_k) { return std::chrono::duration<double, std::milli>(p_k).count(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: text_compare_window_bench A B\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
    QApplication oApp(argc, argv);
    const QTemporaryDir oKeys;  // the window's position stays out of the user's key store
    setenv("QV_REGISTRY_DIR", oKeys.path().toUtf8().constData(), 1);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    qv::TfrmTextCompare oForm;
    oForm.resize(1000, 700);
    oForm.show();
    QApplication::processEvents();

    const Clock::time_point t0 = Clock::now();
    oForm.CompareTextFiles(qv::Utf8ToWide(argv[1]), qv::Utf8ToWide(argv[2]), true);
    oForm.grab();  // the first painting: grid rows and the overview image
    const double fOpen = Ms(Clock::now() - t0);

    const int iRows = oForm.Model().rowCount();
    const int iPage = oForm.VisibleRows();
    double fTotal = 0, fMax = 0;
    int iPages = 0;
    for (int iTop = 0; iTop < iRows && iPages < 400; iTop += std::max(1, iRows / 400), ++iPages) {
        const Clock::time_point t = Clock::now();
        oForm.SetTopDataRow(iTop);
        oForm.Grid().viewport()->grab();
        oForm.Overview().grab();
        const double f = Ms(Clock::now() - t);
        fTotal += f;
        fMax = std::max(fMax, f);
    }
    const Clock::time_point t1 = Clock::now();
    oForm.GoToNextDifference(oForm.SelectedDataRow());
    oForm.grab();
    const double fNext = Ms(Clock::now() - t1);
    std::printf("open_ms=%.0f page_avg_ms=%.1f page_max_ms=%.1f next_difference_ms=%.1f rows=%d page_rows=%d\n", fOpen,
                iPages ? fTotal / iPages : 0.0, fMax, fNext, iRows, iPage);
    return 0;
}
