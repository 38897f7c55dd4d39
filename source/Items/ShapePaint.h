#ifndef SMALLSHAPEPAINT_H
#define SMALLSHAPEPAINT_H

#include <QRectF>
#include <Qt>

#include <functional>

class QBrush;
class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QLineF;
class QPainter;
class QPointF;
class QPen;
class QStyleOptionGraphicsItem;
class QWidget;

// Whether bounds drawn through the painter's transform land near its device:
// they reach at most 2^16 pixels past the device's edges. Qt's raster engine takes time by a shape's size on the
// device, not by what shows: a sprite's anchor dot a million pixels across
// takes half a second, while all it can show is one flat colour over the view.
// Anchor dots and rings paint nothing beyond that (a ring that size would also
// be drawn off its place: Qt's four curves of a circle stray from it by 0.03%
// of its radius); discs and sprite images only where they cross the view;
// lines and polygons are drawn cut to the view (drawFarPolygon, paintFarLine).
bool nearTheView(const QPainter* painter, const QRectF& bounds);
// Whether bounds drawn through the painter's transform overlap its device.
bool crossesTheView(const QPainter* painter, const QRectF& bounds);
// Whether bounds drawn through the painter's transform span at most 2^53
// device pixels each way. Beyond that a double no longer places their edges
// to the pixel. No sprite within the bounds of scale gets there, only nests of
// them, where every such sprite covers the view and would cost the painter a
// few milliseconds.
bool placedToThePixel(const QPainter* painter, const QRectF& bounds);

// The part of the line inside the rectangle (Liang and Barsky's clip); false
// when no part of it is inside.
bool clipLine(QLineF& line, const QRectF& rect);

// Antialiased, Qt's raster engine takes time by the length of a shape's edges
// on the device: a fill or a wide line reaching a million pixels past the view
// takes most of a second. Where the bounds reach past the view as nearTheView
// tells, these draw what of the shape shows, clipped in device pixels to the
// view grown by more than the pen and the antialiasing (the cut edges never
// show), and return true. Elsewhere they draw nothing and return false, and
// the caller draws the shape as it stands. Solid pens and brushes only; a pen
// wider than a hairline only through a transform that turns and scales evenly.
// The polygon is filled with the painter's brush and outlined with its pen.
bool drawFarPolygon(QPainter* painter, const QPointF* points, int count, Qt::FillRule rule);
// A line item as QGraphicsLineItem::paint draws it, with its selection outline.
bool paintFarLine(QPainter* painter, const QStyleOptionGraphicsItem* option, const QGraphicsLineItem& item);

// Qt 6.4's raster engine blends a translucent fill of 96 spans or more on its
// thread pool and waits for it: about 50 us a fill, however small the shape
// (an antialiased disc 40 pixels across already has that many spans), against
// 5 us inline. Painted in bands a few device rows high, each clipped to its
// band, a small shape stays under that count and gives the same pixels.
// A shape taller than a few bands is drawn whole: there the pool pays off;
// so is one whose pen and brush are opaque (at full painter opacity), which
// Qt blends inline anyway; so is one not near the view (its device rows are
// not counted in whole pixels).
void paintInBands(QPainter* painter, const QRectF& bounds, const QPen& pen, const QBrush& brush,
                  const std::function<void()>& draw);

// An antialiased disc costs Qt's painter a path of curves to split and fill
// (up to 9 us even for a joint end 6 pixels across), and a live canvas shows
// thousands. Where the painter turns and scales evenly a disc looks the same
// at any angle, so it is drawn as a stamp made once per size, colours and
// quarter-pixel place: under a microsecond. Solid pens and brushes on a raster
// device only; false, with nothing drawn, where that does not hold.
// The stamps are images this function keeps (GUI thread only, at most 16 MB,
// made afresh past that); they point at nothing and live until the process ends.
bool drawDiscStamp(QPainter* painter, const QRectF& disc, const QPen& pen, const QBrush& brush);
// The same for an ellipse item that is a whole circle and not selected (its
// selection outline is Qt's own to paint).
bool drawDiscStamp(QPainter* painter, const QStyleOptionGraphicsItem* option, const QGraphicsEllipseItem& item);
// Paints a small ellipse item the cheapest way that gives its look: as a stamp,
// else in bands, else as Qt paints it; false, with nothing painted, where the
// item is not near the view and does not cross it.
bool paintSmallEllipse(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget,
                       QGraphicsEllipseItem& item);

#endif // SMALLSHAPEPAINT_H
