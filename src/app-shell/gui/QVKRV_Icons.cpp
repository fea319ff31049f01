#include "QVKRV_Icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

constexpr int c_iSize = 16;

QPixmap Blank(int p_iSize = c_iSize) {
    QPixmap o(p_iSize, p_iSize);
    o.fill(Qt::transparent);
    return o;
}

void Glyph(QPainter& p_oPainter, const QRectF& p_oRect, const QString& p_sText, const QColor& p_oColor,
           qreal p_dPixelSize, bool p_bBold = true) {
    QFont oFont(QStringLiteral("DejaVu Sans"));
    oFont.setPixelSize(static_cast<int>(p_dPixelSize));
    oFont.setBold(p_bBold);
    p_oPainter.setFont(oFont);
    p_oPainter.setPen(p_oColor);
    p_oPainter.drawText(p_oRect, Qt::AlignCenter, p_sText);
}

// A round badge with a short glyph: the state images.
QPixmap Badge(const QColor& p_oFill, const QString& p_sText, qreal p_dTextSize = 11) {
    QPixmap o = Blank();
    QPainter oPainter(&o);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setPen(QPen(p_oFill.darker(140), 1));
    oPainter.setBrush(p_oFill);
    oPainter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    Glyph(oPainter, QRectF(0, 0, 16, 16), p_sText, Qt::white, p_dTextSize);
    return o;
}

// An arrow from one document to the other: the source-and-target sets' missing and extra.
QPixmap SideArrow(const QColor& p_oColor, bool p_bToRight) {
    QPixmap o = Blank();
    QPainter oPainter(&o);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setPen(QPen(p_oColor.darker(140), 1));
    oPainter.setBrush(p_oColor);
    QPainterPath oPath;
    if (p_bToRight) {
        oPath.moveTo(1.5, 5.5);
        oPath.lineTo(8.5, 5.5);
        oPath.lineTo(8.5, 2);
        oPath.lineTo(14.5, 8);
        oPath.lineTo(8.5, 14);
        oPath.lineTo(8.5, 10.5);
        oPath.lineTo(1.5, 10.5);
    } else {
        oPath.moveTo(14.5, 5.5);
        oPath.lineTo(7.5, 5.5);
        oPath.lineTo(7.5, 2);
        oPath.lineTo(1.5, 8);
        oPath.lineTo(7.5, 14);
        oPath.lineTo(7.5, 10.5);
        oPath.lineTo(14.5, 10.5);
    }
    oPath.closeSubpath();
    oPainter.drawPath(oPath);
    return o;
}

QColor Dim(const QColor& p_oColor, bool p_bDim) {
    if (!p_bDim) return p_oColor;
    return QColor::fromHsv(p_oColor.hsvHue(), p_oColor.hsvSaturation() / 2, std::min(255, p_oColor.value() + 40));
}

// A sheet of paper with a folded corner, the base of several action glyphs.
void Sheet(QPainter& p_oPainter, const QRectF& p_oRect, const QColor& p_oFill = QColor(0xFA, 0xFA, 0xFA)) {
    QPainterPath oPath;
    const qreal f = 4;
    oPath.moveTo(p_oRect.topLeft());
    oPath.lineTo(p_oRect.right() - f, p_oRect.top());
    oPath.lineTo(p_oRect.right(), p_oRect.top() + f);
    oPath.lineTo(p_oRect.bottomRight());
    oPath.lineTo(p_oRect.bottomLeft());
    oPath.closeSubpath();
    p_oPainter.setPen(QPen(QColor(0x55, 0x5F, 0x6B), 1));
    p_oPainter.setBrush(p_oFill);
    p_oPainter.drawPath(oPath);
}

void Lines(QPainter& p_oPainter, const QRectF& p_oRect, int p_iCount, const QColor& p_oColor) {
    p_oPainter.setPen(QPen(p_oColor, 1));
    for (int i = 0; i < p_iCount; ++i) {
        const qreal y = p_oRect.top() + 4 + i * 3;
        if (y > p_oRect.bottom() - 2) break;
        p_oPainter.drawLine(QPointF(p_oRect.left() + 2.5, y), QPointF(p_oRect.right() - 2.5, y));
    }
}

