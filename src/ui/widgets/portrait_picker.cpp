/*
 * Fills a one-row list with stock portraits and offers a file dialog beside it. Two members hold
 * the choice: m_stock, set by the list's currentItemChanged handler, and m_picture, set by
 * chooseFile. While m_picture has a value it takes precedence, and the handler clears it when
 * another stock portrait becomes current. Both paths update the status text before they emit
 * changed().
 */
#include "ui/widgets/portrait_picker.h"

#include "pictures/portrait_picture.h"
#include "ui/kit/theme.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace talevar {

namespace {

constexpr int kIconSize = 88;
const QString kDefaultPortrait = QStringLiteral("assets/characters/character.jpg");

} // namespace

PortraitPicker::PortraitPicker(const AssetBundlePtr& bundle, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("portraitPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::spacing);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("portraitList"));
    m_list->setAccessibleName(QStringLiteral("Stock portraits"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(kIconSize, kIconSize));
    m_list->setMovement(QListView::Static);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(false);
    m_list->setFixedHeight(kIconSize + 44);
    // The default key goes in first, so the list has a row 0 to select even without a bundle; the
    // contains() test below keeps it from appearing twice.
    QStringList keys{kDefaultPortrait};
    if (bundle) {
        for (const QString& key : bundle->manifestKeys())
            if (key.startsWith(QLatin1String("assets/characters/")) && key.endsWith(QLatin1String(".jpg")) &&
                !keys.contains(key))
                keys.append(key);
    }
    for (const QString& key : keys) {
        // Stays null when there is no bundle or the bytes are missing or unreadable. The item is
        // still added, just without a picture.
        QPixmap pixmap;
        if (bundle)
            if (const std::optional<QByteArray> bytes = bundle->loadBytes(key))
                pixmap.loadFromData(*bytes);
        // The label is the file name up to its first dot: "assets/characters/character.jpg"
        // becomes "character".
        auto* item = new QListWidgetItem(QIcon(pixmap), key.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0));
        // The full key travels with the item, since the shortened label could not be turned back
        // into it; selectStock compares against it too.
        item->setData(Qt::UserRole, key);
        m_list->addItem(item);
    }
    column->addWidget(m_list);

    auto* row = new QHBoxLayout;
    auto* choose = new QPushButton(QStringLiteral("Choose a file\u2026"), this);
    choose->setObjectName(QStringLiteral("choosePortraitFile"));
    theme::setButtonVariant(choose, theme::ButtonVariant::Outline);
    connect(choose, &QPushButton::clicked, this, [this] {
        // An empty result means the dialog was cancelled, and the current choice stays as it is.
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Choose a portrait"), QString(),
                                                          QStringLiteral("Pictures (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"));
        if (!file.isEmpty())
            chooseFile(file);
    });
    row->addWidget(choose);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("portraitStatus"));
    // Plain text keeps a file name that contains markup from being rendered as rich text.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(theme::uiFont(theme::fontSizeSmall + 0.5));
    theme::setLabelRole(m_status, ColorRole::TextMuted);
    row->addWidget(m_status, 1);
    column->addLayout(row);

    // Must be connected before the setCurrentRow(0) below, which relies on this handler to fill
    // m_stock and the status for the initial portrait. The item is null when the list has no
    // current row.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!item)
            return;
        m_stock = item->data(Qt::UserRole).toString();
        m_picture.reset();
        m_status->setText(QStringLiteral("Stock portrait: ") + item->text());
        emit changed();
    });
    m_list->setCurrentRow(0);
}

bool PortraitPicker::chooseFile(const QString& path) {
    const PortraitPicture prepared = preparePortrait(path);
    // Checked before any member changes, so a refused file leaves the earlier choice and its
    // status text standing.
    if (!prepared.ok()) {
        emit refused(prepared.error);
        return false;
    }
    m_picture = prepared.jpeg;
    // Shows the last path part only: "/pictures/face.png" gives "face.png".
    m_status->setText(QStringLiteral("Your picture: ") + path.section(QLatin1Char('/'), -1));
    emit changed();
    return true;
}

// Sets no member itself: a change of row runs the currentItemChanged handler, which does the rest.
// A key that is not in the list changes nothing.
void PortraitPicker::selectStock(const QString& key) {
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->data(Qt::UserRole).toString() == key)
            m_list->setCurrentRow(row);
}

} // namespace talevar
