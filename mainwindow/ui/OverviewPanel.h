#pragma once

class AppContext;
class CommandRegistry;

#include "mainwindow/Overview.h"
#include "database/RecordsetModel.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;

// The Overview panel of the main window: four grids of things to act on,
// each switched on or off through the Overview menu. A double click opens
// the row in its editor; a header click sorts; "Create PO" starts a purchase
// order for the selected item's vendor.
class OverviewPanel : public QWidget
{
    Q_OBJECT
public:
    explicit OverviewPanel(QWidget *parent = nullptr);

    QTableView *DataGrid[4];
    QLabel *Label[4];        // Label6 … Label9
    QPushButton *cmdCreatePO;
    RecordsetModel *model[4];
    Overview data;

    Q_INVOKABLE void ShowOverview();
    // Double click on a row of a grid.
    void openRow(Overview::Grid grid, int row);
    void headerClicked(Overview::Grid grid, int column);
    void cmdCreatePO_Click();
    // Flips a grid's menu switch and loads the panel again.
    void toggleGrid(Overview::Grid grid);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void bind(Overview::Grid grid, bool reread);
    void place();
};

// Registers the Overview panel and its menu with the main window.
void registerOverviewPanel(CommandRegistry &registry, AppContext &context);
