/*
 * Draws toolbar glyphs as vector shapes and gathers the results in one QIcon. Make goes through
 * two colour groups, six sizes and two scales, which gives 24 pixmaps, and calls Draw for each.
 * Draw works in fractions of the side d, so one set of coordinates serves them all.
 */
#include "ToolbarIcons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace
{

using EGlyph = ToolbarIcons::EGlyph;

// Sides in logical units; at scale 2 the entry 16 becomes a pixmap 32 pixels wide.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64};

// The glyph in a square of side d, in colour.
void Draw(QPainter& painter, EGlyph glyph, double d, const QColor& colour)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The line width grows with the glyph: d = 24 gives 2.
    const QPen pen(colour, d / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(colour);
    // Points right, with its upright edge at x0 and its tip at x1, filled with the brush set at
    // the time of the call.
    const auto triangle = [&](double x0, double x1)
    {
        QPainterPath path;
        path.moveTo(x0, 0.22 * d);
        path.lineTo(x1, 0.5 * d);
        path.lineTo(x0, 0.78 * d);
        path.closeSubpath();
        painter.drawPath(path);
    };
    switch (glyph)
    {
    case EGlyph::Start:
        painter.drawEllipse(QPointF(0.5 * d, 0.5 * d), 0.3 * d, 0.3 * d);
        break;
    case EGlyph::Stop:
        painter.drawRect(QRectF(0.22 * d, 0.22 * d, 0.56 * d, 0.56 * d));
        break;
    case EGlyph::Play:
    {
        // The page stays hollow, or the triangle drawn over it in the same colour would not show.
        painter.setBrush(Qt::NoBrush);
        QPainterPath page;
        page.moveTo(0.2 * d, 0.1 * d);
        page.lineTo(0.62 * d, 0.1 * d);
        page.lineTo(0.8 * d, 0.28 * d);
        page.lineTo(0.8 * d, 0.9 * d);
        page.lineTo(0.2 * d, 0.9 * d);
        page.closeSubpath();
        painter.drawPath(page);
        painter.setBrush(colour);
        QPainterPath play;
        play.moveTo(0.4 * d, 0.38 * d);
        play.lineTo(0.66 * d, 0.56 * d);
        play.lineTo(0.4 * d, 0.74 * d);
        play.closeSubpath();
        painter.drawPath(play);
        break;
    }
    case EGlyph::Decode:
        // The first tip touches the second triangle's edge at half the width.
        triangle(0.12 * d, 0.5 * d);
        triangle(0.5 * d, 0.88 * d);
        break;
    case EGlyph::Repair:
    {
        // With a brush the open path would be filled as if closed. The stroke alone forms this
        // glyph, hence the thicker pen.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour, d / 7.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(0.18 * d, 0.52 * d);
        tick.lineTo(0.42 * d, 0.76 * d);
        tick.lineTo(0.84 * d, 0.26 * d);
        painter.drawPath(tick);
        break;
    }
    case EGlyph::About:
    {
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(0.5 * d, 0.5 * d), 0.4 * d, 0.4 * d);
        QFont font;
        // Whole units only: d = 16 gives 9.6, cut to 9.
        font.setPixelSize(static_cast<int>(0.6 * d));
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, d, d), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    }
}

} // namespace

QIcon ToolbarIcons::Make(EGlyph glyph, const QPalette& palette)
{
    QIcon icon;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled})
    {
        // The colour is fixed in the pixmaps, so a changed palette needs a new icon.
        const QColor colour = palette.color(group, QPalette::ButtonText);
        for (const int nSize : kSizes)
            for (const int nScale : {1, 2})
            {
                QPixmap pixmap(nSize * nScale, nSize * nScale);
                // With the ratio set the painter counts in logical units, which is why Draw gets
                // nSize without nScale.
                pixmap.setDevicePixelRatio(nScale);
                // A new QPixmap has undefined content, so it is cleared first.
                pixmap.fill(Qt::transparent);
                QPainter painter(&pixmap);
                Draw(painter, glyph, nSize, colour);
                // Painting has to be finished before the icon takes the pixmap.
                painter.end();
                icon.addPixmap(pixmap, group == QPalette::Active ? QIcon::Normal : QIcon::Disabled);
            }
    }
    return icon;
}
