// The small controls drawn offscreen: the navigation bar's slide, clicks and arrows, the
// gradient's bands, the check box's pixels, and the labels.
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "LblEffct.h"
#include "QVCaptionPanel.h"
#include "QVControlPaint.h"
#include "QVDisplayCheckBox.h"
#include "QVGradientFill.h"
#include "QVNavigationBar.h"
#include "QVVersion.h"
#include "QVVersionLabel.h"
#include "UrlLabel.h"
#include "lrsbmp32.h"

namespace qv {
namespace {

// Colours compared as the 8-bit RGB values the pictures hold.
QRgb Rgb(const QColor& p_oColor) { return p_oColor.rgb(); }

QImage Render(QWidget& p_oWidget) {
    // Format_RGB32 has no alpha channel and reads back as opaque, so its pixels can be compared
    // directly with the result of Rgb().
    QImage oImage(p_oWidget.size(), QImage::Format_RGB32);
    // An unlikely colour, so a pixel that the widget failed to paint doesn't match an expected one
    // by chance.
    oImage.fill(QColor(1, 2, 3));
    // Passing DrawChildren alone leaves out DrawWindowBackground, so Qt doesn't fill in the
    // background and the picture holds what the widget paints itself.
    p_oWidget.render(&oImage, QPoint(), QRegion(), QWidget::DrawChildren);
    return oImage;
}

// Section numbers in titles and keys start at 1 and icon numbers at 0, so the first icon of the
// first section has the key "key1.0". The click test relies on these keys.
void Fill(TQVNavigationBar& p_oBar, int p_iSections, int p_iIcons) {
    for (int s = 0; s < p_iSections; ++s) {
        auto oSection = std::make_unique<TQVNavigationBarSection>(&p_oBar);
        oSection->SetTitle(u"Section " + IntToWide(s + 1));
        for (int i = 0; i < p_iIcons; ++i)
            oSection->AddIcon(std::make_unique<TQVNavigationBarItem>(0, u"Icon " + IntToWide(i),
                                                                     u"key" + IntToWide(s + 1) + u"." + IntToWide(i)));
        // The bar's section list takes over ownership, so oSection is empty after this line.
        p_oBar.Sections().Add(std::move(oSection));
    }
}

TEST(NavigationBarWidget, TheSlideRunsOnATimerAndEndsAtTheSection) {
    for (TQVNavBarScrollType kType : {nbstSmooth, nbstTrail}) {
        TQVNavigationBar oBar;
        Fill(oBar, 4, 2);
        oBar.SetScrollType(kType);
        oBar.SetDisplayedSection(3);  // not shown yet: at once
        EXPECT_EQ(oBar.DisplayedSection(), 3);
        oBar.show();
        // Only a bar that is on screen slides; a hidden one switches at once, as above. The wait
        // therefore has to come before the next request.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&oBar));

        oBar.SetDisplayedSection(1);
        // The setter returns at once; the timer moves the title bars.
        EXPECT_TRUE(oBar.Animating());
        // The displayed section changes only when the slide ends, so during it the old number is
        // still reported.
        EXPECT_EQ(oBar.DisplayedSection(), 3);
        // qWaitFor runs the event loop, without which the timer would never fire. The 2000 ms are
        // an upper limit, not the expected length of the slide.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !oBar.Animating(); }, 2000));
        EXPECT_EQ(oBar.DisplayedSection(), 1);

        // Up again, and a second request in the middle of a slide ends the first.
        oBar.SetDisplayedSection(4);
        // This arrives while the slide to section 4 is under way. The bar must come to rest at 2,
        // the later request.
        oBar.SetDisplayedSection(2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !oBar.Animating(); }, 2000));
        EXPECT_EQ(oBar.DisplayedSection(), 2);
    }
}

