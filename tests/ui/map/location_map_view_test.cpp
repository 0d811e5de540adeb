/*
 * Shows the map view in a real window, drives it with synthetic keys, mouse, wheel and hover
 * events, and reads back header labels, tooltips, pixels and the viewer's transformation. The
 * shared fixture plays a short story first, and showView() must run before a test touches the
 * view, because the map is fitted only after the first frame. Expected positions are given in
 * canvas coordinates and turned into viewer coordinates as point * scale + translation, so they
 * hold at different zooms and pans. The last tests need less: an empty view, a viewer on its own,
 * and label splitting with no window.
 */
#include "core/map/map_chapter_builder.h"
#include "mapdraw/map_canvas_painter.h"
#include "ui/views/location_map_view.h"
#include "ui/map/map_images.h"
#include "ui/views/story_fixture.h"
#include "ui/widgets/map_viewer.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace talevar;

namespace {

// Yard (start) leads to the Cellar and back, and up to the Tower, whose only way down is a
// check; the Crypt is never reached.
class LocationMapViewTest : public ::testing::Test {
protected:
    // Plays Yard to Cellar, back to the Yard, then up to the Tower. Each test so begins with three
    // rooms visited and the Tower as the current one.
    LocationMapViewTest() {
        // EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(fixture.start(QStringLiteral("cellar")));
        for (const char* id : {"down", "out", "up"})
            fixture.controller().makeChoice(fixture.choice(QString::fromLatin1(id)));
    }

    // The fixture keeps ownership of the view; the returned pointer is good until the next call or
    // the end of the test.
    LocationMapView* showView() {
        view = std::make_unique<LocationMapView>(fixture.ctx);
        view->resize(720, 640);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QTest::qWait(20); // the fit runs after the first frame
        return view.get();
    }

    // The colour shown at a point of the canvas, through the viewer's transformation.
    QColor canvasPixel(const QImage& image, const QPointF& canvas) const {
        MapViewer* viewer = view->viewer();
        const QPointF inViewer = canvas * viewer->scale() + viewer->translation();
        // floor() picks the pixel that contains the point, also for negative coordinates, where a
        // plain int cast would round towards zero. mapTo() is needed because the image is a grab
        // of the whole view, not of the viewer inside it.
        const QPoint at = viewer->mapTo(view.get(), QPoint(int(std::floor(inViewer.x())), int(std::floor(inViewer.y()))));
        return image.pixelColor(at);
    }

    // Needs showView() first and an existing label with this object name, as the result of the
    // search is dereferenced directly.
    QString text(const char* name) const { return view->findChild<QLabel*>(QLatin1String(name))->text(); }

    // Declared before the view so that it is destroyed after it: the view is built on this
    // fixture's ctx.
    test::StoryFixture fixture;
    std::unique_ptr<LocationMapView> view;
};

// Compares channel by channel and ignores alpha. With the default tolerance a red of 200 matches
// 212 but not 213.
bool near(const QColor& a, const QColor& b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string describe(const QColor& c) {
    return c.name().toStdString();
}

// The tooltip a hover at a point of the viewer brings up, or nothing.
std::optional<QString> toolTipAt(MapViewer* viewer, const QPointF& at) {
    // A tip takes a moment to go: start from none.
    QToolTip::hideText();
    // A tip still on its way out would count as an answer to the next hover, and a case that
    // expects none would fail.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    QHelpEvent help(QEvent::ToolTip, at.toPoint(), viewer->mapToGlobal(at.toPoint()));
    // Sending the event directly skips the hover delay and returns once it is handled, so the tip
    // can be read straight away.
    QApplication::sendEvent(viewer, &help);
    if (!QToolTip::isVisible())
        return std::nullopt;
    return QToolTip::text();
}

// For example, at scale 2.5 and translation (-500, -300) the canvas point (260, 210) lands on
// (150, 225).
QPointF inViewer(const MapViewer* viewer, const QPointF& canvas) {
    return canvas * viewer->scale() + viewer->translation();
}

TEST_F(LocationMapViewTest, HeaderCountsExploredRoomsOfTheWholeChapter) {
    showView();
    EXPECT_EQ(text("mapTitle"), QStringLiteral("Map"));
    EXPECT_EQ(text("mapStoryTitle"), QStringLiteral("Below the Yard"));
    // The Crypt counts towards the total although it was never reached: 3 of 4 is 75%.
    EXPECT_EQ(text("mapExploredBadge"), QStringLiteral("3 / 4 Explored (75%)"));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("mapLegend"))->isVisible());
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("mapEmptyLabel"))->isVisible());
}

