#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;

namespace talevar {

class AppContext;

// The author's debug panel over a running chapter: the current node id and room; flags to
// toggle; items of the chapter to add or remove; wealth, hit points and energy; and "Go to
// node…", a searchable list of the chapter's nodes. Every edit goes to the controller as one
// debug edit (the run is put back changed, published once and marked "debug"); the panel
// itself keeps nothing and shows the published run.
class DebugPanel : public QWidget {
    Q_OBJECT
public:
    explicit DebugPanel(AppContext& ctx, QWidget* parent = nullptr);

    // Shows the node search, its filter focused.
    void openNodeSearch();

protected:
    // A hidden panel follows no steps (a reader's every step would pay for it); it catches up here.
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    void filterNodes(const QString& text);
    void toggleFlag(QListWidgetItem* item);
    void addItem();
    void removeItem();
    void goToNode(QListWidgetItem* item);

    AppContext& m_ctx;
    bool m_syncing = false;
    QLabel* m_node = nullptr;
    QLabel* m_room = nullptr;
    QListWidget* m_flags = nullptr;
    QComboBox* m_items = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QSpinBox* m_wealth = nullptr;
    QSpinBox* m_hitPoints = nullptr;
    QSpinBox* m_energy = nullptr;
    QPushButton* m_goTo = nullptr;
    QLineEdit* m_nodeFilter = nullptr;
    QListWidget* m_nodes = nullptr;
};

} // namespace talevar