QPixmap PaintAction(TQVActionGlyph p_kGlyph, int s) {
    const QColor oBadgeBlue(0x2F, 0x6D, 0xB5);
    if (p_kGlyph == agHelp) return Badge(oBadgeBlue, QStringLiteral("?")).scaled(s, s, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (p_kGlyph == agAbout) return Badge(oBadgeBlue, QStringLiteral("i")).scaled(s, s, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (p_kGlyph == agOnlyDifferent)
        return Badge(QColor(0xC0, 0x39, 0x2B), QStringLiteral("≠")).scaled(s, s, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap o = Blank(s);
    QPainter oPainter(&o);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.scale(s / 16.0, s / 16.0);
    const QColor oBlue(0x2F, 0x6D, 0xB5), oGreen(0x2E, 0x8B, 0x3E), oRed(0xC0, 0x39, 0x2B), oAmber(0xD9, 0x8C, 0x1F);
    const QColor oGrey(0x55, 0x5F, 0x6B);
    switch (p_kGlyph) {
        case agNew:
            Sheet(oPainter, QRectF(3.5, 1.5, 9, 13));
            Glyph(oPainter, QRectF(6, 6, 10, 10), QStringLiteral("+"), oGreen, 10);
            break;
        case agOpen: {
            oPainter.setPen(QPen(QColor(0x9A, 0x6A, 0x12), 1));
            oPainter.setBrush(QColor(0xF2, 0xC1, 0x4E));
            oPainter.drawRect(QRectF(1.5, 4.5, 12, 9));
            oPainter.setBrush(QColor(0xF7, 0xD7, 0x7E));
            QPainterPath oFlap;
            oFlap.moveTo(3.5, 7.5);
            oFlap.lineTo(15.5, 7.5);
            oFlap.lineTo(13.5, 13.5);
            oFlap.lineTo(1.5, 13.5);
            oFlap.closeSubpath();
            oPainter.drawPath(oFlap);
            break;
        }
        case agSave:
        case agSaveAs:
            oPainter.setPen(QPen(QColor(0x1E, 0x3A, 0x5F), 1));
            oPainter.setBrush(oBlue);
            oPainter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
            oPainter.setBrush(Qt::white);
            oPainter.drawRect(QRectF(4.5, 1.5, 7, 5));
            oPainter.setBrush(QColor(0xD8, 0xE2, 0xEE));
            oPainter.drawRect(QRectF(3.5, 9.5, 9, 5));
            if (p_kGlyph == agSaveAs) Glyph(oPainter, QRectF(7, 7, 9, 9), QStringLiteral("…"), oRed, 9);
            break;
        case agClose:
            Sheet(oPainter, QRectF(3.5, 1.5, 9, 13));
            Glyph(oPainter, QRectF(5, 5, 11, 11), QStringLiteral("×"), oRed, 11);
            break;
        case agCompare:
            Sheet(oPainter, QRectF(0.5, 1.5, 7, 10), QColor(0xE3, 0xEE, 0xFA));
            Sheet(oPainter, QRectF(8.5, 4.5, 7, 10), QColor(0xFA, 0xEB, 0xD9));
            Lines(oPainter, QRectF(0.5, 1.5, 7, 10), 3, oBlue);
            Lines(oPainter, QRectF(8.5, 4.5, 7, 10), 3, oAmber);
            break;
        case agExit:
            oPainter.setPen(QPen(oGrey, 1));
            oPainter.setBrush(QColor(0xEE, 0xEE, 0xEE));
            oPainter.drawRect(QRectF(2.5, 1.5, 8, 13));
            Glyph(oPainter, QRectF(6, 3, 10, 10), QStringLiteral("→"), oRed, 10);
            break;
        case agSwitch:
            Glyph(oPainter, QRectF(0, -2, 16, 12), QStringLiteral("→"), oBlue, 11);
            Glyph(oPainter, QRectF(0, 5, 16, 12), QStringLiteral("←"), oAmber, 11);
            break;
        case agBrowseScript:
            Sheet(oPainter, QRectF(3.5, 1.5, 9, 13));
            Lines(oPainter, QRectF(3.5, 1.5, 9, 13), 4, oBlue);
            break;
        case agBrowseDatabase:
        case agMakeTargetLikeSource: {
            const qreal x = p_kGlyph == agMakeTargetLikeSource ? 5.5 : 3.5;
            oPainter.setPen(QPen(QColor(0x3A, 0x4A, 0x5A), 1));
            oPainter.setBrush(QColor(0xC9, 0xD6, 0xE3));
            oPainter.drawRect(QRectF(x, 4, 9, 9));
            oPainter.drawEllipse(QRectF(x, 11, 9, 3.5));
            oPainter.setBrush(QColor(0xE4, 0xEC, 0xF3));
            oPainter.drawEllipse(QRectF(x, 2, 9, 3.5));
            if (p_kGlyph == agMakeTargetLikeSource) Glyph(oPainter, QRectF(-2, 3, 10, 10), QStringLiteral("→"), oGreen, 10);
            break;
        }
        case agPreview:
            Sheet(oPainter, QRectF(1.5, 1.5, 9, 12));
            Lines(oPainter, QRectF(1.5, 1.5, 9, 12), 3, oGrey);
            oPainter.setPen(QPen(oBlue, 1.6));
            oPainter.setBrush(QColor(255, 255, 255, 160));
            oPainter.drawEllipse(QRectF(7, 7, 5.5, 5.5));
            oPainter.drawLine(QPointF(12, 12), QPointF(15, 15));
            break;
        case agCompareText:
            Sheet(oPainter, QRectF(0.5, 1.5, 7, 13));
            Sheet(oPainter, QRectF(8.5, 1.5, 7, 13));
            oPainter.fillRect(QRectF(1.5, 7, 5, 2), QColor(0xF3, 0xB0, 0xA8));
            oPainter.fillRect(QRectF(9.5, 7, 5, 2), QColor(0xA8, 0xD8, 0xB0));
            break;
        case agViewFile:
            // An eye over a sheet: look at the file.
            Sheet(oPainter, QRectF(3.5, 1.5, 9, 13));
            oPainter.setPen(QPen(oBlue.darker(120), 1.2));
            oPainter.setBrush(Qt::white);
            {
                QPainterPath oEye;
                oEye.moveTo(1, 9);
                oEye.quadTo(8, 2, 15, 9);
                oEye.quadTo(8, 16, 1, 9);
                oPainter.drawPath(oEye);
            }
            oPainter.setBrush(oBlue);
            oPainter.drawEllipse(QRectF(6, 7, 4, 4));
            break;
        case agReports:
            Sheet(oPainter, QRectF(3.5, 1.5, 9, 13));
            oPainter.fillRect(QRectF(5, 9, 1.8, 4), oBlue);
            oPainter.fillRect(QRectF(7.4, 6, 1.8, 7), oGreen);
            oPainter.fillRect(QRectF(9.8, 8, 1.8, 5), oAmber);
            break;
        case agOptions:
        case agProjectOptions: {
            oPainter.setPen(QPen(oGrey, 2.2));
            for (int i = 0; i < 4; ++i) {
                oPainter.save();
                oPainter.translate(8, 8);
                oPainter.rotate(45.0 * i);
                oPainter.drawLine(QPointF(-6.5, 0), QPointF(6.5, 0));
                oPainter.restore();
            }
            oPainter.setPen(QPen(oGrey, 1));
            oPainter.setBrush(p_kGlyph == agOptions ? QColor(0xDD, 0xDD, 0xDD) : QColor(0xF2, 0xC1, 0x4E));
            oPainter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
            oPainter.setBrush(Qt::white);
            oPainter.drawEllipse(QRectF(6, 6, 4, 4));
            break;
        }
        case agHelp:
        case agAbout:
        case agOnlyDifferent: break;  // badges, drawn above
        case agContextHelp:
            oPainter.setPen(QPen(Qt::black, 1));
            oPainter.setBrush(Qt::white);
            {
                QPainterPath oArrow;
                oArrow.moveTo(1.5, 1.5);
                oArrow.lineTo(1.5, 12);
                oArrow.lineTo(4, 9.5);
                oArrow.lineTo(6, 13.5);
                oArrow.lineTo(7.5, 12.5);
                oArrow.lineTo(5.5, 8.7);
                oArrow.lineTo(9, 8.7);
                oArrow.closeSubpath();
                oPainter.drawPath(oArrow);
            }
            Glyph(oPainter, QRectF(7, 0, 9, 12), QStringLiteral("?"), oBlue, 11);
            break;
        case agWebUpdate:
            oPainter.setPen(QPen(oBlue, 1));
            oPainter.setBrush(QColor(0xD6, 0xE8, 0xF8));
            oPainter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            oPainter.setBrush(Qt::NoBrush);
            oPainter.drawEllipse(QRectF(5, 1.5, 6, 13));
            oPainter.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
            break;
        case agFeedback: {
            oPainter.setPen(QPen(oGreen.darker(130), 1));
            oPainter.setBrush(QColor(0xDD, 0xF1, 0xDD));
            QPainterPath oBubble;
            oBubble.addRoundedRect(QRectF(1.5, 2.5, 13, 9), 3, 3);
            oBubble.moveTo(4, 11.5);
            oBubble.lineTo(4, 14.5);
            oBubble.lineTo(7.5, 11.5);
            oPainter.drawPath(oBubble.simplified());
            break;
        }
        case agExcluded:
            Sheet(oPainter, QRectF(1.5, 1.5, 9, 13));
            Glyph(oPainter, QRectF(6, 5, 10, 11), QStringLiteral("–"), oRed, 12);
            break;
    }
    return o;
}

}  // namespace

QIcon ActionIcon(TQVActionGlyph p_kGlyph) {
    QIcon oIcon;
    for (int s : {16, 24, 32}) oIcon.addPixmap(PaintAction(p_kGlyph, s));
    return oIcon;
}

QPixmap StateImage(int p_iStateIndex, TStatusIconSet p_kSet) {
    const bool bDim = p_kSet == sisSourceAndTargetDim;
    const bool bSides = p_kSet != sisMissingAndExtra;
    switch (p_iStateIndex) {
        case 1: return Badge(QColor(0x3C, 0x9A, 0x4C), QStringLiteral("="));
        case 2: return Badge(QColor(0xC8, 0x3A, 0x2E), QStringLiteral("≠"));
        // Missing from the source: only the target has it.
        case 3:
            return bSides ? SideArrow(Dim(QColor(0xD9, 0x8C, 0x1F), bDim), false)
                          : Badge(QColor(0xD9, 0x8C, 0x1F), QStringLiteral("−"));
        // Extra in the source: only the source has it.
        case 4:
            return bSides ? SideArrow(Dim(QColor(0x2F, 0x6D, 0xB5), bDim), true)
                          : Badge(QColor(0x2F, 0x6D, 0xB5), QStringLiteral("+"));
        case 5: return Badge(QColor(0x6C, 0xB0, 0x5A), QStringLiteral("≈"));
        case 6: return Badge(QColor(0xC9, 0xA2, 0x27), QStringLiteral("i"));
        case 7: return Badge(QColor(0x2E, 0x8B, 0x3E), QStringLiteral("✓"), 10);
        case 9: return Badge(QColor(0x8A, 0x4F, 0xB0), QStringLiteral("U"), 9);
        case 10: return Badge(QColor(0x9E, 0x2A, 0x2A), QStringLiteral("!"));
        case 11: return Badge(QColor(0x7D, 0x86, 0x90), QStringLiteral("P"), 9);
        default: return QPixmap();
    }
}

QPixmap NodeImage(int p_iImageIndex) {
    QPixmap o = Blank();
    if (p_iImageIndex < 0) return o;
    QPainter oPainter(&o);
    oPainter.setRenderHint(QPainter::Antialiasing);
    // Object kinds by their letter: table, view, procedure, function, trigger, default, rule,
    // user type, schema, XML schema collection, role (images 1 to 11, the same kinds again
    // from 28 for drops and from 39 for creates).
    static const char* const c_asLetters[] = {"T", "V", "P", "F", "Tr", "D", "R", "U", "S", "X", "Ro"};
    const QColor oKind(0x3E, 0x64, 0x8C);
    auto Tile = [&](const QColor& p_oFill, const QString& p_sText) {
        oPainter.setPen(QPen(p_oFill.darker(150), 1));
        oPainter.setBrush(p_oFill);
        oPainter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
        Glyph(oPainter, QRectF(0, 0, 16, 16), p_sText, Qt::white, p_sText.size() > 1 ? 7 : 9);
    };
    auto Corner = [&](const QColor& p_oColor, const QString& p_sSign) {
        oPainter.setPen(Qt::NoPen);
        oPainter.setBrush(p_oColor);
        oPainter.drawEllipse(QRectF(9, 9, 7, 7));
        Glyph(oPainter, QRectF(9, 8.5, 7, 7), p_sSign, Qt::white, 8);
    };
    if (p_iImageIndex == 0) {
        // The full script: a stack of sheets.
        Sheet(oPainter, QRectF(4.5, 0.5, 10, 12));
        Sheet(oPainter, QRectF(1.5, 3.5, 10, 12));
        Lines(oPainter, QRectF(1.5, 3.5, 10, 12), 3, oKind);
    } else if (p_iImageIndex >= 1 && p_iImageIndex <= 11) {
        Tile(oKind, QString::fromLatin1(c_asLetters[p_iImageIndex - 1]));
    } else if (p_iImageIndex >= 12 && p_iImageIndex <= 24) {
        // Categories: a folder.
        oPainter.setPen(QPen(QColor(0x9A, 0x6A, 0x12), 1));
        oPainter.setBrush(QColor(0xF2, 0xC1, 0x4E));
        QPainterPath oPath;
        oPath.moveTo(1.5, 3.5);
        oPath.lineTo(6, 3.5);
        oPath.lineTo(7.5, 5);
        oPath.lineTo(14.5, 5);
        oPath.lineTo(14.5, 13.5);
        oPath.lineTo(1.5, 13.5);
        oPath.closeSubpath();
        oPainter.drawPath(oPath);
    } else if (p_iImageIndex == 25 || p_iImageIndex == 26) {
        // Leaves: a column, or a key for constraints and indexes.
        oPainter.setPen(QPen(QColor(0x55, 0x5F, 0x6B), 1));
        oPainter.setBrush(p_iImageIndex == 26 ? QColor(0xE8, 0xC5, 0x4A) : QColor(0xD8, 0xE2, 0xEE));
        if (p_iImageIndex == 26) {
            oPainter.drawEllipse(QRectF(1.5, 4.5, 7, 7));
            oPainter.drawRect(QRectF(8.5, 7, 6, 2));
            oPainter.drawRect(QRectF(12, 9, 2, 2.5));
        } else {
            oPainter.drawRect(QRectF(3.5, 2.5, 9, 11));
            oPainter.drawLine(QPointF(3.5, 6), QPointF(12.5, 6));
        }
    } else if (p_iImageIndex == 27) {
        Tile(QColor(0x8A, 0x8F, 0x96), QStringLiteral("?"));
    } else if (p_iImageIndex >= 28 && p_iImageIndex <= 38) {
        Tile(oKind.lighter(125), QString::fromLatin1(c_asLetters[p_iImageIndex - 28]));
        Corner(QColor(0xC0, 0x39, 0x2B), QStringLiteral("−"));
    } else if (p_iImageIndex >= 39 && p_iImageIndex <= 49) {
        Tile(oKind.lighter(125), QString::fromLatin1(c_asLetters[p_iImageIndex - 39]));
        Corner(QColor(0x2E, 0x8B, 0x3E), QStringLiteral("+"));
    }
    return o;
}

}  // namespace qv