TEST_F(LocationMapViewTest, DrawsTheCurrentRoomAndBothKindsOfPassage) {
    showView();
    ASSERT_TRUE(view->hasFitted());
    const QImage image = view->grab().toImage();
    // Yard (90, 210), Cellar (260, 210), Tower (260, 100), on a canvas 560 x 420.
    const QPointF yard(90, 210), cellar(260, 210), tower(260, 100);
    // The sample points below rest on fixed room centres, so a moved Tower stops the test here
    // instead of failing as a wrong colour.
    ASSERT_EQ(view->layout().positions.value(QStringLiteral("Tower")), tower);

    // The current room's border: gold along the top edge of its octagon (38 above the centre).
    const QColor border = canvasPixel(image, tower + QPointF(0, -38));
    EXPECT_TRUE(near(border, Palette::dark().color(ColorRole::MapAccent))) << describe(border);
    // The other rooms' borders are not gold.
    EXPECT_FALSE(near(canvasPixel(image, cellar + QPointF(0, -38)), Palette::dark().color(ColorRole::MapAccent)));

    // Yard -> Tower is one-way: a solid gold arrowhead sits at the middle of the line, a
    // little off the line itself; a quarter of the way along there is none.
    const double theta = std::atan2(tower.y() - yard.y(), tower.x() - yard.x());
    // u points along the passage and across at right angles to it. From (90, 210) to (260, 100), u
    // is about (0.84, -0.54), which puts the arrowhead sample near (173, 159), beside the midpoint
    // (175, 155).
    const QPointF u(std::cos(theta), std::sin(theta)), across(-u.y(), u.x());
    const QPointF mid = (yard + tower) / 2;
    const QColor head = canvasPixel(image, mid - 4 * u + 2.5 * across);
    EXPECT_TRUE(near(head, Palette::dark().color(ColorRole::MapAccent), 8)) << describe(head);
    // Takes 38 off both ends of the 202 between the centres, leaving about 126, and goes a quarter
    // of that, about 32, from the Yard's end.
    const QPointF quarter = (yard + 38 * u) + ((tower - 38 * u) - (yard + 38 * u)) / 4;
    // In a check that must not match, a wide tolerance is the stricter one: even a colour loosely
    // like gold fails it.
    EXPECT_FALSE(near(canvasPixel(image, quarter - 4 * u + 2.5 * across), Palette::dark().color(ColorRole::MapAccent), 60));

    // Yard <-> Cellar is two-way: slate at its middle and no arrowhead beside it.
    // Sampled on the centre of a stroke, the pixel lies wholly inside it whatever the pan.
    const QPointF flatMid = (yard + cellar) / 2;
    const QColor line = canvasPixel(image, flatMid);
    EXPECT_TRUE(near(line, Palette::dark().color(ColorRole::MapRoomBorder))) << describe(line);
    // The sample at (171, 207) is just off the stroke, where an arrowhead would show. It must be
    // neither gold nor slate, which also shows that the line is thin there.
    EXPECT_FALSE(near(canvasPixel(image, flatMid + QPointF(-4, -3)), Palette::dark().color(ColorRole::MapAccent), 60));
    EXPECT_FALSE(near(canvasPixel(image, flatMid + QPointF(-4, -3)), Palette::dark().color(ColorRole::MapRoomBorder), 20));
}

TEST_F(LocationMapViewTest, KeysPanZoomAndFitAgain) {
    showView();
    MapViewer* viewer = view->viewer();
    viewer->setFocus();
    const QPointF fitted = viewer->translation();
    QTest::keyClick(viewer, Qt::Key_Right);
    // Moving right over the map shifts the picture left, hence the negative offset.
    EXPECT_EQ(viewer->translation(), fitted + QPointF(-40, 0));
    QTest::keyClick(viewer, Qt::Key_Down);
    EXPECT_EQ(viewer->translation(), fitted + QPointF(-40, -40));
    // More presses than are needed to reach the limit, so the scale has to stop exactly there; the
    // 20 presses below do the same from the largest scale down to the smallest.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(viewer, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(viewer->scale(), MapViewer::kMaxScale);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(viewer, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(viewer->scale(), MapViewer::kMinScale);
    QTest::keyClick(viewer, Qt::Key_0);
    // Fitting again must undo the pans as well as the zoom.
    EXPECT_EQ(viewer->translation(), fitted);
    EXPECT_DOUBLE_EQ(viewer->scale(), 1.0);
}

