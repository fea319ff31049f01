// The editor control on a generated 100,000-line script: opening it and painting the first
// screen, scrolling one page and painting, jumping to the end and painting (which lexes the
// whole script once), and one keystroke at the top with its repaint. Runs on the offscreen
// platform.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "QVEditObjects.h"

namespace {

// The text is built on the first call and kept in a function-local static; later calls return a
// reference to that one string, so the benchmarks share it and must not expect a fresh copy.
const qv::WideString& Script() {
    static const qv::WideString ws = [] {
        const char16_t* aLines[] = {
            u"CREATE TABLE dbo.orders_%",
            u"(",
            u"\torder_id\tint\tNOT NULL CONSTRAINT pk_orders PRIMARY KEY CLUSTERED,",
            u"\tcustomer\tvarchar(40)\tNULL DEFAULT ('UNKNOWN'), -- who ordered",
            u"\tcreated\tdatetime\tNOT NULL DEFAULT (getdate())",
            u")",
            u"/* rows for the report */ select count(*) from sysobjects where name like 'ord%'",
            u"GO",
        };
        qv::WideString wsText;
        for (int i = 0; i < 100000; ++i) {
            // The break goes before every line but the first, so 100,000 lines take 99,999 breaks
            // and the text does not end in an empty line.
            if (i) wsText += u"\r\n";
            // 100,000 is a multiple of 8, so the text is 12,500 whole batches and ends with GO.
            wsText += aLines[i % 8];
        }
        return wsText;
    }();
    return ws;
}

// Rendering into an image draws at once, inside the timed call, instead of waiting for the event
// loop to deliver a paint event.
void Paint(qv::TQVEdit& p_oEdit, QImage& p_oImage) { p_oEdit.viewport()->render(&p_oImage); }

void PrepareEdit(qv::TQVEdit& p_oEdit) {
    p_oEdit.resize(1000, 800);
    p_oEdit.show();
    // Delivers the pending resize and show events, so that the viewport has its final size when
    // the callers size their image by it.
    QApplication::processEvents();
}

void BM_OpenAndFirstPaint(benchmark::State& state) {
    qv::TQVEdit oEdit;
    PrepareEdit(oEdit);
    QImage oImage(oEdit.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        oEdit.SetText(Script());
        Paint(oEdit, oImage);
    }
    state.counters["lines"] = oEdit.LineCount();
}
BENCHMARK(BM_OpenAndFirstPaint)->Unit(benchmark::kMillisecond);

void BM_PageScrollAndPaint(benchmark::State& state) {
    qv::TQVEdit oEdit;
    PrepareEdit(oEdit);
    oEdit.SetText(Script());
    QImage oImage(oEdit.viewport()->size(), QImage::Format_RGB32);
    // Paints once before the loop, so that the work of the first paint is not counted as
    // scrolling.
    Paint(oEdit, oImage);
    for (auto _ : state) {
        // Going back to row 1 past row 90,000 leaves room below for a full page step; at the end
        // of the range the scroll bar would stay put.
        if (oEdit.TopmostYRow() > 90000) oEdit.SetTopmostYRow(1);
        oEdit.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        Paint(oEdit, oImage);
    }
}
BENCHMARK(BM_PageScrollAndPaint)->Unit(benchmark::kMillisecond);

void BM_ScrollToEndAndPaint(benchmark::State& state) {
    qv::TQVEdit oEdit;
    PrepareEdit(oEdit);
    QImage oImage(oEdit.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        // Each jump needs newly set text, since a second jump over the same text would find it
        // already lexed; the reload and first paint are kept off the clock.
        state.PauseTiming();
        oEdit.SetText(Script());
        Paint(oEdit, oImage);
        state.ResumeTiming();
        oEdit.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        Paint(oEdit, oImage);
    }
}
BENCHMARK(BM_ScrollToEndAndPaint)->Unit(benchmark::kMillisecond);

// One typed character at the top of the script, with the repaint it causes.
void BM_KeystrokeAtTopAndPaint(benchmark::State& state) {
    qv::TQVEdit oEdit;
    PrepareEdit(oEdit);
    oEdit.SetText(Script());
    QImage oImage(oEdit.viewport()->size(), QImage::Format_RGB32);
    Paint(oEdit, oImage);
    oEdit.SetCursorPosition(3, 0, true);
    int iTyped = 0;
    for (auto _ : state) {
        QKeyEvent oEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        // sendEvent returns only after the editor has handled the key, so the paint below shows
        // the new character; the event stays owned by this loop.
        QApplication::sendEvent(&oEdit, &oEvent);
        Paint(oEdit, oImage);
        if (++iTyped == 2000) {  // keep the line short
            state.PauseTiming();
            oEdit.SetText(Script());
            oEdit.SetCursorPosition(3, 0, true);
            Paint(oEdit, oImage);
            iTyped = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_KeystrokeAtTopAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Both variables must be set before QApplication is constructed, which loads the platform
    // plugin. The final 0 keeps a value already present in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
    QApplication oApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
