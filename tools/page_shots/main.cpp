// talevar-page-shots: pictures of the library pages for docs/screenshots. Opens the main window
// over the shipped content (with whatever documents folder TALEVAR_DOCUMENTS_DIR names), then
// saves library.png, character_select.png, character_sheet.png, create_attributes.png,
// create_review.png and keyboard_help.png into the folder given, walking from page to page as a reader would. Run by scripts/screenshots.
#include "app/game_engine_app.h"
#include "core/services/asset_bundle.h"
#include "core/state/app_context.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/theme.h"
#include "ui/views/character_creation_view.h"
#include "ui/views/character_selector_view.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_card.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Time for loads and slides to settle before a picture is taken.
constexpr int kSettleMs = 1200;

// Grabs the window with its child widgets as they look at this moment. Qt picks the image format
// from the suffix of name. Saved paths go to stdout and failures to stderr, so a calling script
// can tell them apart.
bool save(QWidget& window, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    if (window.grab().save(path)) {
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "Could not save %s\n", qPrintable(path));
    return false;
}

} // namespace

// The walk is a chain of callbacks on the event loop: library, selection, character sheet,
// attributes, review, help, exit. The lambdas below are written in reverse order because each one
// names its successor. Exit codes are 2 for bad arguments, 1 for a failed walk or picture and 0
// when everything was saved.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talevar"));
    // QApplication has already taken Qt's own options out of argc and argv, so only this tool's
    // arguments are counted here.
    if (argc < 2) {
        std::fprintf(stderr, "Usage: talevar-page-shots <output folder> [WIDTHxHEIGHT]\n");
        return 2;
    }
    // Another window size shows how the pages fit a small screen (1280x860 when not given).
    QSize size = talevar::GameEngineApp::kDefaultSize;
    if (argc > 2) {
        const QStringList parts = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
        // toInt() gives 0 for text that is not a number, so "700x" and "axb" fail the same test as
        // a zero or negative size.
        if (parts.size() != 2 || parts[0].toInt() <= 0 || parts[1].toInt() <= 0) {
            std::fprintf(stderr, "The size is WIDTHxHEIGHT, for example 700x860\n");
            return 2;
        }
        size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    talevar::theme::applyTheme(app);
    // Declared before the window that is built on it, so it is destroyed after the window.
    talevar::AppContext context(std::make_shared<talevar::ResourceAssetBundle>(), talevar::DataPaths::fromEnvironment());
    talevar::GameEngineApp window(context);
    window.resize(size);

    bool ok = true;
    // Waits for the page to settle, saves the picture, then runs next. The timer's lambda copies
    // shot and next because step has returned by the time it fires; what it takes by reference
    // lives in main until exec() ends.
    const auto step = [&](const QString& shot, std::function<void()> next) {
        QTimer::singleShot(kSettleMs, &window, [&, shot, next] {
            // save() stands on the left of && so that it still runs after an earlier failure. One
            // bad picture makes the exit code 1 but does not stop the others.
            ok = save(window, folder, shot) && ok;
            next();
        });
    };
    const auto finish = [&] { QApplication::exit(ok ? 0 : 1); };
    const auto openHelp = [&] {
        if (talevar::ModalSheet* sheet = talevar::ModalSheet::topSheet(&window))
            sheet->dismiss();
        // Gives the dismissed sheet 400 ms to go away before the help opens, so the two do not
        // share the picture.
        QTimer::singleShot(400, &window, [&] {
            window.showKeyboardHelp();
            step(QStringLiteral("keyboard_help.png"), finish);
        });
    };
    // The Create Character sheet over the selection: the rolled attributes, then the review.
    talevar::CharacterCreationView* creation = nullptr;
    const auto toReview = [&] {
        creation->findChild<QListWidget*>(QStringLiteral("portraitList"))->setCurrentRow(2);
        // The loop ends only when Review is reached, so the fields filled in on the earlier steps
        // must be enough for goNext() to move on.
        while (creation->step() != talevar::CreationStep::Review)
            creation->goNext();
        step(QStringLiteral("create_review.png"), openHelp);
    };
    const auto openCreation = [&] {
        if (talevar::ModalSheet* sheet = talevar::ModalSheet::topSheet(&window))
            sheet->dismiss();
        QTimer::singleShot(400, &window, [&] {
            // The cast gives null when the page on top is some other one. exit() only asks the
            // event loop to stop, so the return is needed to leave this callback.
            auto* selection = qobject_cast<talevar::CharacterSelectorView*>(window.library()->top());
            if (!selection) {
                std::fprintf(stderr, "The character selection is not open\n");
                QApplication::exit(1);
                return;
            }
            selection->openCreation();
            creation = qobject_cast<talevar::CharacterCreationView*>(talevar::ModalSheet::topSheet(&window)->content());
            creation->findChild<QLineEdit*>(QStringLiteral("creationName"))->setText(QStringLiteral("Sera Quill"));
            creation->goNext();
            creation->findChild<QComboBox*>(QStringLiteral("creationClass"))->setEditText(QStringLiteral("Scout"));
            creation->findChild<QLineEdit*>(QStringLiteral("creationGender"))->setText(QStringLiteral("Female"));
            creation->goNext();
            step(QStringLiteral("create_attributes.png"), toReview);
        });
    };
    const auto openSheet = [&] {
        // Takes the first card with this object name on the page now on top; with no characters
        // there is none, and the walk ends with code 1.
        auto* card = window.library()->top()->findChild<talevar::TappableCard*>(QStringLiteral("characterCard"));
        if (!card) {
            std::fprintf(stderr, "No character card to open\n");
            QApplication::exit(1);
            return;
        }
        card->click();
        step(QStringLiteral("character_sheet.png"), openCreation);
    };
    // A campaign card without a chosen character opens the selection for that campaign.
    const auto openSelection = [&] {
        auto* card = window.library()->top()->findChild<talevar::TappableCard*>(QStringLiteral("campaignCard"));
        if (!card) {
            std::fprintf(stderr, "No campaign card to open\n");
            QApplication::exit(1);
            return;
        }
        card->click();
        step(QStringLiteral("character_select.png"), openSheet);
    };
    // Connected before show() and exec(), so the signal cannot arrive before there is a handler.
    // The walk starts only if the library is there.
    QObject::connect(&window, &talevar::GameEngineApp::resumeFinished, &window, [&] {
        if (!window.library()) {
            std::fprintf(stderr, "A last session was resumed: give an empty documents folder\n");
            QApplication::exit(1);
            return;
        }
        step(QStringLiteral("library.png"), openSelection);
    });
    window.show();
    return app.exec();
}