TEST_F(LocationMapViewTest, DragPansAndTheWheelZoomsAroundThePointer) {
    showView();
    MapViewer* viewer = view->viewer();
    const QPointF fitted = viewer->translation();
    const QPoint from(200, 200);
    QTest::mousePress(viewer, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewer, from + QPoint(30, 10));
    // Two moves show that the pan follows the pointer's total distance. Adding up both offsets
    // from the press would give (90, 30) instead of (60, 20).
    QTest::mouseMove(viewer, from + QPoint(60, 20));
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, from + QPoint(60, 20));
    EXPECT_EQ(viewer->translation(), fitted + QPointF(60, 20));

    // The canvas point under the pointer stays there while zooming in.
    const QPointF pointer(300, 150);
    // The inverse of the canvas-to-viewer mapping; the same canvas point is mapped forward again
    // after the zoom.
    const QPointF under = (pointer - viewer->translation()) / viewer->scale();
    // An angle delta of 120 is one notch of an ordinary wheel, and a positive one zooms in here.
    QWheelEvent wheel(pointer, viewer->mapToGlobal(pointer), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer, &wheel);
    EXPECT_GT(viewer->scale(), 1.0);
    const QPointF after = under * viewer->scale() + viewer->translation();
    EXPECT_NEAR(after.x(), pointer.x(), 1e-9);
    EXPECT_NEAR(after.y(), pointer.y(), 1e-9);
}

TEST_F(LocationMapViewTest, HeaderNamesTheCurrentRoomAndFollowsTheReader) {
    showView();
    QLabel* room = view->findChild<QLabel*>(QStringLiteral("mapCurrentRoom"));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->text(), QStringLiteral("Tower"));
    EXPECT_TRUE(room->isVisible());
    // No events are processed before the next line, so the label already on screen has to be
    // updated within this call.
    fixture.controller().resetGame();
    EXPECT_EQ(room->text(), QStringLiteral("Yard"));
}

TEST_F(LocationMapViewTest, HoveringARoomShowsItsFullName) {
    showView();
    MapViewer* viewer = view->viewer();
    // The offsets probe both sides of the octagon's outline: 36 straight down is still inside its
    // reach of 38, while (36, 36) is within 38 on both axes yet falls outside the slanted corner.
    const struct {
        const char* room;
        QPointF offset; // from the room's centre, in canvas pixels
        const char* tip; // nothing: no tooltip
    } cases[] = {{"Tower", {0, 0}, "Tower"},
                 {"Yard", {-30, 10}, "Yard"},
                 {"Cellar", {0, 36}, "Cellar"},
                 {"Yard", {85, 0}, nullptr}, // between the Yard and the Cellar
                 {"Tower", {36, 36}, nullptr}}; // the octagon's cut corner
    for (double scale : {1.0, 0.4, 2.5}) {
        // zoomBy() takes a factor, so dividing by the present scale reaches the wanted one: from
        // 0.4 to 2.5 the factor is 6.25.
        viewer->zoomBy(scale / viewer->scale(), QPointF(100, 80));
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.room << " at scale " << scale);
            const QPointF centre = view->layout().positions.value(QString::fromLatin1(c.room));
            const std::optional<QString> tip = toolTipAt(viewer, inViewer(viewer, centre + c.offset));
            // The message after EXPECT_FALSE is evaluated only on failure, when there is a tip to
            // dereference.
            if (c.tip)
                EXPECT_EQ(tip.value_or(QStringLiteral("(none)")), QString::fromLatin1(c.tip));
            else
                EXPECT_FALSE(tip.has_value()) << tip->toStdString();
        }
    }
}

TEST_F(LocationMapViewTest, ADragCopiesThePictureAndShowsTheSameMap) {
    showView();
    MapViewer* viewer = view->viewer();
    const GameState& state = fixture.state();
    const MapCanvasPainter map(*state.story, state.visitedNodeIds, state.currentNodeId, view->layout().positions);
    // Reads the viewer's translation and scale at every call, so the reference picture follows the
    // drag.
    const auto paintedDirectly = [&] {
        QImage image(viewer->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Palette::dark().color(ColorRole::MapBackground));
        QPainter painter(&image);
        // Translation comes before scale so that it stays in viewer pixels; the other way round it
        // would be multiplied by the scale.
        painter.translate(viewer->translation());
        painter.scale(viewer->scale(), viewer->scale());
        map.paint(painter, viewer->canvasSize());
        return image;
    };
    const auto shown = [&] { return viewer->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); };

    test::expectAlike(shown(), paintedDirectly());
    // Read after the first grab, so the picture already exists and any later increase means it was
    // drawn again.
    const int pictures = viewer->pictureCache().renderCount();
    const QPoint from(300, 200);
    QTest::mousePress(viewer, Qt::LeftButton, {}, from);
    // Offsets from the press point, not from the previous step. They are whole pixels, so the kept
    // picture can be shifted without resampling.
    for (const QPoint step : {QPoint(12, 0), QPoint(30, -9), QPoint(61, -25), QPoint(90, -40)}) {
        QTest::mouseMove(viewer, from + step);
        SCOPED_TRACE(::testing::Message() << "dragged by " << step.x() << ", " << step.y());
        test::expectAlike(shown(), paintedDirectly());
    }
    QTest::mouseRelease(viewer, Qt::LeftButton, {}, from + QPoint(90, -40));
    EXPECT_EQ(viewer->pictureCache().renderCount(), pictures);

    // A zoom draws the picture again, at the new scale.
    QTest::keyClick(viewer, Qt::Key_Plus);
    test::expectAlike(shown(), paintedDirectly());
    EXPECT_EQ(viewer->pictureCache().renderCount(), pictures + 1);
}

