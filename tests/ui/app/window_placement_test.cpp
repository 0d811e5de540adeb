#include "app/window_placement.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace talevar;

namespace {

// A window placed and saved by one run comes back in the next, maximised state included.
TEST(WindowPlacement, SavedPlacementComesBackInTheNextRun) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        {
            QWidget window;
            window.setGeometry(120, 90, 900, 700);
            if (maximised)
                window.setWindowState(Qt::WindowMaximized);
            WindowPlacement(folder.path()).save(window);
        }
        QWidget next;
        next.resize(1280, 860);
        ASSERT_TRUE(WindowPlacement(folder.path()).restore(next));
        EXPECT_EQ(next.windowState().testFlag(Qt::WindowMaximized), maximised);
        if (!maximised) {
            EXPECT_EQ(next.size(), QSize(900, 700));
        }
    }
}

// Without a usable saved placement the window keeps the size it was given.
TEST(WindowPlacement, NothingUsableSavedLeavesTheWindowAlone) {
    struct Case {
        const char* name;
        const char* file; // talevar.ini's content, or nullptr for no file
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"no key", "[window]\nother=1\n"},
        {"garbage", "[window]\ngeometry=@ByteArray(not a geometry)\n"},
        {"not ini", "\x01\x02\xff\xfe binary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const WindowPlacement placement(folder.path());
        if (c.file) {
            QFile file(placement.filePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        QWidget window;
        window.resize(1280, 860);
        EXPECT_FALSE(placement.restore(window));
        EXPECT_EQ(window.size(), QSize(1280, 860));
        EXPECT_FALSE(window.windowState().testFlag(Qt::WindowMaximized));
    }
}

// A placement given on the command line wins over the remembered one, in Qt's spellings.
TEST(WindowPlacement, CommandLineGeometryIsRecognised) {
    struct Case {
        std::vector<const char*> args;
        bool places;
    };
    const Case cases[] = {
        {{"talevar"}, false},
        {{"talevar", "--screenshot", "x.png"}, false},
        {{"talevar", "-qwindowgeometry", "800x600"}, true},
        {{"talevar", "--qwindowgeometry", "800x600"}, true},
        {{"talevar", "--screenshot", "a.png", "-geometry", "800x600+0+0"}, true},
        {{"talevar", "-qwindowgeometryx"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(commandLinePlacesWindow(static_cast<int>(c.args.size()), c.args.data()), c.places);
    }
}

} // namespace