TEST(NavigationBarWidget, ClicksOnTitleBarsIconsAndArrows) {
    TQVNavigationBar oBar;
    // Without a slide a click on a title bar takes effect at once, so the checks need no waiting.
    oBar.SetScrollType(nbstNone);
    Fill(oBar, 3, 4);
    QSignalSpy oKeys(&oBar, &TQVNavigationBar::IconClick);
    // Section 1 open: bars at 0, 159, 179; the body rows 20 to 158 show icons 0 and 1 and the
    // top of 2, so the down arrow stands at (80, 139).
    QTest::mouseClick(&oBar, Qt::LeftButton, {}, QPoint(50, 40));
    ASSERT_EQ(oKeys.count(), 1);
    // takeFirst also removes the signal from the spy, so the count of 0 after the next click means
    // that this click sent nothing.
    EXPECT_EQ(oKeys.takeFirst().at(0).toString(), QStringLiteral("key1.0"));
    QTest::mouseClick(&oBar, Qt::LeftButton, {}, QPoint(10, 40));  // beside the icon
    EXPECT_EQ(oKeys.count(), 0);

    Render(oBar);
    // The arrow's corner is at (80, 139), so this point lies 8 pixels right of it and 7 below,
    // inside the arrow.
    QTest::mouseClick(&oBar, Qt::LeftButton, {}, QPoint(88, 146));
    EXPECT_EQ(oBar.Sections().GetSection(0)->TopIconIndex(), 1);
    // The same point as the first click now hits icon 1, because the body has scrolled by one
    // icon.
    QTest::mouseClick(&oBar, Qt::LeftButton, {}, QPoint(50, 40));
    EXPECT_EQ(oKeys.takeFirst().at(0).toString(), QStringLiteral("key1.1"));
    Render(oBar);
    QTest::mouseClick(&oBar, Qt::LeftButton, {}, QPoint(88, 30));  // the up arrow
    EXPECT_EQ(oBar.Sections().GetSection(0)->TopIconIndex(), 0);

    // The third title bar starts at 179 and is 20 high, so y = 185 falls on it.
    QTest::mouseClick(&oBar, Qt::LeftButton, {}, QPoint(50, 185));
    EXPECT_EQ(oBar.DisplayedSection(), 3);
    // With section 3 open the bars of all three sections are stacked at the top, at 0, 20 and 40,
    // so y = 25 now hits the second bar, where section 1 had its icons before.
    QTest::mouseClick(&oBar, Qt::LeftButton, {}, QPoint(50, 25));
    EXPECT_EQ(oBar.DisplayedSection(), 2);
}

TEST(NavigationBarWidget, NoSectionsShowOnlyTheEmptyBody) {
    TQVNavigationBar oBar;
    oBar.SetDisplayedSection(2);
    // Section numbers start at 1, and a number beyond the sections present is not taken over, so
    // an empty bar still reports 1.
    EXPECT_EQ(oBar.DisplayedSection(), 1);
    const QImage oImage = Render(oBar);
    const QColor oShadow = ToQColor(clBtnShadow, oBar.palette());
    EXPECT_EQ(oImage.pixel(50, 100), Rgb(oShadow));
    EXPECT_EQ(oImage.pixel(1, 50), Rgb(ToQColor(clWindowText, oBar.palette())));
}

TEST(GradientFillWidget, BandsOfTheOptionsDialogTitle) {
    TQVGradientFill oTitle;
    oTitle.resize(470, 15);
    oTitle.SetFill(qvgftLeftToRight);
    oTitle.SetColour1(clBtnShadow);
    oTitle.SetColour2(clBtnFace);
    const QImage oImage = Render(oTitle);
    // The expected bands come from the same function the arithmetic tests check, with the system
    // colours resolved through the widget's palette. What is tested here is that each band is
    // painted in its place.
    const auto aBands = GradientBands(qvgftLeftToRight, ResolveColor(clBtnShadow, oTitle.palette()),
                                      ResolveColor(clBtnFace, oTitle.palette()), 470, 15);
    ASSERT_EQ(aBands.size(), 118u);
    for (const auto& k : aBands) {
        if (k.Rect.Left >= 470) continue;
        EXPECT_EQ(oImage.pixel(k.Rect.Left, 7), Rgb(RGBToQColor(k.Color))) << k.Rect.Left;
        // The last band runs from 468 to 472, so its right side is limited to the widget's width;
        // its last visible pixel is at 469.
        EXPECT_EQ(oImage.pixel(std::min(k.Rect.Right, 470) - 1, 14), Rgb(RGBToQColor(k.Color))) << k.Rect.Left;
    }
    // Same colours: one solid fill, whatever the kind.
    oTitle.SetColour1(0x123456);
    oTitle.SetColour2(0x123456);
    // A two-way kind would normally put Colour2 in the middle, but with equal colours the fill
    // must stay solid.
    oTitle.SetFill(qvgftTopToBottomIn);
    const QImage oSolid = Render(oTitle);
    EXPECT_EQ(oSolid.pixel(0, 0), Rgb(RGBToQColor(0x123456)));
    EXPECT_EQ(oSolid.pixel(469, 14), Rgb(RGBToQColor(0x123456)));
}