TEST(LocationMapViewEmpty, WithoutAChapterOnlyTheNoticeShows) {
    // A fixture of its own, because the constructor of LocationMapViewTest would start a story.
    test::StoryFixture fixture; // nothing started
    LocationMapView view(fixture.ctx);
    view.resize(720, 640);
    view.show();
    // isVisible() is false for any child of a window not yet shown, so without this the two checks
    // for hidden widgets would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("mapEmptyLabel"))->isVisible());
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("mapEmptyLabel"))->text(), QStringLiteral("No map data available."));
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("mapLegend"))->isVisible());
    EXPECT_FALSE(view.findChild<QLabel*>(QStringLiteral("mapExploredBadge"))->isVisible());
}

TEST(MapViewer, ALabelCutShortShowsTheWholeNameOnHover) {
    const QString name = QStringLiteral("The Drowned Archive Beneath the Sluice Gate");
    // Makes sure the label really is shortened; otherwise the hover would not show that the tip
    // gives more than the drawn text.
    ASSERT_TRUE(MapCanvasPainter::labelLines(name, MapCanvasPainter::labelFont(false)).last().endsWith(QStringLiteral("...")));
    test::MapChapter chapter(QStringLiteral("gate"));
    chapter.node(QStringLiteral("gate")).at(QStringLiteral("Gate")).go(QStringLiteral("archive"));
    chapter.node(QStringLiteral("archive")).at(name).go(QStringLiteral("gate"));
    const QStringList visited{QStringLiteral("gate"), QStringLiteral("archive")};
    const GraphLayout layout = computeGraphLayout(chapter.story(), visited);
    const QPointF archive = layout.positions.value(name);

    MapViewer viewer;
    viewer.resize(600, 400);
    // The viewer takes over the painter, and gets the layout's size as its canvas.
    viewer.setPainter(std::make_unique<MapCanvasPainter>(chapter.story(), visited, QStringLiteral("gate"), layout.positions),
                      QSizeF(layout.width, layout.height));
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    const struct {
        double scale;
        QPointF translation;
    } views[] = {{1.0, {0, 0}}, {1.0, {-137, 58}}, {0.4, {12, 30}}, {2.5, {-500, -300}}};
    for (const auto& v : views) {
        SCOPED_TRACE(::testing::Message() << "scale " << v.scale);
        viewer.setTranslation(QPointF());
        viewer.zoomBy(v.scale, QPointF());
        viewer.panBy(v.translation);
        // The point comes from the viewer's current scale and translation, so it lies over the
        // room's centre in every view. The next check goes 50 below the centre, past the octagon's
        // edge.
        EXPECT_EQ(toolTipAt(&viewer, inViewer(&viewer, archive)).value_or(QStringLiteral("(none)")), name);
        EXPECT_FALSE(toolTipAt(&viewer, inViewer(&viewer, archive + QPointF(0, 50))).has_value());
    }
}

TEST(MapLabel, LongNamesEndWithDotsWithinTwoLines) {
    const QFont font = MapCanvasPainter::labelFont(false);
    // Must measure the same font that labelLines() is given, or the widths compared below would
    // mean nothing.
    const QFontMetricsF metrics(font);
    const struct {
        const char* name;
        int lines;
        bool cut;
    } cases[] = {{"Yard", 1, false},
                 {"The Sluice Bridge", 2, false},
                 {"The Long Forgotten Cistern Under the Drowned Chapel", 2, true},
                 {"Supercalifragilisticexpialidocious-Catacombs-Beyond", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = MapCanvasPainter::labelLines(QString::fromUtf8(c.name), font);
        // Stops on a wrong count, since last() needs a list that is not empty.
        ASSERT_EQ(lines.size(), c.lines);
        // The fourth name has no spaces to break at, so it also shows that an overlong word is
        // split and cut rather than left to run past the width checked below.
        EXPECT_EQ(lines.last().endsWith(QStringLiteral("...")), c.cut);
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), 60.5) << line.toStdString();
    }
}

} // namespace