TEST(DisplayCheckBoxWidget, GlyphPixelsAndTransparency) {
    QWidget oParent;
    oParent.resize(40, 20);
    QPalette oPalette = oParent.palette();
    oPalette.setColor(QPalette::Window, QColor(10, 200, 30));
    oParent.setPalette(oPalette);
    // The parent paints its own green background, which the transparent box has to let through at
    // the end of the test.
    oParent.setAutoFillBackground(true);
    TQVDisplayCheckBox oBox(&oParent);
    oBox.SetColor(0x00FF00FF);  // magenta, to tell the fill from the parent
    for (TCheckedState kState : {csChecked, csUnchecked, csUnknown}) {
        oBox.SetCheckedState(kState);
        const QImage oImage = Render(oBox);
        const TQVPixelSet oGlyph = PolylinePixels(CheckBoxGlyphLines(kState));
        const QColor oText = ToQColor(clWindowText, oBox.palette());
        // Only the inside, 1 to 11, is compared, as 0 and 12 belong to the frame. Comparing the
        // two conditions for equality checks both ways: each glyph pixel has the text colour and
        // no other inner pixel has it.
        for (int y = 1; y < 12; ++y)
            for (int x = 1; x < 12; ++x)
                EXPECT_EQ(oImage.pixel(x, y) == Rgb(oText), oGlyph.count({x, y}) == 1) << x << "," << y;
        EXPECT_EQ(oImage.pixel(0, 0), Rgb(ToQColor(clBtnShadow, oBox.palette())));
        EXPECT_EQ(oImage.pixel(12, 12), Rgb(ToQColor(clWindow, oBox.palette())));
        // No glyph reaches (1, 1), so the fill shows there in every state.
        EXPECT_EQ(oImage.pixel(1, 1), Rgb(QColor(255, 0, 255)));
    }
    oBox.SetTransparent(true);
    QImage oWhole(oParent.size(), QImage::Format_RGB32);
    // The parent is rendered instead of the box, since the box alone would have nothing behind it
    // to show. The box sits at the parent's origin, so (1, 1) is the same point in both.
    oParent.render(&oWhole);
    EXPECT_EQ(oWhole.pixel(1, 1), Rgb(QColor(10, 200, 30)));
}

TEST(DisplayCheckBoxWidget, DisabledCaptionIsEmbossed) {
    TQVDisplayCheckBox oBox;
    oBox.resize(120, 16);
    oBox.SetCaption(QStringLiteral("MSI Installer"));
    // Counting starts at x = 18, where the caption's rectangle begins, so the colours of the box
    // and its frame don't enter the count.
    auto count = [](const QImage& i, const QColor& c) {
        int n = 0;
        for (int y = 0; y < i.height(); ++y)
            for (int x = 18; x < i.width(); ++x) n += i.pixel(x, y) == Rgb(c);
        return n;
    };
    const QColor oLight = ToQColor(clBtnHighlight, oBox.palette());
    // The enabled caption must have no highlight pixel at all; otherwise the count after disabling
    // would prove nothing.
    EXPECT_EQ(count(Render(oBox), oLight), 0);
    oBox.setEnabled(false);
    const QImage oDisabled = Render(oBox);
    // Embossing draws the text in two colours, a highlight and a shadow, so both must turn up in
    // the caption's area.
    EXPECT_GT(count(oDisabled, oLight), 0);
    EXPECT_GT(count(oDisabled, ToQColor(clBtnShadow, oBox.palette())), 10);
}

// The highest contrast between the background pixel and any pixel of the area: a caption's
// solid glyph cores carry its full colour.
double BestContrastIn(const QImage& p_oImage, const QRect& p_oArea, QRgb p_kBack) {
    // A colour against itself has a ratio of 1, the lowest there is, so that is the starting
    // value. QRect's bottom() and right() are the last row and column inside the area, hence the
    // <= in the loops.
    double d = 1;
    for (int y = p_oArea.top(); y <= p_oArea.bottom(); ++y)
        for (int x = p_oArea.left(); x <= p_oArea.right(); ++x)
            d = std::max(d, ContrastRatio(QColor(p_oImage.pixel(x, y)), QColor(p_kBack)));
    return d;
}

TEST(NavigationBarWidget, IconCaptionsReadAtWcagAAContrastOnTheSectionColour) {
    // White captions on the mid-grey button shadow gave about 2.6 to 1.
    for (TColor kSection : {clBtnShadow, TColor(0x00C08080), TColor(0x0080C0C0)}) {
        TQVNavigationBar oBar;
        // Higher than the default, so that the point (5, 300) sampled below shows the section's
        // background.
        oBar.resize(150, 400);
        Fill(oBar, 1, 3);
        oBar.Sections().GetSection(0)->SetColor(kSection);
        const QImage oImage = Render(oBar);
        // The background is read from the picture because the bar may draw it darker or lighter
        // than the colour set; contrast must be measured against what is really painted.
        const QRgb kBack = oImage.pixel(5, 300);
        const QColor oSection = ToQColor(kSection, oBar.palette());
        // Rounding to 8-bit channels can turn the hue slightly, hence the tolerance of 3 degrees.
        // Qt reports hue -1 for a grey.
        EXPECT_NEAR(QColor(kBack).hslHue(), oSection.hslHue(), 3) << std::hex << kSection << ": the hue is kept";
        const TQVNavBarMetrics kMetrics;  // the bar draws with the default metrics
        const int iTop = kMetrics.SectionBarHeight + kMetrics.TopGap + 38;
        // One text line in height, placed where the first icon's caption stands. It follows the
        // metrics, so a change of bar height or gap moves it along, while the 38 is fixed here.
        const QRect oCaption(10, iTop, 130, oBar.fontMetrics().height());
        // 4.5 to 1 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(BestContrastIn(oImage, oCaption, kBack), 4.5) << std::hex << kSection;
    }
    // The rule itself: a pair that reaches it already is left alone.
    EXPECT_EQ(BackgroundForContrast(QColor(0, 0, 128), Qt::white), QColor(0, 0, 128));
    // The background moves away from the text colour: grey 160 has about 2.6 to 1 against white
    // and must get darker, while grey 90 has about 3 to 1 against black and must get lighter.
    EXPECT_GE(ContrastRatio(BackgroundForContrast(QColor(160, 160, 160), Qt::white), Qt::white), 4.5);
    EXPECT_GE(ContrastRatio(BackgroundForContrast(QColor(90, 90, 90), Qt::black), Qt::black), 4.5);
}

TEST(CaptionPanelWidget, CaptionRightAlignedAndRightEdgeBlends) {
    TQVCaptionPanel oPanel;
    oPanel.resize(120, 21);
    // The panel is asked for left alignment on purpose: the caption must stand on the right all
    // the same, beyond the middle at x = 60.
    oPanel.SetAlignment(taLeftJustify);
    oPanel.SetCaption(QStringLiteral("Name"));
    const QImage oImage = Render(oPanel);
    const QColor oFace = ToQColor(clBtnFace, oPanel.palette());
    // Starts at the width so that any pixel found lowers it. The search leaves out the outermost
    // rows and columns, whose edge lines would otherwise count as text.
    int iLeftmostText = oImage.width();
    for (int y = 0; y < oImage.height(); ++y)
        for (int x = 1; x < oImage.width() - 1; ++x)
            if (oImage.pixel(x, y) != Rgb(oFace) && y > 0 && y < 20) iLeftmostText = std::min(iLeftmostText, x);
    EXPECT_GT(iLeftmostText, 60);
    EXPECT_EQ(oImage.pixel(0, 10), Rgb(ToQColor(clBtnShadow, oPanel.palette())));
    EXPECT_EQ(oImage.pixel(119, 10), Rgb(oFace));  // no right edge
    EXPECT_EQ(oImage.pixel(60, 20), Rgb(ToQColor(clBtnHighlight, oPanel.palette())));
}

TEST(LabelWidgets, VersionLabelShowsTheBuildsVersion) {
    TQVVersionLabel oLabel;
    // Built from the build's version macros with the same rule as the default format, which drops
    // zero parts, so the test holds for any version.
    QString sExpected = QStringLiteral("Version %1.%2").arg(QV_VERSION_MAJOR).arg(QV_VERSION_MINOR);
    if (QV_VERSION_RELEASE != 0) sExpected += QStringLiteral(" Release %1").arg(QV_VERSION_RELEASE);
    if (QV_VERSION_BUILD != 0) sExpected += QStringLiteral(" Build %1").arg(QV_VERSION_BUILD);
    EXPECT_EQ(oLabel.text(), sExpected);
    oLabel.SetDisplayFormat(ldfShowOnlyVersion);
    EXPECT_EQ(oLabel.text(), QStringLiteral("%1.%2.%3.%4")
                                 .arg(QV_VERSION_MAJOR)
                                 .arg(QV_VERSION_MINOR)
                                 .arg(QV_VERSION_RELEASE)
                                 .arg(QV_VERSION_BUILD));
    // Fixed numbers cover a release and a build other than zero, whatever the build's own version
    // is.
    oLabel.SetVersion({2, 3, 6, 965});
    oLabel.SetDisplayFormat(ldfIncludeRevision);
    EXPECT_EQ(oLabel.text(), QStringLiteral("Version 2.3.6 Build 965"));
}

TEST(LabelWidgets, UrlLabelOpensOnlyWebAndMailAddresses) {
    TUrlLabel oLabel;
    oLabel.resize(150, 20);
    std::vector<std::string> aOpened;
    // The opener stands in for the real one: it records the target, so the test starts no browser
    // or mail program.
    oLabel.SetOpener([&](const std::string& s) {
        aOpened.push_back(s);
        return true;
    });
    oLabel.setText(QStringLiteral(" http://www.example.org "));
    QTest::mouseClick(&oLabel, Qt::LeftButton, {}, QPoint(10, 10));
    // The caption still holds the web address, so the second entry in the list shows that a set
    // URL goes before it.
    oLabel.SetURL(QStringLiteral("mailto:support@example.org"));
    QTest::mouseClick(&oLabel, Qt::LeftButton, {}, QPoint(10, 10));
    oLabel.SetURL(QStringLiteral("/usr/bin/xterm"));
    QTest::mouseClick(&oLabel, Qt::LeftButton, {}, QPoint(10, 10));
    // Three clicks but two entries: for the plain path the opener was not called at all.
    EXPECT_EQ(aOpened, (std::vector<std::string>{"http://www.example.org", "mailto:support@example.org"}));
    EXPECT_TRUE(oLabel.font().underline());
}

TEST(LabelWidgets, EffectLabelCopiesAndButtonPress) {
    TLabelEffect oLabel;
    oLabel.resize(200, 40);
    oLabel.SetCaption(QStringLiteral("Kestrova"));
    oLabel.SetTransparent(false);
    const QImage oImage = Render(oLabel);
    // Searches the picture taken above, so later changes to the label don't affect it.
    auto has = [&](const QColor& c) {
        for (int y = 0; y < oImage.height(); ++y)
            for (int x = 0; x < oImage.width(); ++x)
                if (oImage.pixel(x, y) == Rgb(c)) return true;
        return false;
    };
    EXPECT_TRUE(has(Qt::white));
    EXPECT_TRUE(has(Qt::black));
    EXPECT_TRUE(has(QColor(128, 128, 128)));

    oLabel.SetAsButton(true);
    QTest::mousePress(&oLabel, Qt::LeftButton, {}, QPoint(5, 5));
    // The pressed look is the sunken style. This works because sunken keeps the button setting, so
    // the release can bring back the raised style.
    EXPECT_EQ(oLabel.Style().EffectStyle(), esSunken);
    QTest::mouseRelease(&oLabel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(oLabel.Style().EffectStyle(), esRaised);
    oLabel.SetAngle(90);
    oLabel.SetAlignment(taCenter);
    // Text at 90 degrees forces left alignment, so the request for centring has no effect.
    EXPECT_EQ(oLabel.Alignment(), taLeftJustify);
}

TEST(LabelWidgets, TransparentBitmap) {
    QImage oPicture(4, 3, QImage::Format_RGB32);
    oPicture.fill(QColor(255, 0, 0));
    // One blue pixel on red, so that the test can tell replaced pixels from kept ones.
    oPicture.setPixelColor(1, 1, QColor(0, 0, 255));
    TTransparentBmp oBmp;
    oBmp.SetBitMap(oPicture);
    EXPECT_EQ(oBmp.size(), QSize(4, 3));
    oBmp.SetColor(0x00FF00);
    // No transparent colour has been chosen yet, so the red is drawn as it is and the green fill
    // doesn't show.
    EXPECT_EQ(Render(oBmp).pixelColor(0, 0), QColor(255, 0, 0));
    oBmp.SetTransparentColor(0x0000FF);  // red as 0x00BBGGRR
    const QImage oImage = Render(oBmp);
    // Red pixels now give way to the fill colour, while the blue one stays.
    EXPECT_EQ(oImage.pixel(0, 0), Rgb(QColor(0, 255, 0)));
    EXPECT_EQ(oImage.pixel(1, 1), Rgb(QColor(0, 0, 255)));
    oBmp.SetBitMap(QImage());
    // Without a picture the control falls back to 32 x 32 and shows white, though its fill colour
    // is still green.
    EXPECT_EQ(oBmp.size(), QSize(32, 32));
    EXPECT_EQ(Render(oBmp).pixelColor(5, 5), QColor(Qt::white));
}

}  // namespace
}  // namespace qv
